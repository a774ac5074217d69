#pragma once
// The follow camera: orbits a point above its target (target position +
// targetOffset) at `distance`, turned by the look axes, and eases toward it
// each LateUpdate, after the animators have moved the target. It never
// leaves the target hidden: a sphere cast from the point it looks at pulls it
// in front of whatever stands in the way (at once), and it eases back out
// when that is gone. While the target runs and the player leaves the look
// axes alone, it swings back behind the target's heading. On a surface
// (crawling) it sits off the surface behind the target, looking along it.
#include "platform/engine/component.h"
#include "platform/engine/reflection.h"
#include "platform/engine/transform.h"
#include "platform/input/virtual_inputs.h"

namespace sky {

class FollowCamera : public Behaviour {
public:
  static constexpr const char* kLookHorizontal = virtual_input::kLookHorizontal;  ///< -1..1, turns the yaw
  static constexpr const char* kLookVertical = virtual_input::kLookVertical;      ///< -1..1, turns the pitch
  static constexpr float kManualHoldSeconds = 3;  ///< a hand on the look axes suspends the swing-back this long
  static constexpr float kMinDistance = 0.4f;     ///< closest the camera comes to the point it looks at (m)
  static constexpr float kCloseCharacter = 1.8f;  ///< characters nearer the point looked at never pull the camera in (m)

  Ref<Transform> target;               ///< followed transform; nothing moves while unset
  Vec3 targetOffset{0, 2.6f, 0};       ///< metres added to the target's position (the point looked at)
  float distance = 4;                  ///< metres from that point
  float yaw = 0;                       ///< degrees about world up; 0 looks along +z
  float pitch = 15;                    ///< degrees, positive looks down; kept in [-30, 80]
  float turnSpeed = 120;               ///< degrees per second at full look axis
  float smoothing = 8;                 ///< catch-up rate per second; 0 snaps every frame
  /// What the camera keeps out of (walls, the ground, props); the target's
  /// own body is never in the way.
  LayerMask obstacleLayers{
      ~((1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) | (1u << 9) | (1u << 10) | (1u << 13) | (1u << 14) | (1u << 15))};
  /// Characters that pull the camera in front of them too, unless they stand
  /// within kCloseCharacter of the point looked at (fighting the hero: the
  /// camera would end up inside the two of them).
  LayerMask characterLayers{1u << 10};
  float collisionRadius = 0.25f;       ///< metres kept between the camera and an obstacle
  float autoTurnRate = 3;              ///< swing-back rate per second (about 95 % in a second); 0: never

  void LateUpdate() override;

  /// Sits off the target's surface, behind it and looking along it (a crawl
  /// on a wall or a roof), instead of orbiting above it.
  void set_surface_view(bool on) { surface_view_ = on; }
  bool surface_view() const { return surface_view_; }
  /// A short shake of `amplitude` metres that dies out over `seconds` (hits).
  void shake(float amplitude, float seconds);
  /// A shake is dying out now.
  bool shaking() const;
  /// The next LateUpdate puts the camera in place at once (after a teleport of the target).
  void snap() { placed_ = false; }
  /// How far from the point it looks at the camera is held now (m): less
  /// than `distance` while something stands in the way.
  float held_distance() const { return held_distance_; }

private:
  void auto_turn(const Transform& t, float dt);
  float clear_distance(const Vec3& pivot, const Vec3& direction, float wanted);

  bool placed_ = false;  // the first frame (and a new target) snaps into place
  Ref<Transform> placed_for_;
  bool surface_view_ = false;
  Vec3 free_position_{0};     // the eased position with nothing in the way
  float held_distance_ = -1;  // < 0: not placed yet
  Vec3 last_target_{0};
  double manual_until_ = -1;  // real time until which the swing-back waits
  float shake_amplitude_ = 0;
  double shake_start_ = 0, shake_end_ = 0;
};

void register_follow_camera_type();

}  // namespace sky
