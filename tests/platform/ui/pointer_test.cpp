// Pointers on screen widgets: simulated fingers go down, move and up between
// frames exactly as the window's touch device reports them.
#include <gtest/gtest.h>

#include <functional>

#include "platform/input/input.h"
#include "platform/ui/joystick.h"
#include "platform/ui/touch_button.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

// A phone HUD at 1280 x 720: the stick bottom left (centre 140,140, 200 wide),
// "Punch" bottom right, a pause button top left whose click hides "Flag", a
// greyed-out button, a volume slider, and a dark panel that blocks the world.
const char* kHud = R"({"objects": [
  {"id": "flag", "name": "Flag"},
  {"id": "hud", "name": "HUD", "components": [{"type": "Canvas"}]},
  {"id": "stick", "name": "Stick", "parent": "#hud", "position": [40, 40, 0], "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [200, 200]},
    {"type": "Image"}, {"type": "Joystick", "handle": "#knob/RectTransform"}]},
  {"id": "knob", "name": "Knob", "parent": "#stick", "components": [
    {"type": "RectTransform", "sizeDelta": [80, 80]}, {"type": "Image"}]},
  {"id": "punch", "name": "Punch", "parent": "#hud", "position": [-40, 40, 0], "components": [
    {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "sizeDelta": [120, 120]},
    {"type": "Image"}, {"type": "TouchButton", "buttonName": "Punch"}]},
  {"id": "pause", "name": "Pause", "parent": "#hud", "position": [20, -20, 0], "components": [
    {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [100, 100]},
    {"type": "Image"}, {"type": "Button", "onClick": [{"target": "#flag/Transform", "call": "SetActive", "arg": false}]}]},
  {"id": "pauselabel", "name": "Label", "parent": "#pause", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Text", "text": "II", "raycastTarget": true}]},
  {"id": "grey", "name": "Grey", "parent": "#hud", "position": [0, 200, 0], "components": [
    {"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Image"},
    {"type": "Button", "interactable": false, "onClick": [{"target": "#flag/Transform", "call": "SetActive", "arg": false}]}]},
  {"id": "volume", "name": "Volume", "parent": "#hud", "position": [0, -200, 0], "components": [
    {"type": "RectTransform", "sizeDelta": [400, 40]}, {"type": "Slider", "value": 0.5}]},
  {"id": "panels", "name": "Panels", "components": [{"type": "Canvas", "sortingOrder": 10}]},
  {"id": "wait", "name": "Wait", "active": false, "components": [{"type": "Canvas", "sortingOrder": 100},
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Image", "color": [0, 0, 0, 0.8]}]},
  {"id": "dark", "name": "Dark", "parent": "#panels", "active": false, "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Image", "color": [0, 0, 0, 0.5]}]}
]})";

// Events are queued by the helper below and take effect at the next step, so several of them
// queued before one step fall into the same frame, in order. The scene is laid out at scale 1, so
// widget units and screen pixels are the same here.
class Fingers : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tw.load_scene_text(kHud, "Hud"));
    tw.world().system<UiSystem>();
    tw.step();
  }
  /// One pointer event, delivered at the next frame's input step.
  void finger(int id, PointerPhase phase, float x, float y) { input().queue_pointer({id, phase, x, y}); }
  Input& input() { return tw.world().input(); }
  // The scene gives the Joystick no axis names, so this and the next helper also rely on the names
  // it uses by default.
  float h() { return input().get_axis("HorizontalJoystick"); }
  float v() { return input().get_axis("VerticalJoystick"); }
  // Pause and Grey both switch off this one flag, so a false says that a click ran but not which
  // button ran it.
  bool flag_up() { return tw.find("Flag")->active_self(); }
  // False also covers a pointer the input does not know. A lifted pointer can still be asked about
  // after the step that delivered its Up, which several tests depend on.
  bool taken(int id) {
    const Pointer* p = input().pointer(id);
    return p && p->taken;
  }
  TestWorld tw;
};

