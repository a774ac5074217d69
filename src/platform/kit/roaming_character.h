#pragma once
// A character that walks the city under its own animation (a thug, a
// passer-by) and can go limp: StartRagdoll hands its body over to a few
// jointed rigid bodies placed at its pose, which then fall under physics.
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace sky {

class Rigidbody;

class RoamingCharacter : public Behaviour {
public:
  float height = 1.8f;       ///< metres from the feet (the object's origin) to the top of the head
  float ragdollMass = 60;    ///< kg, shared among the parts
  MaterialRef lookMaterial{{"thug"}};  ///< what the parts are drawn with

  /// Switches the animated character off (animator, movement, navigation,
  /// its own solid colliders; its body turns kinematic) and drops a ragdoll
  /// in its place, moving with the body's last velocity. Once only.
  void StartRagdoll();
  bool IsRagdoll() const { return ragdoll_.is_set(); }
  /// The ragdoll's parts (pelvis first); empty before StartRagdoll.
  std::vector<Rigidbody*> parts() const;

  void LateUpdate() override;
  void OnDestroy() override;

private:
  Ref<GameObject> ragdoll_;  // root of the parts; kept beside the character, not under it
};

void register_roaming_character_type();

}  // namespace sky
