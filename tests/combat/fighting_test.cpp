// The attack table in a real world: the character animator's attack states,
// Bullet trigger capsules and the health and reaction components they strike.
#include <gtest/gtest.h>

#include <algorithm>

#include <set>
#include <vector>

#include "combat/hit_cap.h"
#include "combat/reaction_controller.h"
#include "combat_world.h"
#include "platform/engine/reflection.h"
#include "platform/physics/capsule_collider.h"

namespace sky::test {
namespace {

/// Asks its fighter for attack `choice` every frame, as the enemy brain does,
/// and notes when attacks start and end.
class FightDriver : public Behaviour {
public:
  int choice = 0;
  bool attack = true;
  std::vector<double> starts, ends;  ///< game time of each start / end

  void Update() override {
    auto* f = get_component<PlayerFightingMech>();
    const int was = f->hit;
    f->GenerateHit(std::vector<int>{choice});
    f->Fight(attack);
    if (was < 0 && f->hit >= 0) starts.push_back(time().time());
    if (was >= 0 && f->hit < 0) ends.push_back(time().time());
  }
};

/// Calls GetInputHit every frame and keeps what it chose.
class InputProbe : public Behaviour {
public:
  bool matched = false;
  int chosen = -1;
  void Update() override {
    auto* f = get_component<PlayerFightingMech>();
    matched = f->GetInputHit();
    chosen = f->next_hit();
  }
};

void register_drivers() {
  static bool done = [] {
    register_component<FightDriver>("FightDriver");
    register_component<InputProbe>("InputProbe");
    return true;
  }();
  (void)done;
}

/// A fighter at the origin facing +z with the five-row table of the game's
/// templates (one capsule per row here, so each row's arming shows), plus `extra`.
std::string fighter_scene(const std::string& fighter_fields, const std::string& extra = "",
                          const std::string& driver = R"({"type": "FightDriver"})") {
  std::string caps, rows;
  const char* hits[] = {"RightJab", "LeftJab", "RightKick", "FireBall", "ElectricShock"};
  const char* states[] = {"Punch1", "Punch2", "Kick", "EnergyBall", "ElectricShock"};
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i);
    caps += R"(, {"id": "cap)" + n + R"(", "name": "Cap)" + n + R"(", "parent": "#fighter", "position": [0, 1.2, 0.9],
       "components": [{"type": "CapsuleCollider", "enabled": false, "isTrigger": true, "radius": 0.15,
                       "height": 0.6, "direction": 2}, {"type": "HitCap", "HitPacket": {"Damage": )" +
            std::to_string(10 + i) + "}}]}";
    rows += std::string(i ? ", " : "") + R"({"Hit": ")" + hits[i] + R"(", "HitState": ")" + states[i] +
            R"(", "TransDuration": 0.1, "AssociatedCollider": "#cap)" + n + R"(/CapsuleCollider"})";
  }
  return arena(R"(, {"id": "fighter", "name": "Fighter", "components": [
      {"type": "Animator", "controller": "animator:character"},
      {"type": "PlayerFightingMech", "HitNumber": "HitNumber", "FightingLayer": 1, "HitDelay": 1,
       "EnergyBall": "template:energy_ball", "ElectricShock": "#shock", "HitValues": [)" + rows + "]" +
               fighter_fields + "}, " + driver + "]}" + caps +
               R"(, {"id": "shock", "name": "Shock", "parent": "#fighter", "active": false})" + extra);
}

struct Fighter {
  TestWorld& tw;
  GameObject& object() { return *tw.find("Fighter"); }
  PlayerFightingMech& mech() { return *object().get_component<PlayerFightingMech>(); }
  FightDriver& driver() { return *object().get_component<FightDriver>(); }
  Animator& animator() { return *object().get_component<Animator>(); }
  CapsuleCollider& cap(int i) { return *tw.component<CapsuleCollider>("Fighter/Cap" + std::to_string(i)); }
};

Fighter load(TestWorld& tw, const std::string& scene) {
  register_drivers();
  EXPECT_TRUE(tw.load_scene_text(scene, "Arena"));
  return Fighter{tw};
}

