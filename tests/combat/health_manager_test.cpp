/*
 * Plays blows, damage packets, death and revival against a HealthManager in small worlds built
 * from scene text, then reads the outcome from the bar, the clock, the fail panel and a counter of
 * death messages. Except for the floating bar test, the character comes from one helper that runs
 * a frame first, so start is over before damage is dealt. A plain OnHit() takes 10 and at zero
 * sends "OnDeath"; a packet takes its own amount and at zero stops the clock instead. Loops build
 * a new world per case, so a stopped clock or lost health cannot leak into the next.
 */
#include "combat/health_manager.h"

#include <gtest/gtest.h>

#include "combat/character_health_bar_ui.h"
#include "platform/engine/reflection.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

constexpr float kFrame = 1.0f / 60;

/// Counts the "OnDeath" messages its object receives.
class DeathListener : public Behaviour {
public:
  void OnDeath() { ++deaths; }
  int deaths = 0;
};

void register_listener() {
  register_component<DeathListener>("DeathListener").op("OnDeath", &DeathListener::OnDeath);
}

/// One character with `fields` on its HealthManager, a bar at 0.8 in the
/// scene, an optional fail panel; started (one frame).
HealthManager* character(TestWorld& tw, const std::string& fields) {
  // Has to come before the load, because the scene text names DeathListener as a component type.
  // It runs again for each world a test builds.
  register_listener();
  tw.load_scene_text(R"({"objects": [
    {"id": "c", "name": "Character", "components": [
      {"type": "HealthManager", "HealthBar": "#bar/Image", )" + fields + R"(},
      {"type": "DeathListener"}]},
    {"id": "bar", "name": "Bar", "components": [{"type": "Image", "fillAmount": 0.8}]},
    {"id": "fail", "name": "FailPanel", "active": false}
  ]})");
  // The frame lets start run, which fixes the full health that packets and revival use later.
  // Changes a test makes to Health after this point do not alter it.
  tw.step(1, kFrame);
  return tw.component<HealthManager>("Character");
}

float bar(TestWorld& tw) { return tw.component<Image>("Bar")->fillAmount(); }
float clock(TestWorld& tw) { return tw.world().clock().time_scale(); }
bool panel_open(TestWorld& tw) { return tw.find("FailPanel")->active_self(); }
int deaths(TestWorld& tw) { return tw.component<DeathListener>("Character")->deaths; }

