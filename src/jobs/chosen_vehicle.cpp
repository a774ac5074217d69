#include "jobs/chosen_vehicle.h"

#include "mission/progress_store.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/store/kv_store.h"

namespace sky {

void ChosenVehicle::Start() {
  // The chooser stores one below a locked car's number, so the number can
  // name no car at all (0 or less): then the first car stands in for it.
  const int stored = store().get_int(progress::keys::Vehicle, 1);
  const int number = stored >= 1 && stored <= static_cast<int>(cars.size()) ? stored : 1;
  GameObject* chosen = nullptr;
  for (size_t i = 0; i < cars.size(); ++i) {
    GameObject* car = refs_.at(cars, static_cast<long long>(i), "cars");
    if (!car) continue;
    car->set_active(static_cast<int>(i) + 1 == number);
    if (static_cast<int>(i) + 1 == number) chosen = car;
  }
  if (Text* t = refs_.get(label, "label")) t->text = chosen ? chosen->name() : "";
}

void ChosenVehicle::DriveIntoCity() { world().scenes().load(cityScene); }
void ChosenVehicle::BackToMenu() { world().scenes().load(menuScene); }

void register_chosen_vehicle() {
  register_component<ChosenVehicle>("ChosenVehicle")
      .field("cars", &ChosenVehicle::cars, "car 1 first; only the chosen one is shown")
      .field("label", &ChosenVehicle::label, "shows the chosen car's name")
      .field("cityScene", &ChosenVehicle::cityScene, "scene loaded by DriveIntoCity")
      .field("menuScene", &ChosenVehicle::menuScene, "scene loaded by BackToMenu")
      .op("DriveIntoCity", &ChosenVehicle::DriveIntoCity)
      .op("BackToMenu", &ChosenVehicle::BackToMenu);
}

}  // namespace sky