TEST(Fighting, NextAttackStartsWhenBothTheSwingAndTheCooldownAreOver) {
  // Punch1 is 0.6 s long and its clock runs from the start of the 0.1 s fade:
  // the swing ends past 0.74 of it, about 0.45 s after the start.
  struct Case {
    float delay;
    double first_gap_min, first_gap_max;
  } const cases[] = {{0.2f, 0.44, 0.5}, {1.5f, 1.5, 1.5 + 1.5 * kFrame}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    TestWorld tw;
    Fighter f = load(tw, fighter_scene(R"(, "HitDelay": )" + std::to_string(c.delay)));
    tw.step_seconds(4, kFrame);
    const auto& d = f.driver();
    ASSERT_GE(d.starts.size(), 2u);
    ASSERT_GE(d.ends.size(), 1u);
    const double gap = d.starts[1] - d.starts[0];
    EXPECT_GE(gap, c.first_gap_min);
    EXPECT_LE(gap, c.first_gap_max);
    if (c.delay < 0.5f) {
      // The next swing starts on the very next call after the end.
      EXPECT_NEAR(d.starts[1] - d.ends[0], kFrame, 1e-4);
    }
    EXPECT_EQ(f.animator().GetInteger("HitNumber"), -1);
  }
}

TEST(Fighting, AReactionMidSwingLeavesTheAttackToEndAndTheNextToStart) {
  // Reactions play on their own layer: a blow taken during a swing must not
  // replace the attack's state, or the attack would stay live (and block) for good.
  TestWorld tw;
  Fighter f = load(tw, fighter_scene(R"(, "HitDelay": 0.2)", "",
                                     R"({"type": "FightDriver"}, {"type": "ReactionController", "ReactionLayer": 2,
                                         "Default": {"State": "HitBody", "TransDuration": 0.1}})"));
  while (f.driver().starts.empty()) tw.step(1, kFrame);
  tw.step(3, kFrame);
  f.object().get_component<ReactionController>()->React();
  tw.step_seconds(2, kFrame);
  EXPECT_GE(f.driver().ends.size(), 1u) << "the struck swing still ends";
  EXPECT_GE(f.driver().starts.size(), 2u) << "and the next attack starts";
}

TEST(Fighting, AnAttackWhoseStateNeverPlaysBlocksForever) {
  TestWorld tw;
  Fighter f = load(tw, fighter_scene(""));
  f.mech().HitValues[0].HitState = "NoSuchState";
  tw.step_seconds(5, kFrame);
  EXPECT_EQ(f.driver().starts.size(), 1u);
  EXPECT_TRUE(f.driver().ends.empty());
  EXPECT_EQ(f.mech().hit, 0);
  EXPECT_TRUE(f.mech().can_hit()) << "the cooldown ended, yet nothing starts";
  EXPECT_TRUE(f.cap(0).enabled()) << "still armed";
}

TEST(Fighting, ArmsOnlyTheLiveAttacksCapsuleForTheSwing) {
  TestWorld tw;
  Fighter f = load(tw, fighter_scene(""));
  f.driver().choice = 2;
  tw.step(1, kFrame);
  ASSERT_EQ(f.mech().hit, 2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.cap(i).enabled(), i == 2) << i;
  EXPECT_EQ(tw.component<HitCap>("Fighter/Cap2")->Reaction, HitType::RightKick);
  f.driver().attack = false;
  while (f.mech().hit >= 0) tw.step(1, kFrame);
  EXPECT_FALSE(f.cap(2).enabled());
}

TEST(Fighting, EnergyBallOncePerSwingJustPastItsMark) {
  TestWorld tw;
  // A cooldown past the state's return to "None": a fade into the state that
  // is still current would report the old, finished swing.
  Fighter f = load(tw, fighter_scene(R"(, "HitDelay": 1.5)"));
  f.driver().choice = 3;
  // Balls fly off and end on their own: each is noted in the frame it first appears.
  std::vector<Ref<GameObject>> seen;
  std::vector<float> made_at;
  std::vector<Vec3> made_where;
  auto note_new_balls = [&] {
    for (GameObject* g : tw.world().all_objects()) {
      if (g->name() != "EnergyBall" || std::find(seen.begin(), seen.end(), Ref<GameObject>(g)) != seen.end()) continue;
      seen.emplace_back(g);
      made_at.push_back(f.animator().GetCurrentAnimatorStateInfo(1).normalizedTime);
      made_where.push_back(g->transform().position());
    }
  };
  for (int i = 0; i < 60 * 3 && f.driver().ends.size() < 2; ++i) {
    tw.step(1, kFrame);
    note_new_balls();
    if (f.driver().starts.size() == 2) f.driver().attack = false;
  }
  ASSERT_EQ(f.driver().ends.size(), 2u);
  ASSERT_EQ(made_at.size(), 2u);
  const float per_frame = kFrame / 1.0f;  // the EnergyBall state is 1 s long
  for (float after_frame : made_at) {
    // The animator advanced once more after the call that made the ball.
    const float t = after_frame - per_frame;
    EXPECT_GT(t, 0.62f);
    EXPECT_LE(t, 0.62f + per_frame + 1e-4f);
  }
  for (const Vec3& at : made_where) EXPECT_NEAR(glm::distance(at, Vec3(0, 1.2f, 0.9f)), 0, 1e-4) << "made at the hand";
  tw.step(60 * 3, kFrame);
  for (auto& ball : seen) EXPECT_FALSE(ball) << "a ball ends within its lifetime";
}