TEST(HealthBlows, ThreeBlowsKillThirtyHealthAndTheBodyGoesFiveSecondsLater) {
  TestWorld tw;
  HealthManager* h = character(tw, R"("Health": 30, "FailPanel": "#fail")");
  Ref<GameObject> body(&h->game_object());
  // Each blow takes 10 of 30, so the bar shows 20/30, 10/30 and 0. Dead is still false before the
  // third blow, when 10 is left.
  for (float fill : {2.0f / 3, 1.0f / 3, 0.0f}) {
    EXPECT_FALSE(h->Dead);
    h->OnHit();
    EXPECT_NEAR(bar(tw), fill, 1e-6);
  }
  EXPECT_TRUE(h->CallDead());
  EXPECT_EQ(deaths(tw), 1);
  EXPECT_EQ(clock(tw), 1) << "a blow does not stop the game";
  EXPECT_FALSE(panel_open(tw)) << "nor open the fail panel";

  h->OnHit();  // no Dead test first: the death steps run again
  // Four blows of 10 from 30: health is not clamped at zero, only the bar is.
  EXPECT_EQ(h->health, -10);
  EXPECT_EQ(deaths(tw), 2);

  // 4.9 s and then 5.1 s in total bracket the five-second removal. The Ref turns false once the
  // object is gone, so it can be tested where a plain pointer would dangle.
  tw.step_seconds(4.9, kFrame);
  EXPECT_TRUE(body);
  tw.step_seconds(0.2, kFrame);
  EXPECT_FALSE(body);
}

TEST(HealthDamage, BlowsMeasureTheBarAgainstHealthAndPacketsAgainstTheHealthAtStart) {
  // Full health 100 at start, the setting raised to 200 afterwards; 20 points lost either way.
  for (bool packet : {false, true}) {
    SCOPED_TRACE(packet ? "packet" : "blows");
    TestWorld tw;
    HealthManager* h = character(tw, R"("Health": 100)");
    // Raising the setting separates the two scales: with 80 left, blows give 80/200 = 0.4 and a
    // packet gives 80/100 = 0.8.
    h->Health = 200;
    if (packet) {
      h->OnHit(HitPacket(20));
    } else {
      h->OnHit();
      h->OnHit();
    }
    EXPECT_EQ(h->health, 80);
    EXPECT_NEAR(bar(tw), packet ? 0.8f : 0.4f, 1e-6);
  }
}

TEST(HealthDamage, ApplyDamageTruncatesTowardZero) {
  // The fraction of the damage is dropped, not rounded: 7.9 takes 7, and 0.99 takes nothing. The
  // negative case tells truncation from flooring: -2.5 becomes -2 and leaves 102, where flooring
  // would leave 103. It also shows that health may rise above its starting value.
  const std::pair<float, float> cases[] = {{7.9f, 93}, {0.99f, 100}, {10, 90}, {-2.5f, 102}};
  for (auto [damage, left] : cases) {
    SCOPED_TRACE(damage);
    TestWorld tw;
    HealthManager* h = character(tw, R"("Health": 100)");
    h->ApplyDamage(damage);
    EXPECT_EQ(h->health, left);
  }
}

TEST(HealthDamage, DeathByPacketStopsTheClockWithOrWithoutAFailPanel) {
  for (bool with_panel : {false, true}) {
    SCOPED_TRACE(with_panel ? "fail panel set" : "no fail panel");
    TestWorld tw;
    HealthManager* h = character(tw, with_panel ? R"("Health": 50, "FailPanel": "#fail")" : R"("Health": 50)");
    Ref<GameObject> body(&h->game_object());
    h->OnHit(HitPacket(30));
    EXPECT_EQ(clock(tw), 1);
    // The first packet leaves 20 and the clock running; this one leaves -10, which is death.
    h->OnHit(HitPacket(30));
    EXPECT_TRUE(h->Dead);
    EXPECT_EQ(clock(tw), 0);
    EXPECT_EQ(panel_open(tw), with_panel);
    EXPECT_EQ(bar(tw), 0) << (with_panel ? "the panel empties the bar" : "-10 of 50 clamps to 0");
    EXPECT_EQ(deaths(tw), 0) << "no death message for a packet";

    // A packet of 0 at health <= 0 runs the death steps again.
    tw.world().clock().set_time_scale(1);
    h->OnHit(HitPacket(0));
    EXPECT_EQ(h->health, -10);
    EXPECT_EQ(clock(tw), 0);
    // With the clock at 0 no game time would pass, and the six seconds would prove nothing about
    // the body.
    tw.world().clock().set_time_scale(1);
    tw.step_seconds(6, kFrame);
    EXPECT_TRUE(body) << "the player's body is never removed";
  }
}

TEST(HealthRevive, RevivePlayerRestoresHealthBarPanelAndClock) {
  TestWorld tw;
  HealthManager* h = character(tw, R"("Health": 40, "FailPanel": "#fail")");
  h->ApplyDamage(45);
  ASSERT_TRUE(h->Dead);
  h->Revive();  // no ad service in this run: asks for nothing, grants nothing
  EXPECT_TRUE(h->Dead);
  EXPECT_FALSE(tw.log().contains("Revive1"));

  h->Health = 1000;  // a later change of the setting must not move the packet scale
  h->RevivePlayer();
  EXPECT_TRUE(tw.log().contains("Revive1"));
  EXPECT_FALSE(h->Dead);
  // Revival returns to the 40 held at start, not to the 1000 just written to Health.
  EXPECT_EQ(h->health, 40);
  EXPECT_EQ(clock(tw), 1);
  EXPECT_FALSE(panel_open(tw));
  EXPECT_NEAR(bar(tw), 0.8f, 1e-6) << "the bar's fill before the first frame";
  h->OnHit(HitPacket(10));
  // 30 left of the 40 at start. Had the scale followed the changed setting, the bar would show
  // 30/1000.
  EXPECT_NEAR(bar(tw), 30.0f / 40, 1e-6);
}

// ------------------------------------------------------------ floating bar

TEST(HealthFloatingBar, CopiedAboveTheCharacterDrivenByHitsAndFacingTheCamera) {
  TestWorld tw;
  tw.load_scene_text(R"({"objects": [
    {"id": "cam", "name": "Cam", "tag": "MainCamera", "position": [0, 5, -10], "components": [{"type": "Camera", "depth": 1}]},
    {"id": "cam2", "name": "Cam2", "tag": "MainCamera", "position": [20, 2, 3], "components": [{"type": "Camera"}]},
    {"id": "p", "name": "Player", "position": [3, 0, 4], "components": [
      {"type": "HealthManager", "HealthBarPrefab": "template:health_bar", "Health": 200}]}
  ]})");
  tw.step(2, kFrame);
  GameObject* bar = tw.find("Player/HealthBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->transform().local_position(), Vec3(0, 2, 0));
  auto* ui = bar->get_component<CharacterHealthBarUI>();
  auto* h = tw.component<HealthManager>("Player");
  ASSERT_NE(ui, nullptr);
  // The scene sets only a prefab and no HealthBar, so the manager must have linked itself to the
  // image inside the copy. Hits drive the bar through that link.
  EXPECT_EQ(h->HealthBar.get(), ui->Bar.get());
  EXPECT_EQ(ui->Bar.get(), tw.component<Image>("Player/HealthBar/Fill"));
  h->OnHit(HitPacket(50));
  EXPECT_NEAR(ui->Bar->fillAmount(), 0.75f, 1e-6);

  auto facing = [&](const std::string& camera) {
    // Both vectors have length 1, so the dot product is 1 only when the bar's forward axis points
    // straight at the camera.
    const Vec3 to_cam = glm::normalize(tw.find(camera)->transform().position() - bar->transform().position());
    return glm::dot(bar->transform().forward(), to_cam);
  };
  EXPECT_NEAR(facing("Cam"), 1, 1e-4);
  tw.find("Cam")->transform().set_position(Vec3(-8, 1, 4));
  tw.step(1, kFrame);
  EXPECT_NEAR(facing("Cam"), 1, 1e-4) << "turned again every frame";
  // The bar moves along as a child of the player, which changes its direction to the camera
  // although the camera stands still.
  tw.find("Player")->transform().translate(Vec3(0, 0, 6));
  tw.step(1, kFrame);
  EXPECT_NEAR(facing("Cam"), 1, 1e-4);

  // A character lying on a wall (crawling) keeps its bar above it in the
  // world, not 2 m out from the wall in front of the camera.
  tw.find("Player")->transform().set_euler_angles({-90, 0, 0});
  tw.step(1, kFrame);
  // At -90 degrees about x the player's own up axis lies level, so a fixed local offset of (0, 2,
  // 0) would put the bar beside the body. The offset has to be held in world space.
  EXPECT_NEAR(glm::distance(bar->transform().position(), tw.find("Player")->transform().position() + Vec3(0, 2, 0)), 0,
              1e-4f);
  EXPECT_NEAR(facing("Cam"), 1, 1e-4);
  tw.find("Player")->transform().set_euler_angles({0, 0, 0});

  // The level switches cameras (intro to gameplay): the bar follows the new main camera.
  tw.find("Cam")->set_active(false);
  tw.step(1, kFrame);
  EXPECT_NEAR(facing("Cam2"), 1, 1e-4);
}

}  // namespace
}  // namespace sky::test
