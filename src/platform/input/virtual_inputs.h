#pragma once
// The names of the game's virtual axes and buttons: what the bindings file
// (content/config/input.json) binds keys, sticks and the mouse to, what the
// on-screen stick and buttons write, what the automation script presses and
// the bot plays, and what the game's components read. A name outside these
// lists is a typo: nothing reads it.
#include <array>
#include <string_view>

namespace sky::virtual_input {

// Axes, -1..1.
inline constexpr const char* kHorizontal = "Horizontal";                  ///< keyboard move, right and left
inline constexpr const char* kVertical = "Vertical";                      ///< keyboard move, forward and back
inline constexpr const char* kHorizontalJoystick = "HorizontalJoystick";  ///< on-screen stick, right and left
inline constexpr const char* kVerticalJoystick = "VerticalJoystick";      ///< on-screen stick, forward and back
inline constexpr const char* kLookHorizontal = "LookHorizontal";          ///< turns the camera's yaw
inline constexpr const char* kLookVertical = "LookVertical";              ///< turns the camera's pitch

// Buttons.
inline constexpr const char* kJump = "Jump";
inline constexpr const char* kCrouch = "Crouch";  ///< held
inline constexpr const char* kPunch = "Punch";
inline constexpr const char* kKick = "kick";
inline constexpr const char* kEnergyball = "Energyball";
inline constexpr const char* kElectricShock = "ElectricShock";
inline constexpr const char* kDock = "Dock";    ///< the web shot
inline constexpr const char* kSwing = "Swing";  ///< the rope swing
inline constexpr const char* kDrop = "Drop";    ///< lets go of a wall
inline constexpr const char* kDeveloperOverlay = "DeveloperOverlay";
inline constexpr const char* kDebugColliders = "DebugColliders";
inline constexpr const char* kUiUp = "UiUp";  ///< moves the focus on a screen
inline constexpr const char* kUiDown = "UiDown";
inline constexpr const char* kUiLeft = "UiLeft";
inline constexpr const char* kUiRight = "UiRight";
inline constexpr const char* kSubmit = "Submit";  ///< presses the focused button
inline constexpr const char* kCancel = "Cancel";  ///< the phone's back key

inline constexpr std::array<std::string_view, 6> kAxes = {kHorizontal,       kVertical,       kHorizontalJoystick,
                                                          kVerticalJoystick, kLookHorizontal, kLookVertical};
inline constexpr std::array<std::string_view, 17> kButtons = {
    kJump,           kCrouch, kPunch,  kKick,   kEnergyball, kElectricShock, kDock,  kSwing, kDrop, kDeveloperOverlay,
    kDebugColliders, kUiUp,   kUiDown, kUiLeft, kUiRight,    kSubmit,        kCancel};

inline bool is_axis(std::string_view name) {
  for (std::string_view a : kAxes)
    if (a == name) return true;
  return false;
}

inline bool is_button(std::string_view name) {
  for (std::string_view b : kButtons)
    if (b == name) return true;
  return false;
}

}  // namespace sky::virtual_input
