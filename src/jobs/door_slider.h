#pragma once
// A doorway zone: walking in opens its door, walking out closes every door
// of the passage, also those that other zones opened.
#include "jobs/scene_refs.h"
#include "platform/engine/component.h"

namespace sky {

class Collider;

class Doorslider : public Behaviour {
public:
  Ref<GameObject> Door1, Door2, Door3;  ///< an active door is closed, an inactive one open

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

private:
  SceneRefs refs_{*this};
};

void register_doorslider();

}  // namespace sky
