#include "platform/anim/anim_system.h"

#include <algorithm>

#include "platform/anim/animator_controller_asset.h"
#include "platform/engine/game_object.h"

namespace sky {

AnimSystem::AnimSystem(World& world) : world_(world) {
  if (world_.content_dir().empty()) return;
  const auto dir = world_.content_dir() / "animators";
  // Only a change of folder drops the parsed controllers (and their once-only error lines).
  if (animator_controllers().directory() != dir) animator_controllers().set_directory(dir);
}

void AnimSystem::add(Animator& animator) {
  Ref<Animator> r(&animator);
  if (std::find(animators_.begin(), animators_.end(), r) == animators_.end()) animators_.push_back(r);
}

void AnimSystem::animate(float dt) {
  // A stopped clock freezes every animator: no clip time, no transitions, no root motion.
  if (dt <= 0) return;
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
  const size_t n = animators_.size();  // animators created by a root-motion handler start next frame
  for (size_t i = 0; i < n; ++i) {
    Animator* a = animators_[i].get();
    if (a && a->is_active_and_enabled() && !a->game_object().is_destroy_pending()) a->advance(dt);
  }
}

}  // namespace sky
