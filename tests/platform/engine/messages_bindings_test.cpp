// Operations by name: messages to every component of an object that has the
// operation, and the bindings of buttons and sliders set in scene files.
#include <gtest/gtest.h>

#include "platform/ui/widgets.h"
#include "probe.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

// Registers the component types before a test loads a scene that names them, and empties the
// trace. The trace is one static list for the whole process, so notes left by an earlier test
// would break the exact comparisons below.
class ByName : public ::testing::Test {
protected:
  void SetUp() override {
    register_probe_types();
    Probe::trace().clear();
  }
  TestWorld tw;
};

TEST_F(ByName, SendMessageReachesEveryComponentWithTheOperation) {
  tw.load_scene_text(R"({"objects": [
    {"id": "e", "name": "Enemy", "components": [{"type": "Probe"}, {"type": "Text"}, {"type": "Counter"},
                                                {"type": "Counter", "enabled": false}]},
    {"id": "k", "name": "Kid", "parent": "#e", "components": [{"type": "Counter"}]}
  ]})");
  GameObject* enemy = tw.find("Enemy");
  tw.log().clear();
  // Loading the scene leaves Awake and similar notes; dropping them lets the trace comparison see
  // just what the message caused.
  Probe::trace().clear();
  EXPECT_EQ(tw.world().send_message(*enemy, "OnDeath"), 3) << "both counters (one disabled) and the probe";
  auto counters = enemy->get_components<Counter>();
  // OnDeath adds 100 to a value that starts at 0, so exactly 100 means that each counter, the
  // disabled one included, ran it once.
  EXPECT_EQ(counters[0]->value, 100);
  EXPECT_EQ(counters[1]->value, 100);
  EXPECT_EQ(Probe::trace(), (std::vector<std::string>{"Enemy.OnDeath"}));
  EXPECT_EQ(tw.component<Counter>("Enemy/Kid")->value, 0) << "children are not reached";
  EXPECT_EQ(tw.log().text(), "") << "components without the operation are skipped quietly";

  // The argument travels as a Json value behind a pointer. Probe alone has Add, so the count is 1
  // and its counter goes from 0 to 5.
  const Json five = 5;
  EXPECT_EQ(tw.world().send_message(*enemy, "Add", &five), 1);
  EXPECT_EQ(enemy->get_component<Probe>()->counter, 5);
  EXPECT_EQ(tw.world().send_message(*enemy, "NoSuchOp"), 0);
  EXPECT_EQ(tw.log().text(), "");

  // Inactive objects still get messages (a dead enemy's panel may be hidden).
  enemy->set_active(false);
  EXPECT_EQ(tw.world().send_message(*enemy, "OnDeath"), 3);
}

