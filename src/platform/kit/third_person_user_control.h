#pragma once
// The player's input controller: every physics step it turns the stick (or
// the keyboard axes) into a camera-relative move and hands it, with crouch
// and jump, to the CharacterMover on its object. Switched off (enabled =
// false) it sends nothing, e.g. while the player crawls on a wall.
#include "platform/engine/component.h"
#include "platform/input/virtual_inputs.h"

namespace sky {

class CharacterMover;

/// Where the move axes come from.
enum class ControlMode { Joystick, Keyboard };

class ThirdPersonUserControl : public Behaviour {
public:
  // Virtual axes and buttons read, by control mode.
  static constexpr const char* kJoystickHorizontal = virtual_input::kHorizontalJoystick;  ///< on-screen stick, -1..1
  static constexpr const char* kJoystickVertical = virtual_input::kVerticalJoystick;
  static constexpr const char* kKeyboardHorizontal = virtual_input::kHorizontal;  ///< keyboard axes, -1..1
  static constexpr const char* kKeyboardVertical = virtual_input::kVertical;
  static constexpr const char* kCrouchButton = virtual_input::kCrouch;  ///< held
  static constexpr const char* kJumpButton = virtual_input::kJump;      ///< went down

  ControlMode controlMode = ControlMode::Joystick;

  void Update() override;
  void FixedUpdate() override;
  void OnDisable() override;

private:
  Vec3 move_{0};
  bool jump_ = false;  // latched from a button-down in Update until the next physics step
};

/// World-space move on the ground plane from stick axes `h` (right) and `v` (forward),
/// relative to the heading of `camera_forward` (world axes when it has no heading).
/// Clamped to length 1.
Vec3 camera_relative_move(float h, float v, const Vec3* camera_forward);

void register_third_person_user_control_type();

}  // namespace sky
