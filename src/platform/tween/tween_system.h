#pragma once
// Eased moves and rotations of scene objects. A tween belongs to the
// transform it moves: it ends with that object (destroyed, or not active
// in hierarchy when tweens advance)
// and a newer tween of the same kind on the same transform replaces it.
// Tweens advance once a frame right after Update, on game time (waiting
// while the clock is stopped) or real time, and their completion callback
// is an operation name sent to an object on the frame thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/tween/ease.h"

namespace sky {

/// How a tween runs; the defaults are those of a tween that sets nothing.
struct TweenSettings {
  float time = 1;                         ///< seconds from the start of the move to the target
  float delay = 0;                        ///< seconds before the move begins
  EaseType ease = EaseType::easeOutExpo;  ///< the curve
  bool real_time = false;                 ///< count real seconds (runs while the clock is 0)
  bool local = false;                     ///< the target is a local (parent-relative) value
  /// Operation sent (as a message) at the end of the move: every component of
  /// `oncomplete_target`, or of the moved object when that is empty, that has it.
  std::string oncomplete;
  Ref<GameObject> oncomplete_target;
};

class TweenSystem : public System {
public:
  explicit TweenSystem(World& world) : world_(world) {}

  /// Moves `t` to `target` (a world position, or local with `settings.local`).
  /// The start is where the object is when the delay ends. Returns the tween's id.
  uint64_t move_to(Transform& t, const Vec3& target, const TweenSettings& settings = {});
  /// Turns `t` to `target` (world or local rotation) the shortest way round.
  uint64_t rotate_to(Transform& t, const Quat& target, const TweenSettings& settings = {});
  /// Same, with the target as Euler angles in degrees.
  uint64_t rotate_to_euler(Transform& t, const Vec3& degrees, const TweenSettings& settings = {});

  /// Stops a tween where it is, without its callback.
  void stop(uint64_t id);
  /// Stops every tween of the object (not of its children).
  void stop_all(const GameObject& object);
  bool is_running(uint64_t id) const;
  /// Tweens running on the object.
  int count(const GameObject& object) const;

  void after_update() override;

private:
  enum class Kind { Position, Rotation };
  struct Tween {
    uint64_t id;
    Kind kind;
    Ref<Transform> transform;
    Ref<GameObject> object;
    TweenSettings settings;
    double started;           // clock value at the start (game or real seconds)
    bool moving = false;      // the delay is over and `from` is captured
    Vec3 from_position{0}, to_position{0};
    Quat from_rotation{1, 0, 0, 0}, to_rotation{1, 0, 0, 0};
    bool done = false;
  };
  uint64_t add(Transform& t, Kind kind, const TweenSettings& settings);
  double now(const Tween& tw) const;
  void apply(Tween& tw, float eased);

  World& world_;
  std::vector<Tween> tweens_;
  uint64_t next_id_ = 1;
};


}  // namespace sky
