// Widget layout: anchors, pivot, offset and size inside the parent's
// rectangle; canvases scaled to their reference height; the offset living in
// the transform, so moves and copies carry it.
#include "platform/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "platform/engine/transform.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

// Compares the four edges one by one, so a failure names the edge that is off. The y axis points
// up: min.y is the bottom and max.y the top.
void expect_rect(const UiRect& r, Vec2 min, Vec2 max, const std::string& what) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3) << what << ": left";
  EXPECT_NEAR(r.min.y, min.y, 1e-3) << what << ": bottom";
  EXPECT_NEAR(r.max.x, max.x, 1e-3) << what << ": right";
  EXPECT_NEAR(r.max.y, max.y, 1e-3) << what << ": top";
}

TEST(Layout, AnchorsPivotOffsetAndSizePlaceTheRectangleInItsParent) {
  // A parent away from the origin makes a layout that forgets to add the parent's own corner fail
  // in every row.
  const UiRect parent{{100, 50}, {500, 250}};  // 400 x 200, not at the origin
  // The first five vectors are the inputs in the order layout_rect takes them; min and max are the
  // expected corners, in the same coordinates as the parent.
  struct Case {
    const char* what;
    Vec2 anchor_min, anchor_max, pivot, position, size;
    Vec2 min, max;
  } cases[] = {
      {"fixed size at the centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 40}, {250, 130}, {350, 170}},
      {"centred, moved right and up", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 20}, {100, 40}, {260, 150}, {360, 190}},
      {"stretched over the parent", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 50}, {500, 250}},
      {"stretched with 10 px insets", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}, {110, 60}, {490, 240}},
      {"top-right corner, pivot top-right, 8 px in", {1, 1}, {1, 1}, {1, 1}, {-8, -8}, {60, 30}, {432, 212}, {492, 242}},
      {"bottom-left corner, pivot bottom-left", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {50, 50}, {105, 55}, {155, 105}},
      {"bar along the bottom, 30 high", {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 30}, {100, 50}, {500, 80}},
      {"left half, pivot at its left edge", {0, 0}, {.5f, 1}, {0, .5f}, {0, 0}, {0, 0}, {100, 50}, {300, 250}},
  };
  // The size is the anchor span plus the size value, and the pivot point sits at the anchors plus
  // the position. For the top-right row the anchor is (500, 250), the offset puts the pivot at
  // (492, 242), and 60 x 30 hanging from that corner starts at (432, 212). For the insets row the
  // span 400 x 200 shrinks to 380 x 180 about the centre (300, 150), which leaves 10 on every
  // side.
  for (const Case& c : cases)
    expect_rect(layout_rect(parent, c.anchor_min, c.anchor_max, c.pivot, c.position, c.size), c.min, c.max, c.what);
}

TEST(Layout, CanvasScaleFitsTheReferenceHeight) {
  struct Case {
    Vec2 screen, reference;
    float scale;
  } cases[] = {{{1280, 720}, {1280, 720}, 1}, {{1920, 1080}, {1280, 720}, 1.5f},
               {{2400, 1080}, {1280, 720}, 1.5f},  // a long phone: more room at the sides, same size widgets
               {{1024, 768}, {1280, 720}, 768.f / 720}, {{1280, 720}, {1280, 0}, 1}};
  // Only the heights count: 1024 x 768 gives 768 / 720, about 1.067, although the screen is
  // narrower than the reference. A reference height of 0 must give scale 1 instead of a division
  // by zero.
  for (const Case& c : cases)
    EXPECT_NEAR(canvas_scale(c.screen, c.reference), c.scale, 1e-5)
        << c.screen.x << "x" << c.screen.y << " for " << c.reference.x << "x" << c.reference.y;
}

// A menu canvas with a button on the right edge, a label in the button and a
// bar that scales about its pivot.
const char* kMenu = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas", "sortingOrder": 2}]},
  {"id": "quit", "name": "Quit", "parent": "#canvas", "position": [-20, -20, 0], "components": [
    {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [200, 80]},
    {"type": "Image"}, {"type": "Button"}]},
  {"id": "label", "name": "Label", "parent": "#quit", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-10, -10]},
    {"type": "Text", "text": "Quit"}]},
  {"id": "group", "name": "Group", "parent": "#canvas"},
  {"id": "bar", "name": "Bar", "parent": "#group", "scale": [0.5, 0.5, 1], "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
     "anchoredPosition": [100, 100], "sizeDelta": [400, 40]},
    {"type": "Image"}]}
]})";

