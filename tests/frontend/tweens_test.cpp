// Panels that slide in when switched on: real time whatever the clock, the
// completion with children and self-disable, a switch-off mid-move, the
// directions along the object's own axes, and values that are no direction.
#include "frontend/tweens.h"

#include <gtest/gtest.h>

#include "front_world.h"

namespace sky::test {
namespace {

// Sixty of these steps make one second, so the step counts below read as times: 30 is half a
// second.
constexpr float kFrame = 1.0f / 60;

// A panel at (50, 20) under a canvas, switched off in the scene, with two children shown at the end.
std::string panel_scene(const std::string& fields, const std::string& rotation = "[0, 0, 0]") {
  // The panel starts switched off, so loading begins no slide and the test picks the moment of the
  // first switch-on. `fields` is pasted straight after the ChildObjs array, so it has to begin
  // with a comma.
  return R"({"objects": [
    {"id": "canvas", "name": "Canvas"},
    {"id": "panel", "name": "Panel", "parent": "#canvas", "active": false, "position": [50, 20, 0], "rotation": )" +
         rotation + R"(, "components": [{"type": "tweens", "ChildObjs": ["#c1", "#c2"])" + fields + R"(}]},
    {"id": "c1", "name": "Child1", "parent": "#panel", "active": false},
    {"id": "c2", "name": "Child2", "parent": "#panel", "active": false}]})";
}

struct Panel {
  explicit Panel(const std::string& fields, const std::string& rotation = "[0, 0, 0]")
      : fw(Scenes{{"Main Menu", panel_scene(fields, rotation)}}) {
    // An EXPECT, because gtest's fatal ASSERT macros return from the function and cannot be used
    // in a constructor.
    EXPECT_TRUE(fw.load("Main Menu"));
    fw.frames();
    object = fw.tw().find("Canvas/Panel");
  }
  Vec3 at() const { return object->transform().local_position(); }
  void show() { object->set_active(true); }
  FrontWorld fw;
  GameObject* object = nullptr;
};

// Compares axis by axis, so a failure names the coordinate that is off.
void expect_near(const Vec3& a, const Vec3& b, float tolerance, const std::string& why) {
  EXPECT_NEAR(a.x, b.x, tolerance) << why;
  EXPECT_NEAR(a.y, b.y, tolerance) << why;
  EXPECT_NEAR(a.z, b.z, tolerance) << why;
}

TEST(PanelTweens, ADefaultLeftSlideRunsInRealTimeWhileTheClockIsStopped) {
  Panel p(R"(, "buttonTween": "slideToLeftSide", "onchild_obj": true)");
  // With the scale at 0 the scaled clock stands still, so the movement seen below can only come
  // from real time.
  p.fw.world().clock().set_time_scale(0);
  p.show();
  expect_near(p.at(), {-950, 20, 0}, 0.01f, "starts 1000 to the left");
  // Half the time has gone. Only the bounds are checked, which leaves the shape of the default
  // easing open.
  p.fw.tw().step(30, kFrame);
  EXPECT_GT(p.at().x, -950);
  EXPECT_LT(p.at().x, 50);
  EXPECT_FALSE(p.fw.active("Canvas/Panel/Child1"));
  p.fw.tw().step(30, kFrame);
  EXPECT_EQ(p.at(), Vec3(50, 20, 0)) << "in place after 1 s of real time";
  EXPECT_TRUE(p.fw.active("Canvas/Panel/Child1"));
  EXPECT_TRUE(p.fw.active("Canvas/Panel/Child2"));
  EXPECT_TRUE(p.fw.active("Canvas/Panel")) << "stays up without canDisableOnComplete";
}