TEST(Fighting, ElectricShockIsOnForExactlyTheSwing) {
  TestWorld tw;
  Fighter f = load(tw, fighter_scene(""));
  f.mech().HitValues[4].TransDuration = 0;  // straight into the state, to see the 0.01 mark
  f.driver().choice = 4;
  GameObject& shock = *tw.find("Fighter/Shock");
  tw.step(1, kFrame);
  ASSERT_EQ(f.mech().hit, 4);
  EXPECT_FALSE(shock.active_self());
  const float seen_at = f.animator().GetCurrentAnimatorStateInfo(1).normalizedTime;  // one frame of 1.2 s
  EXPECT_GT(seen_at, 0.01f);
  tw.step(1, kFrame);
  EXPECT_TRUE(shock.active_self()) << "on at the first call past 0.01";
  f.driver().attack = false;
  while (f.mech().hit >= 0) {
    EXPECT_TRUE(shock.active_self());
    tw.step(1, kFrame);
  }
  EXPECT_FALSE(shock.active_self()) << "the end of the attack switches the shock off";
  EXPECT_GT(f.animator().GetCurrentAnimatorStateInfo(1).normalizedTime, 0.74f);
}

TEST(Fighting, ACapsuleStrikesOnlyTheFirstCharacterItTouchesPerArming) {
  // Two dummies both inside the capsule's reach the moment it is armed.
  auto dummy = [](const char* id, float x) {
    return std::string(R"(, {"id": ")") + id + R"(", "name": ")" + id + R"(", "position": [)" + std::to_string(x) +
           R"(, 0, 1.2], "components": [{"type": "Rigidbody", "isKinematic": true},
             {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
             {"type": "Animator", "controller": "animator:character"},
             {"type": "HealthManager", "Health": 100},
             {"type": "ReactionController", "ReactionLayer": 2,
              "Default": {"State": "HitBody", "TransDuration": 0.1},
              "AllReactions": [{"Type": "RightJab", "State": "HitHead", "TransDuration": 0.1}]}]})";
  };
  TestWorld tw;
  Fighter f = load(tw, fighter_scene(R"(, "HitDelay": 0.2)", dummy("DummyA", -0.3f) + dummy("DummyB", 0.3f)));
  auto health = [&](const char* id) { return tw.component<HealthManager>(id)->health; };
  while (f.driver().starts.size() < 1) tw.step(1, kFrame);
  tw.step(3, kFrame);
  const float lost = (100 - health("DummyA")) + (100 - health("DummyB"));
  EXPECT_EQ(lost, 10) << "one packet of attack 0, to one of the two";
  EXPECT_FALSE(f.cap(0).enabled());
  GameObject* struck = health("DummyA") < 100 ? tw.find("DummyA") : tw.find("DummyB");
  auto* reactions = struck->get_component<ReactionController>();
  EXPECT_TRUE(reactions->Reacting);
  tw.step(8, kFrame);
  EXPECT_TRUE(struck->get_component<Animator>()->GetCurrentAnimatorStateInfo(2).IsName("HitHead"))
      << "the row for the attack's RightJab";
  // The next attack arms it again.
  while (f.driver().starts.size() < 2) tw.step(1, kFrame);
  tw.step(3, kFrame);
  EXPECT_EQ((100 - health("DummyA")) + (100 - health("DummyB")), 20);
}