// The tests on this fixture never step the world. They change a transform or the screen size and
// ask for the rectangle at once, so screen_rect has to answer from the current values without
// waiting for a frame.
class MenuLayout : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(tw.load_scene_text(kMenu, "Menu")); }
  // The path must name an object in the scene. The check is an EXPECT because a GoogleTest ASSERT
  // cannot be used in a function that returns a value; after a failure the caller still gets a
  // rectangle and goes on.
  UiRect rect_of(const std::string& path) {
    UiRect r;
    EXPECT_TRUE(ui().screen_rect(*tw.find(path), r)) << path << " is not on screen";
    return r;
  }
  UiSystem& ui() { return tw.world().system<UiSystem>(); }
  TestWorld tw;
};

TEST_F(MenuLayout, AButtonOnTheRightEdgeStaysInsideAtEveryScreenSize) {
  // At 1280 x 720 the scale is 1: the corner (1280, 720) less 20 gives a top right of (1260, 700),
  // and 200 x 80 reaches back to (1060, 620). At 1920 x 1080 the scale is 1.5, so the margin
  // becomes 30 and the button 300 x 120, from (1590, 930) to (1890, 1050).
  struct Case {
    Vec2 screen;
    Vec2 min, max;
  } cases[] = {{{1280, 720}, {1060, 620}, {1260, 700}}, {{1920, 1080}, {1590, 930}, {1890, 1050}}};
  for (const Case& c : cases) {
    ui().set_screen_size(c.screen);
    // The casts to int keep the failure text at "1920x1080"; std::to_string on a float would add
    // six decimals.
    const std::string at = std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y));
    expect_rect(rect_of("Canvas/Quit"), c.min, c.max, "the button at " + at);
    // The scene sets no reference size on its canvas, so these numbers also pin the default
    // reference height at 720.
    const float s = c.screen.y / 720;
    // The label stretches over the button with a size of -10, which takes 5 off each side before
    // scaling. At scale 1.5 that is 7.5 pixels.
    expect_rect(rect_of("Canvas/Quit/Label"), c.min + 5 * s, c.max - 5 * s, "its label at " + at);
  }
}

TEST_F(MenuLayout, TheOffsetIsTheLocalPositionSoMovesAndCopiesCarryIt) {
  // The two widgets give their offset in opposite ways: Quit through the object's position, Bar
  // through anchoredPosition. Each is read back through the other side to show that there is one
  // stored value.
  auto* quit = tw.component<RectTransform>("Canvas/Quit");
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->anchoredPosition(), Vec2(-20, -20)) << "read from the object's position";
  auto* bar = tw.component<RectTransform>("Canvas/Group/Bar");
  EXPECT_EQ(bar->transform().local_position(), Vec3(100, 100, 0)) << "anchoredPosition written into the transform";

  // Moving x from -20 to -120 shifts both vertical edges by 100, from 1060 and 1260 to 960 and
  // 1160, while the height stays the same.
  quit->transform().set_local_position({-120, -20, 0});  // a tween sliding the button left
  expect_rect(rect_of("Canvas/Quit"), {960, 620}, {1160, 700}, "after the move");

  GameObject* copy = tw.world().instantiate(*tw.find("Canvas/Quit"), {0, 0, 0}, Quat{1, 0, 0, 0},
                                            &tw.find("Canvas")->transform());
  // A null copy has to stop the test here, because the next line dereferences it.
  ASSERT_NE(copy, nullptr);
  auto* copied = copy->get_component<RectTransform>();
  ASSERT_NE(copied, nullptr);
  // Size and anchors are fields of the component itself, not of the transform, so these checks
  // show that the copy took over the component's values.
  EXPECT_EQ(copied->sizeDelta, Vec2(200, 80));
  EXPECT_EQ(copied->anchorMin, Vec2(1, 1));
}

TEST_F(MenuLayout, ScaleShrinksAboutThePivotAndObjectsWithoutRectTransformOnlyGroup) {
  // The group has no RectTransform: the bar lays out in the whole canvas; half
  // scale about its bottom-left pivot keeps that corner where it was.
  expect_rect(rect_of("Canvas/Group/Bar"), {100, 100}, {300, 120}, "the half-scale bar");
  // The point lies inside the canvas but outside both Quit and Bar, whose left edge is at 100, so
  // a result other than -1 would have to come from an object without a rectangle.
  EXPECT_EQ(ui().hit({50, 50}), -1) << "a group without a RectTransform is not a target";
}