TEST_F(ByName, ButtonAndSliderBindings) {
  // A binding names its target as "#id/Component" and may carry a constant in "arg". The list of
  // the button ends by switching off its own object, after the calls whose effects are checked
  // below.
  tw.load_scene_text(R"({"objects": [
    {"id": "t", "name": "Target", "components": [{"type": "Probe"}, {"type": "Counter"}]},
    {"id": "ui", "name": "UI"},
    {"id": "b", "name": "Button", "parent": "#ui", "components": [{"type": "Button", "onClick": [
      {"target": "#t/Probe", "call": "Bump"},
      {"target": "#t/Probe", "call": "Add", "arg": 5},
      {"target": "#t/Probe", "call": "SetLabel", "arg": "clicked"},
      {"target": "#t/Counter", "call": "Increment"},
      {"target": "#b/Transform", "call": "SetActive", "arg": false}
    ]}]},
    {"id": "s", "name": "Slider", "parent": "#ui", "components": [{"type": "Slider", "value": 0.5, "onValueChanged": [
      {"target": "#t/Probe", "call": "SetSpeed"},
      {"target": "#t/Probe", "call": "Add", "arg": 1},
      {"target": "#t/Counter", "call": "Increment"}
    ]}]}
  ]})");
  Probe* p = tw.component<Probe>("Target");
  Counter* counter = tw.component<Counter>("Target");
  auto* button = tw.component<Button>("UI/Button");
  auto* slider = tw.component<Slider>("UI/Slider");
  tw.log().clear();

  EXPECT_TRUE(button->click());
  // Bump brings the counter from 0 to 1, then Add with 5 makes it 6.
  EXPECT_EQ(p->counter, 6) << "Bump without an argument, Add with its constant";
  EXPECT_EQ(p->label, "clicked");
  EXPECT_EQ(counter->value, 1);
  EXPECT_FALSE(tw.find("UI/Button")->active_self()) << "an object switched off through its transform";
  EXPECT_FALSE(button->click()) << "so a second click does nothing";
  // Still 1 from the first click: the refused click ran no binding, not even one whose target is
  // active.
  EXPECT_EQ(counter->value, 1);

  EXPECT_FLOAT_EQ(slider->value(), 0.5f) << "a value from the file does not fire the event";
  // The slider is a sibling of the button that was switched off, so its own object is still
  // active. Its Add binding carries 1, which takes the counter from 6 to 7.
  slider->set_value(0.25f);
  EXPECT_FLOAT_EQ(p->speed, 0.25f) << "a binding without a constant receives the new value";
  EXPECT_EQ(p->counter, 7) << "a binding's constant wins over the value";
  EXPECT_EQ(counter->value, 2) << "an operation without a parameter ignores the value";
  slider->set_value(0.25f);
  EXPECT_EQ(counter->value, 2) << "no change, no event";
  // Going from 0.25 to the clamped 1 is a change, so the event fires, and SetSpeed receives 1
  // rather than the 7 asked for.
  slider->set_value(7);
  EXPECT_FLOAT_EQ(slider->value(), 1) << "clamped to the range";
  EXPECT_FLOAT_EQ(p->speed, 1);
  EXPECT_EQ(tw.log().text(), "");
}

TEST_F(ByName, ClickDoesNothingWhenInactiveOrNotInteractable) {
  struct Case {
    const char* what;
    std::function<void(TestWorld&)> act;
    bool runs;
  };
  const Case cases[] = {
      {"active and interactable", [](TestWorld&) {}, true},
      {"not interactable", [](TestWorld& w) { w.component<Button>("UI/Button")->interactable = false; }, false},
      {"object inactive", [](TestWorld& w) { w.find("UI/Button")->set_active(false); }, false},
      {"parent inactive", [](TestWorld& w) { w.find("UI")->set_active(false); }, false},
      {"button disabled", [](TestWorld& w) { w.component<Button>("UI/Button")->set_enabled(false); }, false},
      {"target gone", [](TestWorld& w) { w.world().destroy(*w.find("Target")); w.step(); }, true},
  };
  for (const Case& c : cases) {
    // Each case gets its own world, so what one act switches off or destroys cannot reach the
    // next.
    TestWorld w;
    w.load_scene_text(R"({"objects": [
      {"id": "t", "name": "Target", "components": [{"type": "Counter"}]},
      {"id": "ui", "name": "UI"},
      {"id": "b", "name": "Button", "parent": "#ui", "components": [{"type": "Button", "onClick": [
        {"target": "#t/Counter", "call": "Increment"}]}]}
    ]})");
    // Taken before act runs, because the last case destroys the target. The Ref then tests false,
    // where a raw pointer would dangle.
    Ref<Counter> counter(w.component<Counter>("Target"));
    c.act(w);
    // The result tells whether the button accepted the click, not whether a binding found its
    // target: with the target gone it is still true.
    EXPECT_EQ(w.world().find_path("UI/Button")->get_component<Button>()->click(), c.runs) << c.what;
    if (counter) {
      EXPECT_EQ(counter->value, c.runs ? 1 : 0) << c.what;
    }
  }
}

}  // namespace
}  // namespace sky::test
