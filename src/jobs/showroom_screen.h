#pragma once
// The showroom's purchase screen for cars 2 to 4, shared by the plain screen
// (CarSelection) and the one the arrival sequence leads to
// (gamecontrollertwo). A purchase needs more earnings than the price; once
// one car is bought the buy control stays hidden until the screen reloads.
#include <vector>

#include "jobs/car_carousel.h"
#include "jobs/scene_refs.h"
#include "platform/engine/component.h"
#include "platform/ui/widgets.h"

namespace sky {

class ShowroomScreen : public Behaviour {
public:
  Ref<Text> totalEarningTxt;  ///< the earnings at start, as a decimal number
  int activeObjectIdx = 0;    ///< carousel index of the shown car (car number minus 1)
  std::vector<Ref<GameObject>> vehicleList;
  int Vehicle2Price = 0, Vehicle3Price = 0, Vehicle4Price = 0;
  std::vector<Ref<Transform>> Car_Prices;  ///< one price label per car
  Ref<GameObject> buyBtn;
  Ref<GameObject> insuficientCash;  ///< kept for the scenes; a refusal is told through RefusedText
  Ref<Text> RefusedText;            ///< why the last purchase was refused; hidden again on browsing

  void Start() override;
  void LeftFun();
  void RightFun();
  void BuyFun();
  /// Stores the chosen car's number in "Vehicle"; the screen stays.
  void NextBtnFun();

  virtual ~ShowroomScreen() = 0;  // only the two screens themselves go into scenes

protected:
  CarCarousel carousel() { return {refs_, vehicleList, {{Car_Prices, "Car_Prices"}}}; }
  SceneRefs refs_{*this};

private:
  void showDialogs();
};

void register_showroom_screen();

}  // namespace sky
