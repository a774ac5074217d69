#include "jobs/vantu_trigger.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/engine/reflection.h"
#include "platform/physics/collider.h"

namespace sky {

namespace {

// One zone of the job. The tags are shared with other scenes' zones; what
// they mean here is only this table, whatever their names suggest.
struct Zone {
  std::string_view tag;
  Ref<GameObject> VantuTrigger::*shown;
  std::string_view shown_field;
  Ref<GameObject> VantuTrigger::*hidden;  // null: nothing hidden
  std::string_view hidden_field;
  bool completes;  // a filled bowl: "Completed" follows
  Ref<GameObject> VantuTrigger::*done = nullptr;  // the HUD prompt whose step this zone finishes
};

using T = VantuTrigger;
constexpr std::array<Zone, 15> kZones{{
    {"ShowRPos1", &T::AdoptPanel, "AdoptPanel", &T::RfpsCanvas, "RfpsCanvas", false},
    {"BarginPanel", &T::PetfoodPanel, "PetfoodPanel", &T::RfpsCanvas, "RfpsCanvas", false},
    {"StartPoss", &T::feedthepets, "feedthepets", nullptr, {}, false},
    {"SalePanel", &T::Dogbowl, "Dogbowl", &T::handfood, "handfood", true, &T::feedthepets},
    {"AdPanel", &T::Dogbowl1, "Dogbowl1", &T::handfood, "handfood", true, &T::feedthepets},
    {"VipCarPanel", &T::Dogbowl2, "Dogbowl2", &T::handfood, "handfood", true, &T::feedthepets},
    {"AdsBtn", &T::DrinkPanel, "DrinkPanel", &T::RfpsCanvas, "RfpsCanvas", false},
    {"UpgradeBtn", &T::D1, "D1", &T::handDrink, "handDrink", true, &T::drinkthepet},
    {"DialogueCube", &T::D2, "D2", &T::handDrink, "handDrink", true, &T::drinkthepet},
    {"DialogueCubeL3", &T::D3, "D3", &T::handDrink, "handDrink", true, &T::drinkthepet},
    {"DialogueCubeL4", &T::drinkthepet, "drinkthepet", nullptr, {}, false},
    {"OrbekCube", &T::ShowerpetsPanel, "ShowerpetsPanel", &T::RfpsCanvas, "RfpsCanvas", false},
    {"DoorColl", &T::Leavethepet, "Leavethepet", nullptr, {}, false},
    {"EOil", &T::LeavethePet1, "LeavethePet1", nullptr, {}, false},
    {"Screw", &T::LeavethePet2, "LeavethePet2", nullptr, {}, false},
}};

// The job's questions, each a panel in the middle of the screen. One is up at
// a time: the keyboard still moves the player while the controls are hidden,
// and one who walks on into the next zone gets its question alone, not drawn
// over the one left unanswered (walking back into that zone asks it again).
constexpr std::array<Ref<GameObject> VantuTrigger::*, 4> kPanels{
    &T::AdoptPanel, &T::PetfoodPanel, &T::DrinkPanel, &T::ShowerpetsPanel};

// The prompts on the way out of the yard say where the pet went; each one
// replaces the last, so that they never pile up in the prompt column.
constexpr std::array<Ref<GameObject> VantuTrigger::*, 3> kLeavePrompts{
    &T::Leavethepet, &T::LeavethePet1, &T::LeavethePet2};

// Showing a member of the set closes the others.
template <std::size_t N>
void close_others(VantuTrigger& self, const std::array<Ref<GameObject> VantuTrigger::*, N>& set,
                  Ref<GameObject> VantuTrigger::*shown) {
  if (std::find(set.begin(), set.end(), shown) == set.end()) return;
  for (Ref<GameObject> VantuTrigger::*field : set)
    if (GameObject* open = (self.*field).get(); open && field != shown) open->set_active(false);
}

}  // namespace

void VantuTrigger::OnTriggerEnter(Collider& other) {
  for (const Zone& zone : kZones) {
    if (!other.game_object().compare_tag(zone.tag)) continue;
    close_others(*this, kPanels, zone.shown);
    close_others(*this, kLeavePrompts, zone.shown);
    refs_.set_active(this->*zone.shown, zone.shown_field, true);
    if (zone.hidden) refs_.set_active(this->*zone.hidden, zone.hidden_field, false);
    // A filled bowl is what the feeding or drinking prompt asked for.
    if (zone.done)
      if (GameObject* prompt = (this->*zone.done).get()) prompt->set_active(false);
    if (zone.completes) invoke("Completed", kSuccessDelay);
    return;  // tags are distinct: no later row can match
  }
}

void VantuTrigger::Completed() {
  refs_.set_active(SuccessPanel, "SuccessPanel", true);
  refs_.set_active(RfpsCanvas, "RfpsCanvas", false);
}

void register_vantu_trigger() {
  register_component<VantuTrigger>("VantuTrigger")
      .field("AdoptPanel", &T::AdoptPanel, "question panel shown on entering the \"ShowRPos1\" zone (hides the controls)")
      .field("RfpsCanvas", &T::RfpsCanvas, "the player's on-screen controls, hidden while a question panel is up and after success")
      .field("PetfoodPanel", &T::PetfoodPanel, "question panel shown on entering the \"BarginPanel\" zone (hides the controls)")
      .field("feedthepets", &T::feedthepets, "prompt shown on entering the \"StartPoss\" zone, closed once a food bowl is filled")
      .field("Dogbowl", &T::Dogbowl, "food bowl shown filled in the \"SalePanel\" zone; success follows 3 game seconds later")
      .field("Dogbowl1", &T::Dogbowl1, "food bowl shown filled in the \"AdPanel\" zone; success follows 3 game seconds later")
      .field("Dogbowl2", &T::Dogbowl2, "food bowl shown filled in the \"VipCarPanel\" zone; success follows 3 game seconds later")
      .field("handfood", &T::handfood, "food carried in the hand, hidden when a food bowl fills")
      .field("SuccessPanel", &T::SuccessPanel, "shown 3 game seconds after a bowl fills")
      .field("DrinkPanel", &T::DrinkPanel, "question panel shown on entering the \"AdsBtn\" zone (hides the controls)")
      .field("D1", &T::D1, "drink bowl shown filled in the \"UpgradeBtn\" zone; success follows 3 game seconds later")
      .field("D2", &T::D2, "drink bowl shown filled in the \"DialogueCube\" zone; success follows 3 game seconds later")
      .field("D3", &T::D3, "drink bowl shown filled in the \"DialogueCubeL3\" zone; success follows 3 game seconds later")
      .field("handDrink", &T::handDrink, "drink carried in the hand, hidden when a drink bowl fills")
      .field("drinkthepet", &T::drinkthepet, "prompt shown on entering the \"DialogueCubeL4\" zone, closed once a water bowl is filled")
      .field("ShowerpetsPanel", &T::ShowerpetsPanel, "question panel shown on entering the \"OrbekCube\" zone (hides the controls)")
      .field("Leavethepet", &T::Leavethepet, "shown on entering the \"DoorColl\" zone; it closes the other two leaving prompts")
      .field("LeavethePet1", &T::LeavethePet1, "shown on entering the \"EOil\" zone; it closes the other two leaving prompts")
      .field("LeavethePet2", &T::LeavethePet2, "shown on entering the \"Screw\" zone; it closes the other two leaving prompts")
      .op("Completed", &T::Completed);
}

}  // namespace sky
