#pragma once
// The garage the car chooser leads to: it shows the car stored in "Vehicle"
// and offers the way on into the city and back to the menu.
#include <string>
#include <vector>

#include "jobs/scene_refs.h"
#include "platform/engine/component.h"
#include "platform/ui/widgets.h"

namespace sky {

class ChosenVehicle : public Behaviour {
public:
  std::vector<Ref<GameObject>> cars;  ///< car 1 first; only the chosen one is shown
  Ref<Text> label;                    ///< shows the chosen car's name
  std::string cityScene = "GamePlay 2";
  std::string menuScene = "Main Menu";

  void Start() override;
  void DriveIntoCity();
  void BackToMenu();

private:
  SceneRefs refs_{*this};
};

void register_chosen_vehicle();

}  // namespace sky
