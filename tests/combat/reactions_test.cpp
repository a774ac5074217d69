// Reactions and deaths with the game's templates, the mission controller and
// the objectives in a real world.
#include <gtest/gtest.h>

#include "combat_world.h"
#include "platform/audio/audio_source.h"
#include "platform/kit/third_person_user_control.h"
#include "platform/physics/rigidbody.h"
#include "player/third_person_character.h"
#include "player/third_person_character_two.h"

namespace sky::test {
namespace {

// Name of the state playing on one animator layer. Death plays on layer 0, while the reactions in
// the table test are read from layer 2.
std::string state(GameObject& g, int layer = 1) {
  return g.get_component<Animator>()->GetCurrentAnimatorStateInfo(layer).name;
}

TEST(Reactions, TableRowsFirstMatchThenDefaultAndTheEndPastNinetyFivePercent) {
  TestWorld tw;
  start_arena(tw);
  GameObject& e = spawn(tw, "enemy", Vec3(0, 0, 0));
  auto& rc = *e.get_component<ReactionController>();
  // Two rows for None: the first one answers.
  rc.AllReactions.push_back({"first none", HitType::None, "HitKnock", 0.1f, "", AudioClipRef{{"ugh"}}});
  rc.AllReactions.push_back({"second none", HitType::None, "HitHead", 0.1f, "", {}});
  // The rows above were added at the end, so index 5 still counts within the template's own rows.
  rc.AllReactions.erase(rc.AllReactions.begin() + 5);  // no row for ElectricShock any more
  // The last case has no row left and falls back to the default, HitBody. The None rows do not
  // serve as that fallback, although they are in the table.
  struct Case {
    HitType hit;
    const char* state;
  } const cases[] = {{HitType::RightJab, "HitHead"},
                     {HitType::RightKick, "HitBody"},
                     {HitType::None, "HitKnock"},
                     {HitType::ElectricShock, "HitBody"}};  // Default
  tw.step(1, kFrame);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    rc.React(c.hit);
    EXPECT_TRUE(rc.Reacting);
    tw.step(1, kFrame);
    EXPECT_TRUE(rc.Reacting) << "still fading in";
    int frames = 0;
    // The limit makes a reaction that never ends fail the check below and not hang the run.
    while (rc.Reacting && frames < 200) {
      tw.step(1, kFrame);
      ++frames;
    }
    EXPECT_FALSE(rc.Reacting);
    const auto s = e.get_component<Animator>()->GetCurrentAnimatorStateInfo(2);
    EXPECT_EQ(s.name, c.state);
    EXPECT_GT(s.normalizedTime, 0.95f);
    // Gives the animator time to leave this reaction, so the next case does not start on top of
    // it.
    tw.step(30, kFrame);
  }
  // Only the first None row names this clip, and None is played once. A count of 1 shows that the
  // second row stayed silent and that the other cases did not use the first.
  EXPECT_EQ(tw.world().system<AudioSystem>().count("ugh"), 1);
}

TEST(Reactions, EnemyDeathByBlowsStripsItAtEndOfFrameCountsTheKillAndGoesFiveSecondsLater) {
  TestWorld tw;
  start_arena(tw);
  GameObject& player = spawn(tw, "player", Vec3(0, 0, 3));
  GameObject& e = spawn_enemy(tw, Vec3(0, 0, -3), &player.transform());  // not a target of the objective
  Ref<GameObject> body(&e);
  tw.step(20, kFrame);
  auto& health = *e.get_component<HealthManager>();
  auto* objectives = ObjectivesHandler::instance.get();
  ASSERT_EQ(objectives->enemies_left(), 2);
  while (health.health > 10) health.OnHit();
  // The loop stops with 10 left, so this single blow brings health to 0 and the checks below see
  // the state straight after death.
  health.OnHit();  // the last blow: death, "OnDeath" to the object
  EXPECT_EQ(objectives->enemies_left(), 1);
  // Read before the next step, since the animator uses up a trigger when it takes the transition.
  EXPECT_TRUE(e.get_component<Animator>()->runtime().get_trigger("Die"));
  // Still there until the end of the frame.
  EXPECT_NE(e.get_component<AICharacterControlTypeTwo>(), nullptr);
  // Removed components stay valid until the frame ends, so code still running in the frame of the
  // death can use them. Only after this step do the lookups return null.
  tw.step(1, kFrame);
  EXPECT_EQ(e.get_component<PlayerFightingMech>(), nullptr);
  EXPECT_EQ(e.get_component<AICharacterControlTypeTwo>(), nullptr);
  EXPECT_EQ(e.get_component<NavMeshAgent>(), nullptr);
  EXPECT_NE(e.get_component<ThirdPersonCharacterTwo>(), nullptr) << "its root motion has to stop the body";
  EXPECT_EQ(e.get_component<ReactionController>(), nullptr);
  EXPECT_NE(e.get_component<HealthManager>(), nullptr);
  tw.step(12, kFrame);
  EXPECT_EQ(state(e, 0), "Die");
  // More blows on the body change no count.
  health.OnHit();
  // The extra blow runs the health manager's death steps again, but the kill is counted once per
  // enemy.
  EXPECT_EQ(objectives->enemies_left(), 1);
  tw.step_seconds(4.6, kFrame);
  EXPECT_TRUE(body);
  // Only 4.9 s have passed since the extra blow, yet the body goes: the five seconds run from the
  // first death and a later blow does not extend them.
  tw.step_seconds(0.3, kFrame);
  EXPECT_FALSE(body);
  EXPECT_EQ(tw.world().clock().time_scale(), 1) << "an enemy's death is no failure";
}

TEST(Reactions, KilledPursuerComesToRestWhereItFell) {
  TestWorld tw;
  start_arena(tw);
  GameObject& player = spawn(tw, "player", Vec3(0, 0, 7));
  GameObject& e = spawn_enemy(tw, Vec3(0, 0, -7), &player.transform());  // in sight, out of reach
  // Let it get to full walking speed on its way over.
  tw.step_seconds(1.5, kFrame);
  // Only the level part of the velocity counts, so falling or settling on the floor is not
  // mistaken for walking.
  const Vec3 v = e.get_component<Rigidbody>()->velocity();
  ASSERT_GT(glm::length(Vec2(v.x, v.z)), 2.0f) << "the pursuer should be walking when it dies";
  auto& health = *e.get_component<HealthManager>();
  while (!health.Dead) health.OnHit();
  // Taken before any further step, so all sliding after the death is measured.
  const Vec3 fell = e.transform().position();
  tw.step_seconds(3, kFrame);
  EXPECT_LT(flat_distance(e.transform().position(), fell), 0.5f) << "the body slid after death";
  const Vec3 rest = e.get_component<Rigidbody>()->velocity();
  EXPECT_LT(glm::length(Vec2(rest.x, rest.z)), 0.05f);
}

TEST(Reactions, AFallenEnemyLosesItsBarAndIsWalkedThroughNotShoved) {
  TestWorld tw;
  start_arena(tw);
  GameObject& player = spawn(tw, "player", Vec3(0, 0, -3));
  GameObject& e = spawn_enemy(tw, Vec3(0, 0, 0), nullptr);
  tw.step(20, kFrame);
  GameObject* bar = tw.find("Enemy/HealthBar");
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->active_in_hierarchy());
  auto& health = *e.get_component<HealthManager>();
  while (!health.Dead) health.OnHit();
  // Checked without a step in between: the bar must be hidden by the death itself, not by a later
  // update.
  EXPECT_FALSE(bar->active_in_hierarchy()) << "an empty bar does not hang over the body";
  tw.step_seconds(1, kFrame);
  const Vec3 fell = e.transform().position();