TEST_F(Fingers, DraggingTheStickWritesBothAxesAndLiftingReturnsThemToZero) {
  finger(1, PointerPhase::Down, 140, 140);  // dead centre
  tw.step();
  EXPECT_FLOAT_EQ(h(), 0);
  EXPECT_FLOAT_EQ(v(), 0);
  EXPECT_TRUE(taken(1)) << "a thumb on the stick is not a camera drag";

  // The stick covers 40 to 240 on both axes, so its centre is (140, 140) and its radius 100. (190,
  // 140) is 50 / 100 = 0.5 to the right. (440, 440) is 300 off on both axes, about 424 from the
  // centre, and is cut back to length 1, which leaves 0.7071 on each.
  struct Step {
    Vec2 at;
    float h, v;
    const char* what;
  } drags[] = {
      {{190, 140}, 0.5f, 0, "half way right"},
      {{140, 40}, 0, -1, "full down at the edge"},
      {{190, 190}, 0.5f, 0.5f, "diagonal up-right"},
      {{540, 140}, 1, 0, "past the edge: held at full deflection"},
      {{440, 440}, 0.70710677f, 0.70710677f, "far diagonal: limited to the circle"},
  };
  for (const Step& s : drags) {
    // The finger stays down through all the rows, and the later ones lie far outside the stick:
    // once it has begun there, the drag keeps steering wherever the finger goes.
    finger(1, PointerPhase::Move, s.at.x, s.at.y);
    tw.step();
    EXPECT_NEAR(h(), s.h, 1e-5) << s.what;
    EXPECT_NEAR(v(), s.v, 1e-5) << s.what;
  }
  // The knob moves by the limited deflection times the radius, 0.7071 x 100, and not by the 300
  // the thumb really travelled.
  EXPECT_NEAR(tw.component<RectTransform>("HUD/Stick/Knob")->anchoredPosition().x, 70.7107f, 1e-3)
      << "the knob follows the thumb";
  float dx, dy;
  input().free_pointer_drag(dx, dy);
  EXPECT_EQ(dx, 0) << "the stick's finger never reaches the camera";

  // The lift happens far from the stick and must still reach it, or the axes would stay at full
  // deflection.
  finger(1, PointerPhase::Up, 440, 440);
  tw.step();
  EXPECT_EQ(h(), 0);
  EXPECT_EQ(v(), 0);
  EXPECT_EQ(tw.component<RectTransform>("HUD/Stick/Knob")->anchoredPosition(), Vec2(0, 0));
}

TEST_F(Fingers, ATapOnAButtonClicksItAndIsNotSeenByTheWorld) {
  // Pause covers x 20 to 120 and y 600 to 700. Its label fills the same area and is a raycast
  // target, so the touch meets the label first and has to be passed up to its parent button.
  finger(0, PointerPhase::Down, 60, 660);  // on the pause button's label: the button takes it
  tw.step();
  EXPECT_TRUE(taken(0));
  EXPECT_EQ(tw.component<Button>("HUD/Pause")->state(), Button::State::Pressed);
  EXPECT_TRUE(flag_up()) << "a button clicks when the finger lifts, not when it lands";
  // The finger slides by (10, -10) but stays inside the button, so the click still counts, and the
  // slide must not turn up as a camera drag in the checks below.
  finger(0, PointerPhase::Move, 70, 650);
  finger(0, PointerPhase::Up, 70, 650);
  tw.step();
  EXPECT_FALSE(flag_up()) << "onClick ran";
  float dx, dy;
  input().free_pointer_drag(dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);

  // A drag on empty screen belongs to the world (camera look).
  finger(3, PointerPhase::Down, 640, 500);
  // The landing gets its own frame so that the next one holds nothing but the move, from (640,
  // 500) to (660, 490). The point is on empty screen, 10 below the lower edge of Grey.
  tw.step();
  finger(3, PointerPhase::Move, 660, 490);
  tw.step();
  EXPECT_FALSE(taken(3));
  input().free_pointer_drag(dx, dy);
  EXPECT_EQ(dx, 20);
  EXPECT_EQ(dy, -10);
}

