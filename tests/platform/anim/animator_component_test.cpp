// The Animator component in scenes and the frame loop: game time, parameters
// and transitions through the component, root motion, bad controller files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/anim/animator.h"
#include "support/fixture.h"

namespace sky {
namespace {

using test::TestWorld;

// Sixty steps make one second of game time; the step counts and distances below are worked out
// from this.
constexpr float kFrame = 1.0f / 60;

// Yaw 90 turns the hero towards world +x, so forward motion shows on x and a mix-up of local and
// world space would show on z.
const char* kHeroScene = R"({"objects": [
  {"id": "hero", "name": "Hero", "rotation": [0, 90, 0],
   "components": [{"type": "Animator", "controller": "animator:character"}]}
]})";

TEST(AnimatorComponent, AdvancesWithGameTimeAndFreezesWhilePaused) {
  TestWorld tw;
  tw.load_scene_text(kHeroScene);
  auto* anim = tw.component<Animator>("Hero");
  ASSERT_TRUE(anim && anim->has_controller());

  tw.step(24, kFrame);  // 0.4 s of a 0.8 s loop
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
  EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-3f);

  tw.world().clock().set_time_scale(0);
  anim->SetTrigger("Die");
  tw.step(60, kFrame);
  EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-3f) << "a stopped clock freezes clip time";
  EXPECT_FALSE(anim->IsInTransition(0)) << "and transitions";

  tw.world().clock().set_time_scale(1);
  // No transition has consumed the trigger, so it is still pending. Left set, it would start the
  // fade to Die as soon as time runs again and spoil the reading of Grounded.
  anim->ResetTrigger("Die");
  anim->set_speed(2);
  tw.step(12, kFrame);  // 0.2 s at double speed
  // The 0.5 from before plus 0.2 s * 2 / 0.8 s = 0.5 gives 1.0; normalized time keeps counting
  // past a full loop and does not wrap to 0.
  EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f, 1e-3f);
}

TEST(AnimatorComponent, TriggersAndCrossFadesThroughTheComponent) {
  TestWorld tw;
  tw.load_scene_text(kHeroScene);
  auto* anim = tw.component<Animator>("Hero");
  ASSERT_TRUE(anim);

  // By name, as delayed calls and bindings reach it.
  Json die = "Die";
  ASSERT_TRUE(tw.world().call(*anim, "SetTrigger", &die));
  tw.step(1, kFrame);
  EXPECT_TRUE(anim->IsInTransition(0));
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Grounded")) << "source stays current while fading";
  EXPECT_TRUE(anim->GetNextAnimatorStateInfo(0).IsName("Die"));
  // Together with the step above this makes 11 frames, about 0.18 s.
  tw.step(10, kFrame);  // past the 0.15 s fade
  EXPECT_FALSE(anim->IsInTransition(0));
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Die"));
  EXPECT_FALSE(anim->runtime().get_trigger("Die")) << "consumed by the transition";

  anim->SetInteger("HitNumber", 2);
  anim->SetBool("Engaged", true);
  EXPECT_EQ(anim->GetInteger("HitNumber"), 2);
  EXPECT_TRUE(anim->GetBool("Engaged"));

  anim->CrossFade("Kick", 0.1f, 1);
  tw.step(1, kFrame);
  EXPECT_TRUE(anim->IsInTransition(1));
  // The 0.1 s fade lasts six frames; seven have now run, so Kick has become the current state.
  tw.step(6, kFrame);
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(1).IsName("Kick"));
  // Play takes effect at once, without a step or a fade, and enters the clip halfway through.
  anim->Play("Punch1", 1, 0.5f);
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(1).IsName("Punch1"));
  EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(1).normalizedTime, 0.5f, 1e-4f);
}

/// Takes root motion when `take` is set, and sums what it was handed.
class RootMotionTaker : public Behaviour {
public:
  bool take = true;
  Vec3 received{0};
  int calls = 0;
  bool OnAnimatorMove(const Vec3& delta_position, const Quat&) override {
    received += delta_position;
    ++calls;
    // The answer decides who moves the object: true keeps the engine from applying the motion,
    // false leaves that to the engine.
    return take;
  }
};