// Top is listed first in the scene but has the highest sortingOrder, so file order alone would
// fail. Mid gives no order and must land between -1 and 5. Within Mid the walk goes down before it
// goes across: B, its child C, then D.
TEST(LayoutOrder, CanvasesBySortingOrderThenHierarchyLeavingOutWhatIsOff) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": [
    {"id": "top", "name": "Top", "components": [{"type": "Canvas", "sortingOrder": 5}]},
    {"id": "a", "name": "A", "parent": "#top"},
    {"id": "mid", "name": "Mid", "components": [{"type": "Canvas"}]},
    {"id": "b", "name": "B", "parent": "#mid"},
    {"id": "c", "name": "C", "parent": "#b"},
    {"id": "d", "name": "D", "parent": "#mid"},
    {"id": "hidden", "name": "Hidden", "parent": "#mid", "active": false},
    {"id": "inner", "name": "Inner", "parent": "#mid", "components": [{"type": "Canvas", "enabled": false}]},
    {"id": "e", "name": "E", "parent": "#inner"},
    {"id": "low", "name": "Low", "components": [{"type": "Canvas", "sortingOrder": -1}]},
    {"id": "off", "name": "Off", "components": [{"type": "Canvas", "enabled": false}]},
    {"id": "f", "name": "F", "parent": "#off"},
    {"id": "world", "name": "World", "components": [{"type": "Canvas", "renderMode": "WorldSpace"}]}
  ]})"));
  std::vector<std::string> order;
  for (const UiNode& n : tw.world().system<UiSystem>().layout()) order.push_back(n.object->name());
  // Comparing whole vectors also catches extra or repeated entries. E and F are enabled themselves
  // and must be missing because the canvas above them is disabled.
  const std::vector<std::string> expected{"Low", "Mid", "B", "C", "D", "Top", "A"};
  EXPECT_EQ(order, expected) << "later siblings on top; disabled canvases, inactive objects and world canvases left out";
}

TEST(LayoutFile, BadLayoutValuesAreRefusedWithTheObjectAndField) {
  TestWorld tw;
  std::string error;
  // The loader is called directly instead of through the fixture's helper, because the test needs
  // the error text as well as the refusal. The value is wrong in its length: three numbers for a
  // two-part anchor.
  EXPECT_FALSE(tw.world().scenes().load_text_now(R"({"objects": [{"id": "w", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0, 0]}]}]})", "Bad", &error));
  // The quotes are part of the search, so a stray letter w elsewhere in the message cannot satisfy
  // it.
  EXPECT_NE(error.find("\"w\""), std::string::npos) << error;
  EXPECT_NE(error.find("RectTransform.anchorMin"), std::string::npos) << error;
}

}  // namespace
}  // namespace sky::test

#include "platform/ui/widget_parts.h"

namespace sky::test {
namespace {

// An image kind the game never registered: only the language knows it is an Image.
class FramedImage : public Image {};

// The widget pass finds an object's widgets in one pass; it must find what
// get_component finds: the first of each kind, also for components added by
// code and for kinds that never registered.
TEST(WidgetPartsOfAnObject, FindTheFirstOfEachKindAsGetComponentDoes) {
  // The button object carries two Images, so a pass that keeps the last one instead of the first
  // would differ from get_component.
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": [
    {"id": "c", "name": "Canvas", "components": [{"type": "Canvas"}]},
    {"id": "b", "name": "Button", "parent": "#c", "components": [
      {"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}, {"type": "Text"}, {"type": "Image"}]},
    {"id": "s", "name": "Stick", "parent": "#c", "components": [{"type": "RectTransform"}, {"type": "Joystick"}]},
    {"id": "f", "name": "Framed", "parent": "#c"}
  ]})",
                                 "Parts"));
  GameObject* framed = tw.find("Canvas/Framed");
  // Added by its C++ type, since a kind that was never registered has no name a scene could use.
  FramedImage* added = framed->add_component<FramedImage>();
  framed->add_component<TouchButton>();
  for (const char* path : {"Canvas", "Canvas/Button", "Canvas/Stick", "Canvas/Framed"}) {
    const GameObject& g = *tw.find(path);
    const WidgetParts parts(g);
    // These compare pointers, so the very same component must be found, and a kind the object
    // lacks must be null on both sides.
    EXPECT_EQ(parts.rect, g.get_component<RectTransform>()) << path;
    EXPECT_EQ(parts.canvas, g.get_component<Canvas>()) << path;
    EXPECT_EQ(parts.image, g.get_component<Image>()) << path;
    EXPECT_EQ(parts.raw_image, g.get_component<RawImage>()) << path;
    EXPECT_EQ(parts.text, g.get_component<Text>()) << path;
    EXPECT_EQ(parts.button, g.get_component<Button>()) << path;
    EXPECT_EQ(parts.slider, g.get_component<Slider>()) << path;
    EXPECT_EQ(parts.joystick, g.get_component<Joystick>()) << path;
    EXPECT_EQ(parts.touch_button, g.get_component<TouchButton>()) << path;
  }
  // The loop shows only that both lookups agree, which they would also do if both returned null.
  // This line and the next pin down that an image is really found.
  EXPECT_EQ(WidgetParts(*framed).image, added) << "an unregistered kind of image is still an image";
  EXPECT_NE(WidgetParts(*tw.find("Canvas/Button")).image, nullptr);
}

}  // namespace
}  // namespace sky::test