  // The hero runs straight at the body and on past it.
  tw.set_axis("VerticalJoystick", 1);
  tw.step_seconds(3, kFrame);
  EXPECT_LT(flat_distance(e.transform().position(), fell), 0.3f) << "the body was shoved along";
  // The hero starts at z = -3 and the body lies near 0, so a z above 1 means he passed it.
  // Together with the check above, this rules out both blocking and pushing.
  EXPECT_GT(player.transform().position().z, 1.0f) << "the hero went through where it lies";
  // Guards against a body that lets the hero through because it lost all collision, in which case
  // it would sink through the floor.
  EXPECT_GT(e.transform().position().y, -0.2f) << "it still lies on the floor";
}

TEST(Reactions, DeathReportsByWhatTheCharacterCarries) {
  struct Case {
    const char* name;
    bool brain, input;
    int kills;
    bool failed;
  } const cases[] = {
      {"enemy", true, false, 1, false},
      {"player", false, true, 0, true},
      {"both", true, true, 1, true},
      {"neither", false, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    start_arena(tw);
    GameObject& g = spawn(tw, "enemy", Vec3(0, 0, 0));
    // All four cases start from the enemy template, which carries a brain; taking that away and
    // adding an input gives the other combinations.
    if (!c.brain) tw.world().destroy(*g.get_component<AICharacterControlTypeTwo>());
    if (c.input) g.add_component<ThirdPersonUserControl>();
    tw.step(1, kFrame);
    auto* objectives = ObjectivesHandler::instance.get();
    // Called directly, without any loss of health, so the kill and the failure below come from the
    // reaction side alone.
    g.get_component<ReactionController>()->OnDeath();
    g.get_component<ReactionController>()->OnDeath();  // once only
    // The arena starts with 2 enemies to kill, so the difference is the number reported. The
    // second OnDeath() must not add to it.
    EXPECT_EQ(2 - objectives->enemies_left(), c.kills);
    tw.step(1, kFrame);
    EXPECT_EQ(g.get_component<ThirdPersonUserControl>(), nullptr);
    // One frame and 1.9 s stay short of the two-second delay before the fail panel; the 0.2 s
    // after that go past it.
    tw.step_seconds(1.9, kFrame);
    EXPECT_FALSE(tw.find("FailPanel")->active_self());
    tw.step_seconds(0.2, kFrame);
    EXPECT_EQ(tw.find("FailPanel")->active_self(), c.failed);
    EXPECT_EQ(tw.world().clock().time_scale(), c.failed ? 0 : 1);
  }
}

TEST(Reactions, PlayerBeatenByPacketsStopsTheClock) {
  TestWorld tw;
  start_arena(tw);
  GameObject& player = spawn(tw, "player", Vec3(0, 0, 2));
  auto& health = *player.get_component<HealthManager>();
  spawn_enemy(tw, Vec3(0, 0, -2), &player.transform());
  tw.step(1, kFrame);
  // Set after the first frame, when start has already filled the health in. The low value keeps
  // the fight short.
  health.health = 25;  // three blows of the enemy's capsules at most
  float last = health.health;
  int drops = 0;
  // The stopped clock ends the loop, so a death that failed to stop it would run to the frame
  // limit and fail the clock check below.
  for (int i = 0; i < 60 * 20 && tw.world().clock().time_scale() > 0; ++i) {
    tw.step(1, kFrame);
    if (health.health < last) {
      ++drops;
      EXPECT_TRUE(player.get_component<ReactionController>()->Reacting) << "each strike plays a reaction";
    }
    last = health.health;
  }
  EXPECT_TRUE(health.Dead);
  EXPECT_LE(health.health, 0);
  // More than one strike is needed, so the fight passed through a survived hit before the fatal
  // one.
  EXPECT_GE(drops, 2);
  EXPECT_EQ(tw.world().clock().time_scale(), 0);
  // The clock stays stopped: nothing moves on.
  const Vec3 at = player.transform().position();
  tw.step(60, kFrame);
  EXPECT_EQ(player.transform().position(), at);
  EXPECT_EQ(health.health, last);
}

}  // namespace
}  // namespace sky::test
