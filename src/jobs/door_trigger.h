#pragma once
// A door that opens for good once the player walks into its zone.
#include "jobs/scene_refs.h"
#include "platform/engine/component.h"

namespace sky {

class Collider;

class DoorTrigger : public Behaviour {
public:
  Ref<GameObject> TriggeredDoor;  ///< switched off (opened) by the player's entry

  void OnTriggerEnter(Collider& other) override;

private:
  SceneRefs refs_{*this};
};

void register_door_trigger();

}  // namespace sky
