#include "combat/hit_cap.h"

#include "combat/hit_feedback.h"
#include "combat/reaction_controller.h"
#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"

namespace sky {

namespace {
constexpr int kHeavyDamage = 15;  // a kick's packet and up shake the camera harder
}  // namespace

void HitCap::Start() { ThisCap = get_component<CapsuleCollider>(); }

void HitCap::OnTriggerEnter(Collider& other) {
  // Contacts reported in the same step as the strike arrive after the
  // capsule is already off: they are not strikes.
  if (CapsuleCollider* cap = ThisCap.get()) {
    if (!cap->enabled()) return;
    cap->set_enabled(false);
  }
  GameObject& struck = other.game_object();
  if (auto* health = struck.get_component<HealthManager>()) {
    health->OnHit(HitPacket);
    hit_feedback::hit(world(), struck, HitPacket.Damage >= kHeavyDamage);
  }
  if (auto* reactions = struck.get_component<ReactionController>()) reactions->React(Reaction);
}

void register_hit_cap() {
  register_component<HitCap>("HitCap").field("HitPacket", &HitCap::HitPacket, "The damage this capsule deals (scene setting)").field("Reaction", &HitCap::Reaction, "Hit type of the attack that armed the capsule; written at each attack start");
}

}  // namespace sky
