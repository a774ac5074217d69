/*
 * Runs the showroom's entrance on top of the purchase screen it derives from. Entering colliders
 * are told apart by tag: one brings up the prices, the other swings both door leaves and starts
 * the timed Arrival sequence, which waits, sends the player walking and swaps the panels. Object
 * references are looked up through the inherited refs_, so an unset one skips its own step and the
 * rest goes on.
 */
#include "jobs/game_controller_two.h"

#include "mission/progress_store.h"
#include "platform/engine/reflection.h"
#include "platform/physics/box_collider.h"
#include "platform/store/kv_store.h"
#include "platform/tween/tween_system.h"

namespace sky {

namespace {
// World rotations of the open door leaves, in Euler degrees: they swing apart.
const Vec3 kDoorOpenD1{0, 90, 0};
const Vec3 kDoorOpenD2{0, -90, 0};
}  // namespace

// The base Start is called by hand because this override replaces it; without the call the
// carousel and the earnings label would not be set up.
void gamecontrollertwo::Start() {
  store().set_int(progress::keys::Coins, kCoins);
  ShowroomScreen::Start();
}

void gamecontrollertwo::OnTriggerEnter(Collider& other) {
  GameObject& zone = other.game_object();
  if (zone.compare_tag("Cube3")) {
    refs_.set_active(PricePanel, "PricePanel", true);
    disable_box(C2, "C2");
  }
  if (zone.compare_tag("Cube2")) {
    swing_door(D1, "D1", kDoorOpenD1);
    swing_door(D2, "D2", kDoorOpenD2);
    disable_box(C1, "C1");
    start_sequence(Arrival());
  }
}

Sequence gamecontrollertwo::Arrival() {
  co_await wait_seconds(kWaitSeconds);
  // Cube1 is read now, not when the doors began to open: the target may have moved.
  GameObject* player = refs_.get(Plyr, "Plyr");
  GameObject* target = refs_.get(Cube1, "Cube1");
  // Both lookups run before this test, so each missing reference gets its own report; the panel
  // swap below happens either way.
  if (player && target) {
    TweenSettings walk;
    walk.time = kWalkInSeconds;
    world().system<TweenSystem>().move_to(player->transform(), target->transform().position(), walk);
  }
  // The move is not awaited, so the panels swap as the 15-second walk starts, not when it ends.
  refs_.set_active(RFPSpanel, "RFPSpanel", false);
  refs_.set_active(CarSalePanel, "CarSalePanel", true);
}

void gamecontrollertwo::swing_door(const Ref<GameObject>& door, std::string_view field, const Vec3& degrees) {
  GameObject* leaf = refs_.get(door, field);
  if (!leaf) return;
  TweenSettings swing;
  swing.time = kDoorSeconds;
  // The angles are an absolute target, so a leaf ends at 90 or -90 degrees whatever its starting
  // pose.
  world().system<TweenSystem>().rotate_to_euler(leaf->transform(), degrees, swing);
}

void gamecontrollertwo::disable_box(const Ref<GameObject>& object, std::string_view field) {
  GameObject* g = refs_.get(object, field);
  if (!g) return;
  if (auto* box = g->get_component<BoxCollider>()) box->set_enabled(false);
  else refs_.report(std::string(field) + " (its BoxCollider)");
}

void register_gamecontrollertwo() {
  using G = gamecontrollertwo;
  register_component<G>("gamecontrollertwo")
      .base<ShowroomScreen>()
      .field("PricePanel", &G::PricePanel, "shown on entering the \"Cube3\" zone")
      .field("Plyr", &G::Plyr, "the player, carried inside to Cube1 after the doors open")
      .field("C1", &G::C1, "its box collider is switched off when the doors open (\"Cube2\" zone)")
      .field("C2", &G::C2, "its box collider is switched off when the price panel opens (\"Cube3\" zone)")
      .field("D1", &G::D1, "left door leaf, swung to 90 deg over 4 s on entering the \"Cube2\" zone")
      .field("D2", &G::D2, "right door leaf, swung to -90 deg over 4 s on entering the \"Cube2\" zone")
      .field("Cube1", &G::Cube1, "where the player is carried inside (over 15 s, 4 s after the doors)")
      .field("RFPSpanel", &G::RFPSpanel, "the player's on-screen controls, hidden when the walk inside begins")
      .field("CarSalePanel", &G::CarSalePanel, "the car sale panel, opened when the walk inside begins")
      .sequence("Arrival", &G::Arrival);
}

}  // namespace sky