TEST(AnimatorComponent, RootMotionMovesTheObjectInWorldSpaceOrGoesToItsTaker) {
  struct Case {
    const char* name;
    bool apply_root_motion;
    int taker;  // 0 none, 1 declines, 2 takes
    Vec3 moved;
    Vec3 received;
  };
  // Facing +x (yaw 90): 1 s of "Grounded" at Forward 1 is 4 m along world +x.
  const Case cases[] = {
      {"engine moves the object", true, 0, {4, 0, 0}, {0, 0, 0}},
      {"a declining behaviour sees it, the engine moves", true, 1, {4, 0, 0}, {4, 0, 0}},
      {"a taking behaviour keeps the object in place", true, 2, {0, 0, 0}, {4, 0, 0}},
      {"root motion off", false, 2, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    tw.load_scene_text(kHeroScene);
    GameObject* hero = tw.find("Hero");
    auto* anim = hero->get_component<Animator>();
    // Added before the first step, so with root motion on it is handed all 60 frames.
    RootMotionTaker* taker = c.taker ? hero->add_component<RootMotionTaker>() : nullptr;
    if (taker) taker->take = c.taker == 2;
    anim->applyRootMotion = c.apply_root_motion;
    anim->SetFloat("Forward", 1);
    tw.step(60, kFrame);
    const Vec3 moved = hero->transform().position();
    EXPECT_NEAR(moved.x, c.moved.x, 1e-3f);
    EXPECT_NEAR(moved.z, c.moved.z, 1e-3f);
    // This is one frame's motion, not the sum: 4 m/s over 1/60 s is about 0.067 m. It is filled in
    // even when a behaviour takes the motion.
    EXPECT_NEAR(anim->deltaPosition().x, c.apply_root_motion ? 4 * kFrame : 0, 1e-4f) << "world space, whoever takes it";
    if (taker) {
      EXPECT_NEAR(taker->received.x, c.received.x, 1e-3f);
      EXPECT_NEAR(taker->received.z, c.received.z, 1e-3f);
      // With root motion off the handler is not called at all, as opposed to being called with
      // zero motion.
      EXPECT_EQ(taker->calls, c.apply_root_motion ? 60 : 0);
    }
  }
}

/// Takes root motion and notes each hand-over in `seen`; its first one may add
/// another such taker to the object.
class NotingTaker : public Behaviour {
public:
  std::string label;
  // Owned by the test. It must be set before the next step, because the handler writes through it
  // without checking for null.
  std::vector<std::string>* seen = nullptr;
  const char* adds_on_first_call = nullptr;
  bool OnAnimatorMove(const Vec3&, const Quat&) override {
    seen->push_back(label);
    // The exchange clears the field as it reads it, so only the first call adds a taker. The new
    // one keeps its own field null and adds none.
    if (const char* added = std::exchange(adds_on_first_call, nullptr)) {
      // This adds to the object's components while motion is being handed out, so the hand-over
      // has to cope with a list that grows under it.
      auto* t = game_object().add_component<NotingTaker>();
      t->label = added;
      t->seen = seen;
    }
    return true;
  }
};

TEST(AnimatorComponent, RootMotionReachesTakersAddedAndRemovedWhilePlaying) {
  TestWorld tw;
  tw.load_scene_text(kHeroScene);
  GameObject* hero = tw.find("Hero");
  hero->get_component<Animator>()->SetFloat("Forward", 1);
  std::vector<std::string> seen;
  // Runs one frame and sums it up as text: moved or held, by whether x changed, then the labels in
  // the order the takers were called. For example, held A B means both were called and the object
  // stayed put.
  auto frame = [&] {
    seen.clear();
    const float x = hero->transform().position().x;
    tw.step(1, kFrame);
    std::string out = hero->transform().position().x != x ? "moved" : "held";
    for (const auto& s : seen) out += " " + s;
    return out;
  };
  EXPECT_EQ(frame(), "moved") << "no taker: the engine moves the object";
  auto* a = hero->add_component<NotingTaker>();
  a->label = "A";
  a->seen = &seen;
  a->adds_on_first_call = "B";
  EXPECT_EQ(frame(), "held A B") << "a taker added between frames, and one its handler adds, get this frame's motion";
  // A answers true, yet B is called as well: taking the motion does not end the hand-over.
  EXPECT_EQ(frame(), "held A B");
  tw.world().destroy(*a);
  EXPECT_EQ(frame(), "held A B") << "a removal waits for the end of the frame";
  EXPECT_EQ(frame(), "held B");
  // A has gone by now, so the lookup finds B, the last taker left.
  tw.world().destroy(*hero->get_component<NotingTaker>());
  EXPECT_EQ(frame(), "held B");
  EXPECT_EQ(frame(), "moved") << "with the last taker gone the engine moves the object again";
}

TEST(AnimatorComponent, SceneNamingABadControllerLoadsWithOneMessage) {
  // Declared before tw, so the folder outlives the world that reads from it.
  test::TempDir content;
  std::filesystem::create_directories(content.path() / "animators");
  // The misspelt key is what makes this file bad, and the log has to quote it.
  std::ofstream(content.path() / "animators" / "broken.json")
      << R"({"layers": [{"name": "Base", "default_state": "Idle", "states": [{"name": "Idle", "lenght": 1}]}]})";
  TestWorld::Options options;
  // Controller names are looked up under this folder, where broken.json exists and missing.json
  // does not.
  options.content_dir = content.path();
  TestWorld tw(options);
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": [
    {"id": "a", "name": "A", "components": [{"type": "Animator", "controller": "animator:broken"}]},
    {"id": "b", "name": "B", "components": [{"type": "Animator", "controller": "animator:broken"}]},
    {"id": "c", "name": "C", "components": [{"type": "Animator", "controller": "animator:missing"}]}
  ]})"));
  auto* a = tw.component<Animator>("A");
  ASSERT_TRUE(a);
  // With no controller loaded, these calls must do nothing and must not crash.
  a->SetFloat("Forward", 1);
  a->SetTrigger("Die");
  tw.step(30, kFrame);
  EXPECT_FALSE(a->has_controller());
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "");
  EXPECT_EQ(tw.find("A")->transform().position(), Vec3(0)) << "an inert animator moves nothing";

  // Counts how often the word occurs, stepping past each match so that it is counted once. This
  // equals the number of lines as long as a message names its file a single time.
  auto lines_with = [&](std::string_view word) {
    int n = 0;
    std::string_view text = tw.log().text();
    for (size_t at = 0; (at = text.find(word, at)) != std::string_view::npos; at += word.size()) ++n;
    return n;
  };
  // A and B both name this file, so a single message shows that a bad controller is reported per
  // file and not per object.
  EXPECT_EQ(lines_with("broken.json"), 1) << tw.log().text();
  EXPECT_NE(tw.log().text().find("lenght"), std::string::npos) << "the message names the item";
  EXPECT_EQ(lines_with("missing.json"), 1) << tw.log().text();
  // One line for each of the two files and nothing more, so neither the calls on A nor the 30
  // frames logged anything.
  EXPECT_EQ(std::count(tw.log().text().begin(), tw.log().text().end(), '\n'), 2) << tw.log().text();
}

}  // namespace
}  // namespace sky