TEST_F(Fingers, PressesThatMustNotClick) {
  tw.find("Flag")->set_active(true);
  // Sliding off a button before lifting cancels its click.
  finger(0, PointerPhase::Down, 60, 660);
  // Landing, sliding off and lifting fall into one frame. They must be handled one after the
  // other: looking only at where the finger began would click.
  finger(0, PointerPhase::Move, 400, 400);
  finger(0, PointerPhase::Up, 400, 400);
  tw.step();
  EXPECT_TRUE(flag_up()) << "slid off";
  // A button that is not interactable takes the tap (it is on top) but does nothing.
  finger(0, PointerPhase::Down, 640, 560);
  finger(0, PointerPhase::Up, 640, 560);
  tw.step();
  EXPECT_TRUE(flag_up()) << "greyed-out button";
  EXPECT_TRUE(taken(0)) << "a greyed-out button still hides the tap from the world";
  EXPECT_EQ(tw.component<Button>("HUD/Grey")->state(), Button::State::Disabled);
  // A panel on a higher canvas covers the HUD: its background takes the tap.
  tw.find("Panels/Dark")->set_active(true);
  // The same point clicks Pause when nothing covers it. The panel was switched on without a frame
  // in between, so this tap must already find it.
  finger(0, PointerPhase::Down, 60, 660);
  finger(0, PointerPhase::Up, 60, 660);
  tw.step();
  EXPECT_TRUE(flag_up()) << "covered by the panel";
  EXPECT_TRUE(taken(0));
}

// Here the Canvas, RectTransform and Image share one object, so the walk over widgets must include
// the canvas object itself and not just its children.
TEST_F(Fingers, ABackdropOnTheCanvasObjectItselfTakesEveryTap) {
  // A waiting panel whose dim image sits on its own canvas object, at the scene's root.
  tw.find("Wait")->set_active(true);
  tw.step();
  finger(0, PointerPhase::Down, 60, 660);
  finger(0, PointerPhase::Up, 60, 660);
  tw.step();
  // The messages of these two checks describe the failure, not the expected result.
  EXPECT_TRUE(taken(0)) << "the tap went through the backdrop to the world";
  EXPECT_TRUE(flag_up()) << "the pause button under the backdrop clicked";
}

TEST_F(Fingers, ASecondFingerPressesAnActionWhileTheFirstHoldsTheStick) {
  finger(1, PointerPhase::Down, 140, 140);
  // The top edge of the stick, 100 above its centre, so the vertical axis reads exactly 1.
  finger(1, PointerPhase::Move, 140, 240);
  tw.step();
  ASSERT_FLOAT_EQ(v(), 1);

  finger(2, PointerPhase::Down, 1180, 100);  // on "Punch"
  tw.step();
  EXPECT_TRUE(input().get_button_down("Punch"));
  EXPECT_TRUE(input().get_button("Punch"));
  EXPECT_FLOAT_EQ(v(), 1) << "the stick keeps steering";
  // Still inside Punch, which covers x 1120 to 1240 and y 40 to 160. The down edge must be gone in
  // this frame while the button stays held.
  finger(2, PointerPhase::Move, 1175, 105);
  tw.step();
  EXPECT_TRUE(input().get_button("Punch")) << "held while touched";
  EXPECT_FALSE(input().get_button_down("Punch"));

  // A second finger landing on the stick does not take it over.
  finger(4, PointerPhase::Down, 40, 140);
  tw.step();
  // Finger 4 landed on the left edge of the stick; had it taken over, the vertical axis would have
  // dropped to 0 and the horizontal one gone to -1.
  EXPECT_FLOAT_EQ(v(), 1);

  finger(2, PointerPhase::Up, 1175, 105);
  tw.step();
  EXPECT_TRUE(input().get_button_up("Punch"));
  EXPECT_FALSE(input().get_button("Punch"));
  EXPECT_FLOAT_EQ(v(), 1) << "lifting the action finger leaves the stick held";

  // A tap within one frame is still seen down for a frame, then up.
  finger(2, PointerPhase::Down, 1180, 100);
  // Down and Up arrive together, yet game code that looks once a frame must not miss the press.
  // The release is therefore held back and shows in the next step, for which nothing new is
  // queued.
  finger(2, PointerPhase::Up, 1180, 100);
  tw.step();
  EXPECT_TRUE(input().get_button_down("Punch"));
  tw.step();
  EXPECT_FALSE(input().get_button("Punch"));
  EXPECT_TRUE(input().get_button_up("Punch"));
}

