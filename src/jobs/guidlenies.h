#pragma once
// A guide zone: the guide button that led the player here goes once they arrive.
#include "jobs/scene_refs.h"
#include "platform/engine/component.h"

namespace sky {

class Collider;

class guidlenies : public Behaviour {
public:
  Ref<GameObject> button;  ///< hidden on the player's entry

  void OnTriggerEnter(Collider& other) override;

private:
  SceneRefs refs_{*this};
};

void register_guidlenies();

}  // namespace sky
