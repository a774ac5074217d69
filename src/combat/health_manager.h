#pragma once
// Health of one character (the player or an enemy): blows of the player's
// punch and kick, damage packets of attack capsules, death, the health bar,
// and the revive that an ad pays for.
#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"

namespace sky {

/// The damage carried by one hit of an attack capsule.
struct HitPacket {
  int Damage = 0;  ///< health points removed by one hit
  HitPacket() = default;
  explicit HitPacket(int damage) : Damage(damage) {}
};

class HealthManager : public Behaviour {
public:
  /// Floating bar copied above the character before its first frame (optional).
  TemplateRef HealthBarPrefab;
  /// The bar that shows health: from the copied bar, or set in the scene.
  Ref<Image> HealthBar;
  /// Full health (points); the level roster may overwrite it at creation.
  float Health = 100;
  /// Current health (points).
  float health = 100;
  bool Dead = false;
  /// The player's fail panel (optional).
  Ref<GameObject> FailPanel;

  void Start() override;

  /// One blow of a punch or kick: 10 points; a death destroys the character 5 s later.
  void OnHit();
  /// One hit of an attack capsule; a death opens the fail panel and stops the clock.
  void OnHit(HitPacket hitpack);
  /// A packet of `damage` truncated toward zero.
  void ApplyDamage(float damage);
  /// Back to full health with the clock running (the mission controller's revive poll).
  void RevivePlayer();
  /// The fail panel's revive button: asks for the interstitial that pays a revive.
  void Revive();
  bool CallDead() { return Dead; }
  void SetHealthBar(float value);
  float InitialHealth() { return initialHealth; }

protected:
  float initialHealth = 0;

private:
  float maxHealthBarValue = 1;
  Ref<GameObject> bar_copy_;  // the bar copied from HealthBarPrefab, hidden with the death
};

void register_health_manager();

}  // namespace sky
