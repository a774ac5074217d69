// The enemy brain in a real world: Bullet bodies, a Detour navmesh, the
// character animator, the enemy and player templates.
#include <gtest/gtest.h>

#include "combat_world.h"
#include "platform/physics/rigidbody.h"
#include "player/third_person_character_two.h"

namespace sky::test {
namespace {

// Short access to one enemy's parts. Each call looks the component up again and dereferences it
// unchecked, so an accessor may be used only while its component exists. The object is held by
// reference and must outlive this struct.
struct Enemy {
  GameObject& object;
  Vec3 position() const { return object.transform().position(); }
  AICharacterControlTypeTwo& brain() const { return *object.get_component<AICharacterControlTypeTwo>(); }
  PlayerFightingMech& fighter() const { return *object.get_component<PlayerFightingMech>(); }
  NavMeshAgent& agent() const { return *object.get_component<NavMeshAgent>(); }
  bool engaged() const { return object.get_component<Animator>()->GetBool("Engaged"); }
};

TEST(Pursuit, EnemyOutOfRangeStandsAndNeverAttacks) {
  TestWorld tw;
  start_arena(tw);
  GameObject& player = spawn(tw, "player", Vec3(0, 0, 8));
  Enemy enemy{spawn_enemy(tw, Vec3(0, 0, -8), &player.transform())};  // 16 m apart, Range 15
  int attacks = 0;
  for (int i = 0; i < 180; ++i) {
    tw.step(1, kFrame);
    // hit is -1 while no attack is running and an index from 0 up during one, so this counts
    // frames spent attacking.
    attacks += enemy.fighter().hit >= 0;
  }
  EXPECT_FALSE(enemy.brain().is_seen());
  EXPECT_LT(flat_distance(enemy.position(), Vec3(0, 0, -8)), 0.05f);
  EXPECT_FALSE(enemy.engaged());
  EXPECT_EQ(attacks, 0);
  EXPECT_EQ(player.get_component<HealthManager>()->health, 250);
}

TEST(Pursuit, EnemyInRangeWalksRoundTheWallAndEngagesAtTheStoppingDistance) {
  TestWorld tw;
  // A wall across the straight line; the way round is past its end at x = 5.
  start_arena(tw, R"(, {"id": "wall", "name": "Wall", "position": [-3, 1, 0],
     "components": [{"type": "BoxCollider", "size": [16, 2, 0.5]}]})");
  GameObject& player = spawn(tw, "player", Vec3(0, 0, 6));
  Enemy enemy{spawn_enemy(tw, Vec3(0, 0, -6), &player.transform())};
  // The wall is 16 wide and centred on x = -3, so it reaches from -11 to 5. An x above 5 therefore
  // proves the enemy passed the near end and did not go through.
  float widest = 0;
  int engaged_at = -1;
  // The frame limit turns an enemy that never arrives into a failed assertion below, not an
  // endless loop. The loop stops at the first engaged frame, so the distances checked next are
  // those at which it engaged.
  for (int i = 0; i < 60 * 15 && engaged_at < 0; ++i) {
    tw.step(1, kFrame);
    widest = std::max(widest, enemy.position().x);
    if (enemy.engaged()) engaged_at = i;
  }
  ASSERT_GE(engaged_at, 0) << "never engaged; at " << enemy.position().x << ", " << enemy.position().z;
  EXPECT_GT(widest, 5.0f) << "went round the wall's end";
  EXPECT_LE(enemy.agent().remainingDistance(), enemy.agent().stoppingDistance);
  EXPECT_LT(flat_distance(enemy.position(), player.transform().position()), 1.5f);
  // Engaged: it faces the player and its attacks land.
  auto* health = player.get_component<HealthManager>();
  // Ends at the first strike that lands. 250 is the player's untouched health.
  for (int i = 0; i < 60 * 4 && health->health == 250; ++i) tw.step(1, kFrame);
  EXPECT_LT(health->health, 250);
  const Vec3 to_player = glm::normalize(player.transform().position() - enemy.position());
  EXPECT_GT(glm::dot(enemy.object.transform().forward(), to_player), 0.9f);
}

TEST(Pursuit, LeavingRangeStopsThePursuitUnlessFollowOnceSeen) {
  for (bool follow : {false, true}) {
    SCOPED_TRACE(follow ? "FollowOnceSeen" : "plain");
    TestWorld tw;
    start_arena(tw);
    GameObject& player = spawn(tw, "player", Vec3(0, 0, 4));
    Enemy enemy{spawn_enemy(tw, Vec3(0, 0, -4), &player.transform())};
    enemy.brain().FollowOnceSeen = follow;
    enemy.brain().Range = 10;
    // The two start 8 m apart with Range 10, so the enemy has seen the player before the jump.
    // Without that, the FollowOnceSeen case would have nothing to remember.
    tw.step(30, kFrame);
    ASSERT_TRUE(enemy.brain().is_seen());
    // The player jumps away to 17 m off, out of Range.
    player.transform().set_position(Vec3(0, 0, 17));
    // These frames let a walking enemy react and slow down. Only the next 60 are measured, so the
    // run-out after losing sight is not taken for pursuit.
    tw.step(60, kFrame);
    const Vec3 before = enemy.position();
    tw.step(60, kFrame);
    const float walked = flat_distance(enemy.position(), before);
    EXPECT_EQ(enemy.brain().is_seen(), follow);
    if (follow) {
      EXPECT_GT(walked, 1.5f);
    } else {
      EXPECT_LT(walked, 0.3f);
      EXPECT_FALSE(enemy.engaged());
    }
  }
}

TEST(Pursuit, HeightDifferenceCountsInTheRangeTest) {
  // The target 10 m ahead and 8 m up: 12.81 m away, though only 10 m on the map.
  struct Case {
    float range;
    bool seen;
  } const cases[] = {{12.7f, false}, {12.9f, true}};
  // The two ranges lie just either side of sqrt(10² + 8²) = 12.81. A test of map distance alone
  // would see the target in both cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    TestWorld tw;
    start_arena(tw, R"(, {"id": "perch", "name": "Perch", "position": [0, 8, 10]})");
    Enemy enemy{spawn_enemy(tw, Vec3(0, 0, 0), &tw.find("Perch")->transform())};
    enemy.brain().Range = c.range;
    tw.step(5, kFrame);
    EXPECT_EQ(enemy.brain().is_seen(), c.seen);
  }
}

