#pragma once
// A later zone of the tyre job: the player reaching it takes the old wheel
// off and brings up the next step.
#include "jobs/scene_refs.h"
#include "platform/engine/component.h"

namespace sky {

class Collider;

class NewTriggerForTyre : public Behaviour {
public:
  Ref<GameObject> NextTyreChange;  ///< the next step's object, shown
  Ref<GameObject> Wheel2;          ///< the wheel taken off, hidden

  void OnTriggerEnter(Collider& other) override;

private:
  SceneRefs refs_{*this};
};

void register_new_trigger_for_tyre();

}  // namespace sky
