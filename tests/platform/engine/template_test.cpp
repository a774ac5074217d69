// Copies: from a template file and from a live object. References inside the
// copied subtree point at the copies; references outside are kept; the pose
// given is in place before anything wakes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "platform/ui/widgets.h"
#include "probe.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

void write_file(const std::filesystem::path& p, const std::string& text) {
  // An ofstream does not create folders, so the parent must exist first. The stream is a temporary
  // and closes at the end of its statement, so the text is on disk when this returns.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// Compares with a tolerance because turned and re-parented positions carry float rounding.
void expect_near(const Vec3& a, const Vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

class Copies : public ::testing::Test {
protected:
  // make_options runs while tw is being initialised, so the Probe types are registered and the
  // template files written before the world is built.
  Copies() : tw(make_options()) {}
  TestWorld::Options make_options() {
    register_probe_types();
    // The two objects point at each other: the root at the eye through peer, other, anchor and the
    // button's target, the eye back at the root through peer. Remapping must therefore work both
    // for objects later in the file and for earlier ones.
    write_file(content.path() / "templates" / "enemy.json", R"({"objects": [
      {"id": "enemy", "name": "Enemy", "position": [1, 0, 0], "components": [
        {"type": "Probe", "label": "boss", "numbers": [1, 2], "peer": "#eye/Probe", "other": "#eye",
         "anchor": "#eye/Transform", "prefab": "template:enemy"},
        {"type": "Button", "onClick": [{"target": "#eye/Probe", "call": "Bump"}]}]},
      {"id": "eye", "name": "Eye", "parent": "#enemy", "position": [0, 2, 0], "components": [
        {"type": "Probe", "peer": "#enemy/Probe", "enabled": false}]}
    ]})");
    write_file(content.path() / "templates" / "broken.json", R"({"objects": [{"id": "x", "components": [{"type": "Nope"}]}]})");
    write_file(content.path() / "templates" / "garbled.json", R"({"objects": [)");
    // 1e400 is well-formed JSON, but it lies beyond the largest double, about 1.8e308, so the
    // number cannot be held.
    write_file(content.path() / "templates" / "huge.json", R"({"objects": [{"id": "x", "position": [1e400, 0, 0]}]})");
    // The label is 70,000 arrays nested in one another, which would cost a reader that recurses
    // once per level a great deal of stack. It is expected to be refused as bad JSON.
    write_file(content.path() / "templates" / "deep.json",
               R"({"objects": [{"id": "x", "components": [{"type": "Probe", "label": )" + std::string(70000, '[') +
                   std::string(70000, ']') + "}]}]}");
    // The folder and the pipe both exist under a template's name, so a test for existence passes
    // them. A plain open of a pipe with no writer would block and hang the test.
    std::filesystem::create_directories(content.path() / "templates" / "folder.json");
    ::mkfifo((content.path() / "templates" / "pipe.json").c_str(), 0600);
    // A template outside the templates folder, reachable by path tricks only.
    write_file(content.path() / "outside.json", R"({"objects": [{"id": "o", "name": "Outsider"}]})");
    // The link's own path lies inside templates/; that it leads outside shows only once the link
    // is resolved.
    std::filesystem::create_symlink(content.path() / "outside.json", content.path() / "templates" / "link.json");
    TestWorld::Options o;
    o.content_dir = content.path();
    return o;
  }
  // Must stay declared before tw: members are initialised in declaration order, and make_options
  // writes into this folder while tw is being built.
  TempDir content;
  TestWorld tw;
};

