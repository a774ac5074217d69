/*
 * Samples the jump button once per frame and the axes once per physics step, then hands
 * CharacterMover a move turned to the main camera's heading; jump_ carries a press from Update to
 * the next FixedUpdate, as a button-down lasts one frame and that frame may hold no physics step.
 */
#include "platform/kit/third_person_user_control.h"

#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/kit/character_mover.h"
#include "platform/render/camera.h"

namespace sky {

Vec3 camera_relative_move(float h, float v, const Vec3* camera_forward) {
  Vec3 forward = kForward;
  if (camera_forward) {
    const Vec3 flat{camera_forward->x, 0, camera_forward->z};
    // A camera looking straight down has no heading: keep the world axes.
    if (glm::dot(flat, flat) > 1e-8f) forward = glm::normalize(flat);
  }
  const Vec3 right = glm::cross(kUp, forward);
  Vec3 move = v * forward + h * right;
  const float len = glm::length(move);
  // Only long moves shrink: h = v = 1 has length 1.41 and becomes 0.71 each way, while a
  // half-pushed stick keeps its 0.5.
  if (len > 1) move /= len;
  return move;
}

void ThirdPersonUserControl::Update() {
  // A later frame without a press must not overwrite one still waiting.
  if (!jump_) jump_ = input().get_button_down(kJumpButton);
}

void ThirdPersonUserControl::FixedUpdate() {
  const bool keyboard = controlMode == ControlMode::Keyboard;
  const float h = input().get_axis(keyboard ? kKeyboardHorizontal : kJoystickHorizontal);
  const float v = input().get_axis(keyboard ? kKeyboardVertical : kJoystickVertical);
  const bool crouch = input().get_button(kCrouchButton);

  Vec3 camera_forward;
  const Camera* cam = Camera::main(world());
  if (cam) camera_forward = cam->transform().forward();
  move_ = camera_relative_move(h, v, cam ? &camera_forward : nullptr);

  // Looked up every step: the character can be removed while this controller lives.
  if (auto* mover = get_component<CharacterMover>()) mover->Move(move_, crouch, jump_);
  // Cleared here so that a second step in the same frame does not repeat the press.
  jump_ = false;
}

// Otherwise a press latched before switching off would fire on the first step after switching on.
void ThirdPersonUserControl::OnDisable() { jump_ = false; }

void register_third_person_user_control_type() {
  register_enum<ControlMode>({{"Joystick", ControlMode::Joystick}, {"Keyboard", ControlMode::Keyboard}});
  register_component<ThirdPersonUserControl>("ThirdPersonUserControl")
      .field("controlMode", &ThirdPersonUserControl::controlMode, "Joystick (on-screen stick axes) or Keyboard (Horizontal, Vertical)");
}

}  // namespace sky