TEST_F(Fingers, SwitchingControlsOffReleasesWhatTheyHeld) {
  finger(1, PointerPhase::Down, 190, 140);
  finger(2, PointerPhase::Down, 1180, 100);
  tw.step();
  ASSERT_FLOAT_EQ(h(), 0.5f);
  ASSERT_TRUE(input().get_button("Punch"));
  // Both fingers are still down at this point, so the release has to come from the widgets going
  // inactive and not from an Up event.
  tw.find("HUD")->set_active(false);  // the HUD hides when a panel opens
  tw.step();
  EXPECT_EQ(h(), 0) << "a hidden stick does not keep the hero walking";
  EXPECT_FALSE(input().get_button("Punch"));
  // The late lifts belong to widgets that have already let go and must not bring the button back.
  finger(1, PointerPhase::Up, 190, 140);
  finger(2, PointerPhase::Up, 1180, 100);
  tw.step();
  EXPECT_FALSE(input().get_button("Punch"));
}

TEST_F(Fingers, DraggingTheSliderSetsItsValue) {
  auto* slider = tw.component<Slider>("HUD/Volume");
  finger(0, PointerPhase::Down, 540, 160);  // the slider spans x 440..840
  tw.step();
  // The value jumps as soon as the finger lands, before any move: (540 - 440) / 400 = 0.25.
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  // Both coordinates are off the slider. The finger still drives it, and (900 - 440) / 400 = 1.15
  // is clamped to 1.
  finger(0, PointerPhase::Move, 900, 0);
  tw.step();
  EXPECT_FLOAT_EQ(slider->value(), 1) << "clamped at the end, even off the slider";
  finger(0, PointerPhase::Up, 900, 0);
  tw.step();
}

TEST_F(Fingers, AnOverlayTakesEveryTapBeforeAnyWidget) {
  int seen = 0;
  // Returning true claims the event, so the widgets below never get it.
  tw.world().system<UiSystem>().set_overlay([&](const PointerEvent&) {
    ++seen;
    return true;
  });
  finger(0, PointerPhase::Down, 60, 660);
  finger(0, PointerPhase::Up, 60, 660);
  finger(1, PointerPhase::Down, 140, 140);
  finger(1, PointerPhase::Move, 240, 140);
  tw.step();
  // Two events from each finger. Without the overlay the first would have clicked Pause and the
  // second pushed the stick fully to the right.
  EXPECT_EQ(seen, 4) << "the overlay follows its pointers to the end";
  EXPECT_TRUE(flag_up());
  EXPECT_EQ(h(), 0);
  EXPECT_TRUE(taken(1));
}