TEST_F(Copies, FromATemplateFile) {
  tw.load_scene_text(R"({"objects": [{"id": "holder", "name": "Holder", "position": [0, 0, 100]}]})");
  Probe::trace().clear();
  const Quat turn = quat_from_euler_degrees({0, 90, 0});
  GameObject* first = tw.world().instantiate(TemplateRef{{"enemy"}}, Vec3{10, 0, 5}, turn);
  GameObject* second = tw.world().instantiate(TemplateRef{{"enemy"}}, Vec3{-3, 0, 0}, Quat{1, 0, 0, 0},
                                              &tw.find("Holder")->transform());
  ASSERT_TRUE(first && second) << tw.log().text();
  ASSERT_EQ(first->transform().child_count(), 1) << tw.log().text();

  auto* root = first->get_component<Probe>();
  auto* eye = first->transform().find("Eye")->game_object().get_component<Probe>();
  // The position given replaces the template root's own [1, 0, 0] and is not added to it: x is 10,
  // not 11.
  expect_near(root->awake_position, {10, 0, 5}, "root placed before Awake");
  // The eye's offset lies along the y axis, which a 90 degree turn about y leaves alone, so the
  // expected point is (10, 2, 5).
  expect_near(eye->awake_position, Vec3{10, 0, 5} + turn * Vec3{0, 2, 0}, "child placed with its root before Awake");
  // Holder stands at z=100. Had the position been taken as local to it, the copy would be at (-3,
  // 0, 100).
  expect_near(second->transform().position(), {-3, 0, 0}, "world position under a parent");
  EXPECT_EQ(second->transform().parent(), &tw.find("Holder")->transform());

  // Field values copied, references inside the template remapped to each copy.
  EXPECT_EQ(root->label, "boss");
  EXPECT_EQ(root->numbers, (std::vector<int>{1, 2}));
  EXPECT_EQ(root->prefab.name, "enemy");
  EXPECT_EQ(root->peer.get(), eye);
  EXPECT_EQ(root->other.get(), &eye->game_object());
  EXPECT_EQ(root->anchor.get(), &eye->transform());
  EXPECT_EQ(eye->peer.get(), root);
  EXPECT_FALSE(eye->enabled());
  auto* second_eye = second->transform().find("Eye")->game_object().get_component<Probe>();
  EXPECT_EQ(second->get_component<Probe>()->peer.get(), second_eye);
  EXPECT_NE(second_eye, eye);

  // A binding inside the template calls the copy's own target.
  first->get_component<Button>()->click();
  // Only the first copy was clicked, so a binding left pointing at a shared target or at the other
  // copy would show in one of the two counters.
  EXPECT_EQ(eye->counter, 1);
  EXPECT_EQ(second_eye->counter, 0);
}

TEST_F(Copies, FromALiveObject) {
  tw.load_scene_text(R"({"objects": [
    {"id": "world", "name": "World", "components": [{"type": "Counter"}]},
    {"id": "hero", "name": "Hero", "components": [
      {"type": "Probe", "other": "#world", "anchor": "#world/Transform", "peer": "#hand/Probe"},
      {"type": "Button", "onClick": [{"target": "#hand/Probe", "call": "Bump"}, {"target": "#world/Counter", "call": "Increment"}]}]},
    {"id": "hand", "name": "Hand", "parent": "#hero", "position": [0, 1, 0], "components": [{"type": "Probe", "peer": "#hero/Probe"}]},
    {"id": "hat", "name": "Hat", "parent": "#hand", "active": false}
  ]})");
  GameObject* hero = tw.find("Hero");
  Probe* original = hero->get_component<Probe>();
  original->counter = 7;  // the copy takes today's values, not the file's
  Probe::trace().clear();

  GameObject* copy = tw.world().instantiate(*hero, Vec3{0, 0, 20}, Quat{1, 0, 0, 0});
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, hero);
  auto* p = copy->get_component<Probe>();
  auto* hand = copy->transform().find("Hand")->game_object().get_component<Probe>();
  expect_near(p->awake_position, {0, 0, 20}, "placed before Awake");
  // Hand's local (0, 1, 0) under a root at (0, 0, 20) with no turn gives (0, 1, 20).
  expect_near(hand->awake_position, {0, 1, 20}, "child keeps its local pose");
  EXPECT_EQ(p->counter, 7);
  EXPECT_EQ(p->other.get(), tw.find("World")) << "outside references are kept";
  EXPECT_EQ(p->anchor.get(), &tw.find("World")->transform());
  EXPECT_EQ(p->peer.get(), hand) << "inside references point at the copies";
  EXPECT_EQ(hand->peer.get(), p);
  EXPECT_FALSE(copy->transform().find("Hand/Hat")->game_object().active_self()) << "inactive stays inactive";
  EXPECT_EQ(original->peer.get(), hero->transform().find("Hand")->game_object().get_component<Probe>())
      << "the original is untouched";

  copy->get_component<Button>()->click();
  EXPECT_EQ(hand->counter, 1);
  // The button has one target inside the subtree and one outside. The inside call goes to the
  // copy's hand, while the outside call reaches the one World counter that the original's button
  // is bound to as well.
  EXPECT_EQ(tw.component<Counter>("World")->value, 1);
  EXPECT_EQ(hero->transform().find("Hand")->game_object().get_component<Probe>()->counter, 0);
}

