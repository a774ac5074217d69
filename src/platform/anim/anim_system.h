#pragma once
// The animation bridge: keeps the world's animators and advances them.
#include <vector>

#include "platform/anim/animator.h"
#include "platform/engine/handle.h"
#include "platform/engine/world.h"

namespace sky {

/// Advances every active, enabled Animator once a frame (frame step 7) with the game delta.
/// Points the controller cache at the world's content/animators.
class AnimSystem : public System {
public:
  explicit AnimSystem(World& world);
  void add(Animator& animator);
  void animate(float dt) override;

private:
  World& world_;
  std::vector<Ref<Animator>> animators_;
};

}  // namespace sky