// The resting mouse (no button held) highlights the button under it, as the keys' focus does.
TEST_F(Fingers, TheRestingMouseHighlightsTheTopmostButtonUnderItOnly) {
  using State = Button::State;
  auto* pause = tw.component<Button>("HUD/Pause");
  auto* grey = tw.component<Button>("HUD/Grey");
  // Each change adds to the state the earlier rows left, so the rows cannot be reordered. From
  // "back on pause" on, the mouse rests at (110, 610) while the widgets move or get covered, so
  // hovering must be worked out again each frame and not only when the mouse moves.
  struct Case {
    const char* what;
    std::function<void()> change;
    State pause, grey;
    const Button* hovered;
  } cases[] = {
      {"on the pause button's label", [&] { input().set_mouse_hover(60, 650); }, State::Highlighted, State::Disabled, pause},
      {"off it, on empty screen", [&] { input().set_mouse_hover(640, 400); }, State::Normal, State::Disabled, nullptr},
      {"on the greyed-out button", [&] { input().set_mouse_hover(640, 560); }, State::Normal, State::Disabled, grey},
      {"back on pause", [&] { input().set_mouse_hover(110, 610); }, State::Highlighted, State::Disabled, pause},
      {"the button slides away from under the resting mouse",
       [&] { tw.component<RectTransform>("HUD/Pause")->set_anchoredPosition({400, -20}); }, State::Normal, State::Disabled,
       nullptr},
      {"it slides back", [&] { tw.component<RectTransform>("HUD/Pause")->set_anchoredPosition({20, -20}); },
       State::Highlighted, State::Disabled, pause},
      {"a panel on a higher canvas opens over it", [&] { tw.find("Panels/Dark")->set_active(true); }, State::Normal,
       State::Disabled, nullptr},
      {"the panel closes", [&] { tw.find("Panels/Dark")->set_active(false); }, State::Highlighted, State::Disabled, pause},
      {"the mouse leaves the window", [&] { input().clear_mouse_hover(); }, State::Normal, State::Disabled, nullptr},
  };
  for (const Case& c : cases) {
    c.change();
    tw.step();
    EXPECT_EQ(pause->state(), c.pause) << c.what;
    EXPECT_EQ(grey->state(), c.grey) << c.what << ": a disabled button never highlights";
    // hovered() and the highlight are separate: over the greyed-out button it returns that button,
    // although its state stays Disabled.
    EXPECT_EQ(tw.world().system<UiSystem>().hovered(), c.hovered) << c.what;
  }
  input().set_mouse_hover(60, 650);
  tw.step();
  EXPECT_EQ(pause->tint(), pause->highlightedColor);
  // Off and on again without a frame in between, so no step ever sees the button hidden. The hover
  // is cleared too, and no highlight may be left over.
  tw.find("HUD/Pause")->set_active(false);
  tw.find("HUD/Pause")->set_active(true);
  input().clear_mouse_hover();
  tw.step();
  EXPECT_EQ(pause->state(), State::Normal) << "a button hidden while hovered comes back plain";
  EXPECT_TRUE(flag_up()) << "hovering never clicks";
}

TEST_F(Fingers, AHeldMouseShowsPressedAndAFingerNeverHovers) {
  auto* pause = tw.component<Button>("HUD/Pause");
  // The hover position stays set while pointer 0 goes down at the same spot, which is how a mouse
  // with its button held looks to the screen.
  input().set_mouse_hover(60, 650);
  finger(0, PointerPhase::Down, 60, 650);
  tw.step();
  EXPECT_EQ(pause->state(), Button::State::Pressed);
  EXPECT_EQ(tw.world().system<UiSystem>().hovered(), nullptr) << "a held mouse does not hover";
  finger(0, PointerPhase::Up, 60, 650);
  tw.step();
  // The hover was never cleared, so lifting is enough to bring the highlight back.
  EXPECT_EQ(pause->state(), Button::State::Highlighted) << "lifted over it: the mouse rests on it again";

  // The mouse click above switched the flag off; it has to be on again for the finger's own click
  // to show.
  tw.find("Flag")->set_active(true);
  input().clear_mouse_hover();
  tw.step();
  finger(2, PointerPhase::Down, 60, 650);
  tw.step();
  EXPECT_EQ(pause->state(), Button::State::Pressed);
  finger(2, PointerPhase::Up, 60, 650);
  tw.step();
  EXPECT_FALSE(flag_up()) << "the finger's tap clicked";
  // Touch sets no hover position, so after the lift nothing is resting on the button.
  EXPECT_EQ(pause->state(), Button::State::Normal) << "a lifted finger leaves nothing highlighted";
}

}  // namespace
}  // namespace sky::test
