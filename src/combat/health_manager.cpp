/*
 * Keeps a character's health and turns hits into bar changes and death. The two OnHit overloads
 * end differently: the plain one schedules the object's destruction and sends OnDeath, while the
 * packet one shows the fail panel and stops the world clock, which RevivePlayer reverses. Start
 * has to run before any packet arrives, because it captures the initial health that the packet
 * path divides by and a revive restores.
 */
#include "combat/health_manager.h"

#include "ads/google_ads.h"
#include "combat/character_health_bar_ui.h"
#include "platform/base/log.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"

namespace sky {

void HealthManager::Start() {
  // The copied bar replaces any HealthBar set in the scene, and this happens before the fill
  // amount is read below, so the remembered fill is the copy's.
  if (HealthBarPrefab) {
    if (GameObject* bar = world().instantiate(HealthBarPrefab, &transform())) {
      bar->transform().set_local_position(Vec3(0, 2, 0));
      bar_copy_ = bar;
      if (auto* ui = bar->get_component<CharacterHealthBarUI>()) HealthBar = ui->Bar;
    }
  }
  // Health overwrites whatever value the current health had before the first frame.
  initialHealth = health = Health;
  // A revive restores the bar to what the scene showed, not necessarily a full bar.
  if (Image* bar = HealthBar.get()) maxHealthBarValue = bar->fillAmount();
}

void HealthManager::OnHit() {
  health -= 10;
  if (Image* bar = HealthBar.get()) bar->set_fillAmount(health / Health);
  if (health <= 0) {
    Dead = true;
    // An empty bar over a body says nothing: it goes with the life, not with the body.
    if (GameObject* bar = bar_copy_.get()) bar->set_active(false);
    // The delay keeps the object alive to receive OnDeath and leaves the body in place for 5 s.
    world().destroy(game_object(), 5);
    world().send_message(game_object(), "OnDeath");
  }
}

void HealthManager::OnHit(HitPacket hitpack) {
  // From 100 points, a packet of 15 leaves 85 and a bar at 0.85.
  health -= static_cast<float>(hitpack.Damage);
  // Measured against the health captured at start, so a revive does not rescale the bar.
  if (Image* bar = HealthBar.get()) bar->set_fillAmount(health / initialHealth);
  if (health <= 0) {
    Dead = true;
    if (GameObject* panel = FailPanel.get()) {
      panel->set_active(true);
      // The last hit can overshoot: 10 points less a packet of 15 gives -5 and a ratio of -0.05,
      // so the bar is set to exactly 0.
      if (Image* bar = HealthBar.get()) bar->set_fillAmount(0);
    }
    // The clock belongs to the world, so this halts scaled time for everything in it, not just
    // this character.
    world().clock().set_time_scale(0);
  }
}

// The fraction is dropped: 9.9 removes 9 points and 0.9 removes none.
void HealthManager::ApplyDamage(float damage) { OnHit(HitPacket(static_cast<int>(damage))); }

void HealthManager::RevivePlayer() {
  debug_log("Revive1");
  world().clock().set_time_scale(1);
  Dead = false;
  health = initialHealth;
  if (Image* bar = HealthBar.get()) bar->set_fillAmount(maxHealthBarValue);
  if (GameObject* panel = FailPanel.get()) panel->set_active(false);
}

void HealthManager::Revive() {
  // The revive itself arrives later, through "rewadads" and the mission controller.
  if (auto* ads = GoogleAds::instance.get()) ads->Showinterstial2(2);
}

// Changes the picture only; the next hit computes the fill from health again and replaces this
// value.
void HealthManager::SetHealthBar(float value) {
  if (Image* bar = HealthBar.get()) bar->set_fillAmount(value);
}

// OnHit is registered twice under one name; the casts pick the overload, since its bare address
// would be ambiguous.
void register_health_manager() {
  register_record<HitPacket>("HitPacket").field("Damage", &HitPacket::Damage, "health points removed by one hit");
  register_component<HealthManager>("HealthManager")
      .field("HealthBarPrefab", &HealthManager::HealthBarPrefab, "Floating bar copied above the character before its first frame (optional)")
      .field("HealthBar", &HealthManager::HealthBar, "The bar that shows health: from the copied bar, or set in the scene")
      .field("Health", &HealthManager::Health, "Full health (points); the level roster may overwrite it at creation")
      .field("health", &HealthManager::health, "Current health (points)")
      .field("Dead", &HealthManager::Dead, "state: health reached 0; cleared by a revive")
      .field("FailPanel", &HealthManager::FailPanel, "The player's fail panel (optional)")
      .op("OnHit", static_cast<void (HealthManager::*)()>(&HealthManager::OnHit))
      .op("OnHit", static_cast<void (HealthManager::*)(HitPacket)>(&HealthManager::OnHit))
      .op("ApplyDamage", &HealthManager::ApplyDamage)
      .op("RevivePlayer", &HealthManager::RevivePlayer)
      .op("Revive", &HealthManager::Revive)
      .op("CallDead", &HealthManager::CallDead)
      .op("SetHealthBar", &HealthManager::SetHealthBar)
      .op("InitialHealth", &HealthManager::InitialHealth);
}

}  // namespace sky