TEST(PanelTweens, DirectionsGoAlongTheObjectsOwnAxes) {
  struct Case {
    const char* direction;
    std::string rotation;
    Vec3 start;
  };
  // Each start is the resting place (50, 20) plus 1000 along the panel's own axis. Turned 90
  // degrees about z, left (-1, 0) becomes (0, -1), so y is 20 - 1000 = -980.
  const Case cases[] = {
      {"slideToRightSide", "[0, 0, 0]", {1050, 20, 0}},
      {"bringToTop", "[0, 0, 0]", {50, 1020, 0}},
      {"bringToDown", "[0, 0, 0]", {50, -980, 0}},
      {"slideToLeftSide", "[0, 0, 90]", {50, -980, 0}},  // a panel turned a quarter: its left is down
      {"inGameEndScroller", "[0, 0, 0]", {50, 20, 0}},
  };
  for (const Case& c : cases) {
    Panel p(std::string(R"(, "buttonTween": ")") + c.direction + R"(", "startpos_anim": 1000, "easetype": "linear")",
            c.rotation);
    p.show();
    expect_near(p.at(), c.start, 0.05f, std::string(c.direction) + " starts there");
    // One frame more than a second, so rounding in the summed frame times cannot leave the slide
    // just short.
    p.fw.tw().step(61, kFrame);
    expect_near(p.at(), {50, 20, 0}, 1e-4f, std::string(c.direction) + " ends in place");
  }
}

TEST(PanelTweens, StayingInPlaceStillCompletesOnScheduleAndPutsItselfAway) {
  Panel p(R"(, "buttonTween": 0, "delaytime": 0.5, "complete_animtime": 0.5, "onchild_obj": true,
              "canDisableOnComplete": true)");
  p.show();
  p.fw.tw().step(59, kFrame);
  EXPECT_TRUE(p.fw.active("Canvas/Panel"));
  EXPECT_EQ(p.at(), Vec3(50, 20, 0));
  p.fw.tw().step(1, kFrame);
  EXPECT_FALSE(p.fw.active("Canvas/Panel")) << "delay + time = 1 s, then it puts itself away";
  // Asks for the child's own flag, since a child under a switched-off panel is inactive in the
  // hierarchy whatever its flag says.
  EXPECT_FALSE(p.object->transform().find("Child1")->game_object().active_self())
      << "the disabled step hides the children again";
  EXPECT_EQ(p.at(), Vec3(50, 20, 0));

  p.show();  // and again on the next switch-on
  p.fw.tw().step(60, kFrame);
  EXPECT_FALSE(p.fw.active("Canvas/Panel"));
}

TEST(PanelTweens, SwitchingOffMidMovePutsItBackAtOnceAndEndsTheMove) {
  Panel p(R"(, "buttonTween": "bringToTop", "onchild_obj": true)");
  p.show();
  p.fw.tw().step(20, kFrame);
  // Makes sure the panel really was away from its place; otherwise the next check would prove
  // nothing.
  ASSERT_NE(p.at(), Vec3(50, 20, 0));
  p.object->set_active(false);
  EXPECT_EQ(p.at(), Vec3(50, 20, 0)) << "back at its place at once";
  // Two seconds, well past the moment when the one-second move would have completed.
  p.fw.tw().step(120, kFrame);
  EXPECT_EQ(p.at(), Vec3(50, 20, 0));
  EXPECT_FALSE(p.object->transform().find("Child1")->game_object().active_self()) << "no late completion";

  // Had the switch-off kept the mid-move position as home, this start would lie higher than 20 +
  // 1000 = 1020.
  p.show();
  expect_near(p.at(), {50, 1020, 0}, 0.01f, "the next switch-on starts from the remembered place");
}

TEST(PanelTweens, AValueThatIsNoDirectionStartsNothing) {
  Panel p(R"(, "buttonTween": 7, "onchild_obj": true, "complete_animtime": 0.2)");
  p.show();
  // One second is five times the 0.2 s set above, so a completion would have shown by now.
  // Direction 0, by contrast, does complete without moving.
  p.fw.tw().step(60, kFrame);
  EXPECT_EQ(p.at(), Vec3(50, 20, 0));
  EXPECT_FALSE(p.fw.active("Canvas/Panel/Child1")) << "no move, so no completion";
}

}  // namespace
}  // namespace sky::test
