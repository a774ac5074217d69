#pragma once
// What the files of the Actions component share (actions.cpp: the dispatcher,
// the on-screen buttons and the message; actions_strike.cpp: punch and kick;
// actions_web.cpp: the web line, the shot and the grab; actions_crawl.cpp:
// walking on walls; actions_swing.cpp: the rope swing): its tuning, the
// surface helpers and the moments at which the moves change the buttons.
#include <cmath>

#include "platform/engine/world.h"
#include "platform/kit/follow_camera.h"
#include "player/actions.h"

namespace sky::actions_detail {

constexpr float kStrikeRadius = 2;
constexpr float kShotRange = 3000;
constexpr float kShotTime = 0.4f;     // web-shot animation time at which the web leaves the hand
constexpr float kDockTime = 0.8f;     // ... and at which a shot that hit starts the flight
constexpr float kPullDistance = 2;    // a pulled body lands this far in front of the player
constexpr float kCrawlTurnSpeed = 64;   // degrees per second at full stick
constexpr float kCrawlSpeed = 0.5f;     // metres per second at full stick
constexpr float kSurfaceProbe = 0.3f;   // length of both surface rays
constexpr float kSurfaceLift = 0.1f;    // the rays start this far off the surface
constexpr float kEdgeSlack = 0.01f;
constexpr float kSwingSeconds = 1.4f;
constexpr float kRollStart = 0.3f;
const Vec3 kWalkCameraOffset{0, 2.6f, 0};
constexpr float kShotPatience = 0.5f;   // seconds a shot waits for its animation to start
constexpr float kChestHeight = 1.2f;    // the web leaves the hero about here
constexpr float kHeadHeight = 1.7f;
constexpr float kHeroRadius = 0.3f;
constexpr float kWebSlack = 0.05f;
constexpr float kAnchorReach = 6;       // metres past the usual anchor the rope may be tied
constexpr float kAnchorInset = 0.15f;   // the rope's top sits this far off the surface it is tied to
constexpr float kGroundSearch = 200;
constexpr float kArcClearance = 0.3f;   // the arc's lowest point stays this far above the ground

// Forward along the surface, up out of it: the player lies on a face whose
// normal is `normal`, keeping its right-hand side where it was.
inline Quat surface_rotation(const Transform& t, const Vec3& normal) {
  Vec3 forward = glm::cross(t.right(), normal);
  // Sideways onto a face, right is along the normal: keep heading instead.
  if (glm::dot(forward, forward) < 1e-8f) forward = t.forward() - glm::dot(t.forward(), normal) * normal;
  if (glm::dot(forward, forward) < 1e-8f) return t.rotation();
  return look_rotation(glm::normalize(forward), normal);
}

inline float yaw_of(const Vec3& direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

inline FollowCamera* follow_camera_of(World& w, const Transform& player) {
  FollowCamera* any = nullptr;
  for (FollowCamera* cam : w.find_objects_of_type<FollowCamera>()) {
    if (cam->target.get() == &player) return cam;
    if (!any) any = cam;
  }
  return any;
}

using S = Actions::Show;
// The moments at which the moves change the on-screen buttons:
//                                   Drop    Jump    Dock    Grb      Swingbtn  Grxb
constexpr Actions::ButtonRow kGrabStart{S::Off, S::Off, S::Off, S::Off, S::Off, " In Range "};
constexpr Actions::ButtonRow kMissed{S::Off, S::On, S::On, S::On, S::On, "Not In Range"};
constexpr Actions::ButtonRow kPulled{S::Off, S::On, S::On, S::On, S::On, "Not In Range"};
constexpr Actions::ButtonRow kCrawlStart{S::On, S::Keep, S::Keep, S::Keep, S::Keep, nullptr};
constexpr Actions::ButtonRow kCrawlEnd{S::Off, S::On, S::On, S::Keep, S::On, nullptr};
constexpr Actions::ButtonRow kSwingStart{S::Off, S::Off, S::Off, S::Keep, S::Off, nullptr};
constexpr Actions::ButtonRow kSwingRelease{S::On, S::On, S::On, S::Keep, S::On, nullptr};

}  // namespace sky::actions_detail