TEST_F(Copies, BadTemplatesGiveNullAndOneLine) {
  tw.load_scene_text(R"({"objects": []})");
  const struct {
    const char* name;
    const char* expect;
  } cases[] = {
      {"missing", "templates/missing.json"},
      {"broken", "unknown component type \"Nope\""},
      {"garbled", "garbled.json"},
      {"huge", "templates/huge.json: bad JSON"},
      {"deep", "templates/deep.json: bad JSON at byte "},
      {"folder", "templates/folder.json: not a regular file"},
      {"pipe", "templates/pipe.json: not a regular file"},
      {"../outside", "leads outside templates/"},
      {"sub/../../outside", "leads outside templates/"},
      {"link", "leads outside templates/"},
  };
  // Given without .json, as template names are; the file outside.json does exist at this path, so
  // the refusal cannot be put down to a missing file.
  const std::string absolute = (content.path() / "outside").string();
  for (auto& c : cases) {
    tw.log().clear();
    EXPECT_EQ(tw.world().instantiate(TemplateRef{{c.name}}, Vec3{0, 0, 0}, Quat{1, 0, 0, 0}), nullptr) << c.name;
    // The log is cleared for each row, so one newline means exactly one line: a failure must be
    // reported, and not twice at different levels.
    EXPECT_EQ(std::count(tw.log().text().begin(), tw.log().text().end(), '\n'), 1) << tw.log().text();
    EXPECT_NE(tw.log().text().find(c.expect), std::string::npos) << tw.log().text();
  }
  tw.log().clear();
  EXPECT_EQ(tw.world().instantiate(TemplateRef{{absolute}}), nullptr);
  EXPECT_NE(tw.log().text().find("absolute path"), std::string::npos) << tw.log().text();
  // The scene was loaded with no objects, so any root found here would be a leftover of a failed
  // copy.
  EXPECT_TRUE(tw.world().roots().empty()) << "nothing left behind";
}

// Returns when the next frame resumes it, which leaves a finished entry in the list while later
// sequences are still to be resumed in that frame.
Sequence ends_next_frame() { co_await next_frame(); }

Sequence instantiates_broken(World& w) {
  co_await next_frame();
  EXPECT_EQ(w.instantiate(TemplateRef{{"broken"}}), nullptr);
  co_await next_frame();
}

TEST_F(Copies, FailedCopyInsideASequenceLeavesTheOthersInStep) {
  // The failed copy cleans up after itself while the frame is resuming
  // sequences; the list being walked must not shift under the walk.
  tw.load_scene_text(R"({"objects": [
    {"id": "a", "name": "A", "components": [{"type": "Probe"}]},
    {"id": "c", "name": "C", "components": [{"type": "Probe"}]},
    {"id": "d", "name": "D", "components": [{"type": "Probe"}]}
  ]})");
  Probe* a = tw.component<Probe>("A");
  // The order of the starts matters. With entries 0 to 3 as this one, the broken copy, C and D,
  // removing entry 0 while entry 1 runs would move C to 1; the walk would go on at 2, which is now
  // D, and C would miss its frame.
  a->start_sequence(ends_next_frame());
  a->start_sequence(instantiates_broken(tw.world()));
  tw.component<Probe>("C")->start_sequence(tw.component<Probe>("C")->Ticker());
  tw.component<Probe>("D")->start_sequence(tw.component<Probe>("D")->Ticker());
  Probe::trace().clear();
  tw.step();
  // The ticks from the starts were cleared above, so exactly one each must come from this frame: 0
  // would mean skipped, 2 resumed twice.
  EXPECT_EQ(std::count(Probe::trace().begin(), Probe::trace().end(), "C.Tick"), 1);
  EXPECT_EQ(std::count(Probe::trace().begin(), Probe::trace().end(), "D.Tick"), 1);
}

}  // namespace
}  // namespace sky::test
