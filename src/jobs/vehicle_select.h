#pragma once
// The car chooser: browse up to six cars, buy a locked one with the
// showroom's earnings (the price itself is enough), and drive an owned one
// into the "Missions" scene.
#include <vector>

#include "jobs/car_carousel.h"
#include "jobs/scene_refs.h"
#include "platform/engine/component.h"
#include "platform/ui/widgets.h"

namespace sky {

class VehicleSelect : public Behaviour {
public:
  static constexpr const char* kNextScene = "Missions";
  static constexpr float kCameraDelay = 4;  ///< game seconds from CamDelay to PlayCam off

  Ref<Text> totalEarningTxt;  ///< the earnings, refreshed every frame
  int activeObjectIdx = 0;    ///< carousel index of the shown car (car number minus 1)
  Ref<GameObject> rightButton, PlayCam, leftButton;
  std::vector<Ref<GameObject>> vehicleList;  ///< at most six
  Ref<GameObject> Car1, Car2, Car3, Car4, Car5, Car6;  ///< shown when that car is bought
  int Vehicle1Price = 0, Vehicle2Price = 0, Vehicle3Price = 0, Vehicle4Price = 0, Vehicle5Price = 0,
      Vehicle6Price = 0;
  std::vector<Ref<Transform>> Actual_Prices, Selling_Prices, Offer_Prices;  ///< three labels per car
  Ref<GameObject> buyBtn, playbtn;
  Ref<Text> RefusedText;  ///< why the last purchase was refused; hidden again on browsing
  Ref<GameObject> insuficientCash;  ///< kept for the scenes; a failed purchase shows no panel

  void Start() override;
  void Update() override;

  void LeftFun();
  void RightFun();
  /// Buys the shown car when it is locked.
  void BuyFun();
  /// Stores the chosen car in "Vehicle" and opens "Missions".
  void NextBtnFun();
  void CamDelay();
  void PlayCameraOff();
  void showAd() {}
  void RateUs() {}
  void MoreApps() {}
  void RewardedVideo();

private:
  CarCarousel carousel() {
    return {refs_, vehicleList,
            {{Actual_Prices, "Actual_Prices"}, {Selling_Prices, "Selling_Prices"}, {Offer_Prices, "Offer_Prices"}}};
  }
  void setLocks();
  void setLeftRightButtons(int number, int min, int max);
  void showDialogs();

  bool isLocked = false;
  SceneRefs refs_{*this};
};

void register_vehicle_select();

}  // namespace sky
