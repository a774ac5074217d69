// Hierarchies far deeper or wider than any scene needs: loading, switching
// activity and tearing down must neither recurse once per level (a stack
// overflow) nor walk the world once per object; past the depth limit a file
// is refused with one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A parent with many children loses them one at a time (a teardown, a script
// re-parenting); whatever the order of leaving, the rest keep their order for
// every way of reading the hierarchy, and a newcomer goes last.
TEST_F(DeepHierarchy, ChildrenLeavingAWideParentKeepTheOthersInOrder) {
  constexpr int kChildren = 12;
  const struct {
    const char* what;
    std::vector<int> leave;  // which children leave, in this order
    bool look_between;       // read the hierarchy after every leave
    bool destroy;            // destroyed in one frame rather than re-parented
  } cases[] = {
      {"first to last, looking each time", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true, false},
      {"first to last, unseen", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false, false},
      {"last to first", {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, true, false},
      {"every other", {1, 3, 5, 7, 9, 11}, false, false},
      {"the middle, then both ends", {5, 6, 4, 7, 0, 11}, true, false},
      {"all of them", {3, 0, 11, 1, 2, 4, 5, 6, 7, 8, 9, 10}, false, false},
      {"destroyed from the front", {0, 1, 2, 3, 4, 5, 6, 7}, false, true},
      {"destroyed scattered", {9, 2, 7, 0, 11}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World& world = tw.world();
    GameObject& parent = world.create_object("Wide");
    std::vector<GameObject*> kids;
    for (int i = 0; i < kChildren; ++i) kids.push_back(&world.create_object("C" + std::to_string(i), &parent.transform()));
    std::vector<std::string> expected;
    for (int i = 0; i < kChildren; ++i) expected.push_back("C" + std::to_string(i));

    auto names = [&] {
      std::vector<std::string> out;
      for (Transform* t : parent.transform().children()) out.push_back(t->game_object().name());
      return out;
    };
    auto check = [&] {
      EXPECT_EQ(names(), expected);
      ASSERT_EQ(parent.transform().child_count(), static_cast<int>(expected.size()));
      for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(parent.transform().child(static_cast<int>(i))->game_object().name(), expected[i]) << i;
      EXPECT_EQ(parent.transform().child(static_cast<int>(expected.size())), nullptr);
      std::vector<std::string> walked;  // the world's hierarchy order: the parent, then its children
      for (GameObject* g : world.all_objects())
        if (g == &parent || g->transform().parent() == &parent.transform()) walked.push_back(g->name());
      std::vector<std::string> want{"Wide"};
      want.insert(want.end(), expected.begin(), expected.end());
      EXPECT_EQ(walked, want);
    };

    for (int i : c.leave) {
      GameObject* kid = kids[static_cast<size_t>(i)];
      if (c.destroy) world.destroy(*kid);
      else kid->transform().set_parent(nullptr);
      std::erase(expected, "C" + std::to_string(i));
      if (c.look_between) {
        check();
      } else if (!c.destroy) {
        EXPECT_EQ(parent.transform().child_count(), static_cast<int>(expected.size()));
      }
    }
    if (c.destroy) tw.step();
    check();
    if (!c.destroy && !c.leave.empty()) {
      EXPECT_EQ(parent.transform().find("C" + std::to_string(c.leave.front())), nullptr) << "gone from the parent";
      kids[static_cast<size_t>(c.leave.front())]->transform().set_parent(&parent.transform());
      expected.push_back("C" + std::to_string(c.leave.front()));
    }
    world.create_object("Newcomer", &parent.transform());
    expected.push_back("Newcomer");
    check();
    for (const std::string& n : expected) EXPECT_NE(parent.transform().find(n), nullptr) << n;
    // The whole family goes, so each case starts from an empty world.
    for (GameObject* g : world.roots()) world.destroy(*g);
    tw.step();
    ASSERT_TRUE(world.roots().empty());
  }
}

}  // namespace
}  // namespace sky::test
