// Actions: crawling on a wall, and standing up from it.
#include "player/actions.h"

#include <algorithm>
#include <cmath>

#include "platform/input/virtual_inputs.h"
#include "platform/kit/follow_camera.h"
#include "platform/kit/third_person_user_control.h"
#include "platform/physics/physics_system.h"
#include "platform/render/camera.h"
#include "player/actions_detail.h"

namespace sky {

using namespace actions_detail;

// ------------------------------------------------------------ crawl

void Actions::stand_up() {
  Transform& player = transform();
  if (FollowCamera* cam = follow_camera_of(world(), player)) {
    cam->targetOffset = kWalkCameraOffset;
    cam->set_surface_view(false);
  }
  if (auto* control = get_component<ThirdPersonUserControl>()) control->set_enabled(true);
  if (auto* own = get_component<Rigidbody>()) own->isKinematic = false;
  const Vec3 euler = player.euler_angles();
  player.set_euler_angles({0, euler.y, 0});
  if (Animator* a = m_Animator.get()) a->Play("None", 1, 0);
}

Sequence Actions::Crawling() {
  const uint32_t run = ++crawl_run_;
  const uint32_t cancels = cancels_;
  bool Complete = false;
  const Vec3 targetRot{0, 0, 0};
  Transform& player = transform();
  if (FollowCamera* cam = follow_camera_of(world(), player)) {
    cam->targetOffset = Vec3{0, 0, 0};
    // Looking along the surface from off it, not from inside it.
    cam->set_surface_view(true);
  }
  if (auto* control = get_component<ThirdPersonUserControl>()) control->set_enabled(false);
  apply(kCrawlStart);
  crawling_ = true;

  PhysicsSystem& physics = PhysicsSystem::of(world());
  for (;;) {
    // A newer crawl (a shot from the wall to the next one) or a cancel owns the hero now.
    if (run != crawl_run_ || cancels != cancels_) co_return;
    if (Complete) {
      crawling_ = false;
      end_crawl_row();
      stand_up();
      player.set_euler_angles({targetRot.x, player.euler_angles().y, targetRot.z});
      co_return;
    }
    const float dt = time().delta_time();
    const float h = input().get_axis(ThirdPersonUserControl::kJoystickHorizontal);
    player.set_rotation(angle_axis_degrees(h * kCrawlTurnSpeed * dt, player.up()) * player.rotation());
    const float v = input().get_axis(ThirdPersonUserControl::kJoystickVertical);
    player.translate(player.forward() * v * kCrawlSpeed * dt);
    if (Animator* a = m_Animator.get()) {
      a->SetFloat("Forward", v);
      a->SetFloat("Turn", h);
    }
    if (input().get_button_down(virtual_input::kDrop)) {
      end_crawl_row();
      Complete = true;
    }

    const Vec3 up = player.up();
    const Vec3 start = player.position() + up * kSurfaceLift;
    if (!physics.raycast(start, -up, kSurfaceProbe, ShootLayer)) {
      // Off the face: look back under the edge just crossed for the next one.
      // The look starts a hair ahead: a player standing exactly on the edge
      // line would start it inside the block, and a ray leaves a solid unseen.
      const Vec3 behind = start - up * kSurfaceProbe + player.forward() * kEdgeSlack;
      if (auto under = physics.raycast(behind, -player.forward(), kSurfaceProbe + kEdgeSlack, ShootLayer)) {
        player.set_rotation(surface_rotation(player, under->normal));
      } else {
        end_crawl_row();
        Complete = true;
      }
    }
    co_await end_of_frame();
  }
}

void Actions::cancel_moves() {
  ++cancels_;
  FinishUpdateRope = true;
  show_web_line(false);
  crawling_ = false;
  end_crawl_row();
  stand_up();
}

}  // namespace sky