TEST(Fighting, GenerateHitDrawsUniformlyFromTheTableOrTheOverride) {
  struct Case {
    std::vector<int> overridden;
    std::vector<int> expected_share_x12;  // per row, out of 12
  } const cases[] = {{{}, {12 / 5, 12 / 5, 12 / 5, 12 / 5, 12 / 5}}, {{4, 4, 2}, {0, 0, 4, 0, 8}}};
  for (const Case& c : cases) {
    TestWorld tw;
    Fighter f = load(tw, fighter_scene("", "", R"({"type": "InputProbe"})"));
    tw.step(1, kFrame);
    int counts[5] = {};
    const int draws = 6000;
    for (int i = 0; i < draws; ++i) {
      if (c.overridden.empty()) {
        f.mech().GenerateHit();
      } else {
        f.mech().GenerateHit(c.overridden);
      }
      ++counts[f.mech().next_hit()];
    }
    for (int row = 0; row < 5; ++row) {
      const double want = c.overridden.empty() ? draws / 5.0 : draws * c.expected_share_x12[row] / 12.0;
      EXPECT_NEAR(counts[row], want, draws * 0.03) << "row " << row;
    }
  }
}

TEST(Fighting, ActionButtonsChooseTheAttackFirstMatchFirst) {
  struct Case {
    std::vector<const char*> pressed;
    bool matched;
    std::set<int> chosen;
  } const cases[] = {
      {{}, false, {-1}},
      {{"kick"}, true, {2}},
      {{"ElectricShock"}, true, {4}},
      {{"Punch"}, true, {0, 1}},
      {{"ElectricShock", "kick", "Punch", "Energyball"}, true, {3}},
      {{"ElectricShock", "kick", "Punch"}, true, {0, 1}},
      {{"ElectricShock", "kick"}, true, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pressed.size());
    TestWorld tw;
    load(tw, fighter_scene("", "", R"({"type": "InputProbe"})"));
    tw.step(1, kFrame);
    std::set<int> seen;
    for (int round = 0; round < (c.chosen.size() > 1 ? 40 : 1); ++round) {
      for (const char* b : c.pressed) tw.press(b);
      tw.step(1, kFrame);
      auto* probe = tw.component<InputProbe>("Fighter");
      EXPECT_EQ(probe->matched, c.matched);
      seen.insert(probe->chosen);
      tw.step(1, kFrame);  // buttons up again
    }
    EXPECT_EQ(seen, c.chosen);
  }
}

TEST(Fighting, AnEnemysCapsuleSwingsThroughOtherEnemiesAndStillStrikesThePlayer) {
  // The enemy's hit capsules sit on a layer that never meets the enemy
  // layer: a packet that reached another enemy could kill it, and a death
  // through packets stops the clock.
  struct Case {
    const char* victim;  // template standing in the right jab's reach
    float health;        // at the swing; the jab deals 10
    float lost;
  } const cases[] = {{"enemy", 10, 0}, {"player", 100, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.victim);
    TestWorld tw;
    start_arena(tw);
    GameObject& attacker = spawn(tw, "enemy", Vec3(0, 0, 0));
    GameObject& victim = spawn(tw, c.victim, Vec3(0.2f, 0, 1.0f));  // its body through the right hand's capsule
    auto& health = *victim.get_component<HealthManager>();
    tw.step(10, kFrame);
    health.health = c.health;  // after Start, which fills it up
    auto& mech = *attacker.get_component<PlayerFightingMech>();
    auto& cap = *attacker.get_component_in_children<HitCap>(true)->get_component<CapsuleCollider>();
    ASSERT_EQ(cap.game_object().name(), "RightHand");
    mech.GenerateHit(std::vector<int>{0});
    mech.Fight(true);
    ASSERT_EQ(mech.hit, 0);
    tw.step(5, kFrame);
    EXPECT_EQ(c.health - health.health, c.lost);
    EXPECT_EQ(cap.enabled(), c.lost == 0) << "a strike switches the capsule off";
    for (int i = 0; i < 120 && mech.hit >= 0; ++i) tw.step(1, kFrame);
    EXPECT_LT(mech.hit, 0) << "the swing ended";
    EXPECT_EQ(c.health - health.health, c.lost);
    EXPECT_FALSE(health.Dead);
    EXPECT_EQ(tw.world().clock().time_scale(), 1.0f) << "the game goes on";
  }
}

}  // namespace
}  // namespace sky::test