TEST(Pursuit, StartFollowLastsOneFrameOutOfRangeAndATargetlessEnemyStands) {
  TestWorld tw;
  start_arena(tw);
  GameObject& player = spawn(tw, "player", Vec3(0, 0, 15));
  Enemy enemy{spawn_enemy(tw, Vec3(0, 0, -15), &player.transform())};
  // The target is 30 m off, so with this flag off the next range test clears what StartFollow()
  // sets.
  enemy.brain().FollowOnceSeen = false;
  tw.step(2, kFrame);
  enemy.brain().StartFollow();
  EXPECT_TRUE(enemy.brain().is_seen());
  tw.step(1, kFrame);
  EXPECT_FALSE(enemy.brain().is_seen());

  enemy.brain().FollowOnceSeen = true;
  enemy.brain().StartFollow();
  // With the flag on, the enemy would go on following from any distance, so it is the lack of a
  // target that keeps it standing here.
  enemy.brain().SetTarget(nullptr);
  tw.step(60, kFrame);
  EXPECT_LT(flat_distance(enemy.position(), Vec3(0, 0, -15)), 0.05f);
  EXPECT_EQ(enemy.fighter().hit, -1);
}

TEST(Pursuit, AnEnemyWithoutAFighterStillPursuesAndEngages) {
  TestWorld tw;
  start_arena(tw);
  GameObject& player = spawn(tw, "player", Vec3(0, 0, 5));
  GameObject& e = spawn(tw, "enemy", Vec3(0, 0, -5));
  // fighter() on the Enemy below must not be called after this, as it would dereference null. The
  // test reads engaged() only.
  tw.world().destroy(*e.get_component<PlayerFightingMech>());
  e.get_component<AICharacterControlTypeTwo>()->SetTarget(&player.transform());
  Enemy enemy{e};
  bool engaged = false;
  for (int i = 0; i < 60 * 8 && !engaged; ++i) {
    tw.step(1, kFrame);
    engaged = enemy.engaged();
  }
  EXPECT_TRUE(engaged);
  // The player steps back out of reach: "Engaged" goes off while it walks.
  player.transform().set_position(Vec3(0, 0, 12));
  // Ten frames are too few to cover the new gap, so the flag is read while the enemy is still on
  // its way.
  tw.step(10, kFrame);
  EXPECT_FALSE(enemy.engaged());
  // Engaging alone does no harm: the damage comes from the fighter, which this enemy lacks.
  EXPECT_EQ(player.get_component<HealthManager>()->health, 250);
}

}  // namespace
}  // namespace sky::test
