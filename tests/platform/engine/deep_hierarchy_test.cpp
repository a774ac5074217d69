// Hierarchies far deeper or wider than any scene needs: loading, switching
// activity and tearing down must neither recurse once per level (a stack
// overflow) nor walk the world once per object; past the depth limit a file
// is refused with one line.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/scene_loader.h"
#include "probe.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

// A chain: o0 is the root, every o<i> the parent of o<i+1>; the deepest holds a Probe.
std::string chain_scene(int length) {
  std::string text = R"({"objects": [{"id": "o0", "name": "Top"})";
  for (int i = 1; i < length; ++i) {
    text += R"(, {"id": "o)" + std::to_string(i) + R"(", "parent": "#o)" + std::to_string(i - 1) + "\"";
    if (i == length - 1) text += R"(, "name": "Deepest", "components": [{"type": "Probe"}])";
    text += "}";
  }
  return text + "]}";
}

class DeepHierarchy : public ::testing::Test {
protected:
  void SetUp() override {
    register_probe_types();
    Probe::trace().clear();
  }
  TestWorld tw;
};

TEST_F(DeepHierarchy, AChainPastTheLimitIsRefusedWithOneLine) {
  for (int length : {kMaxHierarchyDepth + 1, 20000}) {
    std::string error;
    EXPECT_FALSE(tw.world().scenes().load_text_now(chain_scene(length), "Chain", &error)) << length;
    EXPECT_EQ(error, "scenes/Chain.json: object \"o" + std::to_string(kMaxHierarchyDepth) +
                         "\": nested deeper than 1000 levels of parents")
        << length;
    EXPECT_TRUE(tw.world().roots().empty()) << "nothing left behind";
  }
}

TEST_F(DeepHierarchy, AChainAtTheLimitLivesSwitchesAndGoes) {
  ASSERT_TRUE(tw.load_scene_text(chain_scene(kMaxHierarchyDepth)));
  GameObject* top = tw.find("Top");
  Ref<Probe> deepest(tw.world().find("Deepest")->get_component<Probe>());
  ASSERT_TRUE(deepest);
  tw.step();
  Probe::trace().clear();
  top->set_active(false);
  top->set_active(true);
  EXPECT_EQ(Probe::trace(), (std::vector<std::string>{"Deepest.OnDisable", "Deepest.OnEnable"}));
  tw.world().destroy(*top);
  tw.step();
  EXPECT_FALSE(deepest) << "the whole chain went";
  EXPECT_TRUE(tw.world().roots().empty());
}

TEST_F(DeepHierarchy, ChainsMadeByCodeGoWithoutRecursion) {
  // Parents set at run time are not bound by the file limit.
  GameObject* top = &tw.world().create_object("Top");
  Transform* at = &top->transform();
  for (int i = 0; i < 50000; ++i) at = &tw.world().create_object("Link", at).transform();
  at->game_object().add_component<Probe>();
  top->set_active(false);
  top->set_active(true);
  tw.world().destroy(*top);
  tw.step();
  EXPECT_TRUE(tw.world().roots().empty());
}

TEST_F(DeepHierarchy, ParentCyclesAreStillFound) {
  const struct {
    const char* text;
    const char* object;
  } cases[] = {
      {R"({"objects": [{"id": "a", "parent": "#a"}]})", "a"},
      {R"({"objects": [{"id": "a", "parent": "#c"}, {"id": "b", "parent": "#a"}, {"id": "c", "parent": "#b"}]})", "a"},
      {R"({"objects": [{"id": "r"}, {"id": "x", "parent": "#r"}, {"id": "y", "parent": "#z"}, {"id": "z", "parent": "#y"}]})",
       "y"},
  };
  for (auto& c : cases) {
    std::string error;
    EXPECT_FALSE(tw.world().scenes().load_text_now(c.text, "Cycle", &error)) << c.text;
    EXPECT_EQ(error, "scenes/Cycle.json: object \"" + std::string(c.object) + "\": \"parent\" makes a cycle") << c.text;
    EXPECT_TRUE(tw.world().roots().empty()) << c.text;
  }
}

}  // namespace
}  // namespace sky::test
