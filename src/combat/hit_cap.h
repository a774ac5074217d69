#pragma once
// The trigger capsule on a hand or foot that delivers an attack's hit: it
// damages the character it touches and makes it react with the attack's hit type.
#include "combat/health_manager.h"
#include "combat/hit_type.h"
#include "platform/engine/component.h"
#include "platform/physics/capsule_collider.h"

namespace sky {

class HitCap : public Behaviour {
public:
  /// The damage this capsule deals (scene setting).
  sky::HitPacket HitPacket;
  /// Hit type of the attack that armed the capsule; written at each attack start.
  HitType Reaction = HitType::None;

  void Start() override;
  /// Strikes once: the capsule switches itself off until the next attack arms it.
  void OnTriggerEnter(Collider& other) override;

private:
  Ref<CapsuleCollider> ThisCap;
};

void register_hit_cap();

}  // namespace sky
