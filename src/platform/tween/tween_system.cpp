#include "platform/tween/tween_system.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"

namespace sky {

uint64_t TweenSystem::add(Transform& t, Kind kind, const TweenSettings& settings) {
  // One move and one turn per transform: the newer tween takes over from where the object is.
  for (Tween& old : tweens_)
    if (!old.done && old.kind == kind && old.transform.get() == &t) old.done = true;
  Tween tw;
  tw.id = next_id_++;
  tw.kind = kind;
  tw.transform = &t;
  tw.object = &t.game_object();
  tw.settings = settings;
  if (!(tw.settings.time >= 0)) tw.settings.time = 0;
  if (!(tw.settings.delay >= 0)) tw.settings.delay = 0;
  tw.started = settings.real_time ? world_.clock().real_time() : world_.clock().time();
  tweens_.push_back(std::move(tw));
  return tweens_.back().id;
}

uint64_t TweenSystem::move_to(Transform& t, const Vec3& target, const TweenSettings& settings) {
  const uint64_t id = add(t, Kind::Position, settings);
  tweens_.back().to_position = target;
  return id;
}

uint64_t TweenSystem::rotate_to(Transform& t, const Quat& target, const TweenSettings& settings) {
  const uint64_t id = add(t, Kind::Rotation, settings);
  tweens_.back().to_rotation = glm::normalize(target);
  return id;
}

uint64_t TweenSystem::rotate_to_euler(Transform& t, const Vec3& degrees, const TweenSettings& settings) {
  return rotate_to(t, quat_from_euler_degrees(degrees), settings);
}

void TweenSystem::stop(uint64_t id) {
  for (Tween& tw : tweens_)
    if (tw.id == id) tw.done = true;
}

void TweenSystem::stop_all(const GameObject& object) {
  for (Tween& tw : tweens_)
    if (tw.object.get() == &object) tw.done = true;
}

bool TweenSystem::is_running(uint64_t id) const {
  return std::any_of(tweens_.begin(), tweens_.end(), [&](const Tween& tw) { return tw.id == id && !tw.done; });
}

int TweenSystem::count(const GameObject& object) const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                        [&](const Tween& tw) { return !tw.done && tw.object.get() == &object; }));
}

double TweenSystem::now(const Tween& tw) const {
  return tw.settings.real_time ? world_.clock().real_time() : world_.clock().time();
}

void TweenSystem::apply(Tween& tw, float eased) {
  Transform& t = *tw.transform;
  if (tw.kind == Kind::Position) {
    // At 1 exactly the target itself: from + (to - from) can miss it by a rounding step.
    const Vec3 p = eased == 1 ? tw.to_position : tw.from_position + (tw.to_position - tw.from_position) * eased;
    if (tw.settings.local) t.set_local_position(p);
    else t.set_position(p);
  } else {
    // glm's slerp takes the short way round (it flips the sign of one end when needed)
    // and, unlike mix, extrapolates for curves that overshoot.
    const Quat q = eased == 1 ? tw.to_rotation : glm::slerp(tw.from_rotation, tw.to_rotation, eased);
    if (tw.settings.local) t.set_local_rotation(q);
    else t.set_rotation(q);
  }
}

void TweenSystem::after_update() {
  // Index loop: a completion callback may start new tweens (appended) or stop others.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    if (tweens_[i].done) continue;
    GameObject* object = tweens_[i].object.get();
    if (!tweens_[i].transform || !object || object->is_destroy_pending() || !object->active_in_hierarchy()) {
      tweens_[i].done = true;
      continue;
    }
    Tween& tw = tweens_[i];
    // A hair of slack: frame deltas summed in floating point land a little short of whole seconds.
    const double elapsed = now(tw) - tw.started - tw.settings.delay + 1e-6;
    if (elapsed < 0) continue;
    if (!tw.moving) {
      tw.moving = true;
      Transform& t = *tw.transform;
      tw.from_position = tw.settings.local ? t.local_position() : t.position();
      Quat from = tw.settings.local ? t.local_rotation() : t.rotation();
      // Shortest way: both ends in the same hemisphere.
      if (glm::dot(from, tw.to_rotation) < 0) from = -from;
      tw.from_rotation = from;
    }
    const float progress = tw.settings.time > 0 ? static_cast<float>(elapsed / tw.settings.time) : 1.0f;
    apply(tw, ease_value(tw.settings.ease, progress));
    if (progress < 1) continue;
    tw.done = true;
    if (tw.settings.oncomplete.empty()) continue;
    GameObject* target = tw.settings.oncomplete_target ? tw.settings.oncomplete_target.get() : object;
    const std::string op = tw.settings.oncomplete;  // the vector may grow under the call
    if (target) world_.send_message(*target, op);
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const Tween& tw) { return tw.done; }), tweens_.end());
}

}  // namespace sky
