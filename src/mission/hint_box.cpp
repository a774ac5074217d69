/*
 * Hides its own object once the player has both moved and struck, or when the time is up; each
 * enabling starts the clock and both flags over.
 */
#include "mission/hint_box.h"

#include <cmath>

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/kit/third_person_user_control.h"

namespace sky {

namespace {
constexpr float kMoved = 0.2f;  // a stick or key push past this counts as a move
}  // namespace

void HintBox::OnEnable() {
  shown_at_ = time().time();
  moved_ = struck_ = false;
}

void HintBox::Update() {
  Input& in = input();
  // The flags latch, so the move and the strike may come in different frames and in either order.
  for (const char* axis : {ThirdPersonUserControl::kJoystickHorizontal, ThirdPersonUserControl::kJoystickVertical,
                           ThirdPersonUserControl::kKeyboardHorizontal, ThirdPersonUserControl::kKeyboardVertical})
    moved_ = moved_ || std::abs(in.get_axis(axis)) > kMoved;
  struck_ = struck_ || in.get_button_down("Punch") || in.get_button_down("kick");
  // Shown at second 5 with HideAfter 10, it goes at second 15.
  if ((moved_ && struck_) || time().time() - shown_at_ >= HideAfter) game_object().set_active(false);
}

void register_hint_box() { register_component<HintBox>("HintBox").field("HideAfter", &HintBox::HideAfter, "game seconds the hint stays at most"); }

}  // namespace sky
