#pragma once
// A character's melee attacks from a table: one attack at a time under a
// cooldown, its animator state, its hit capsule armed for the swing, and the
// energy ball and electric shock of the two special attacks.
#include <string>
#include <vector>

#include "combat/hit_cap.h"
#include "combat/hit_type.h"
#include "platform/anim/animator.h"
#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/physics/capsule_collider.h"

namespace sky {

/// One attack of the table. By the tables' convention rows 0 and 1 are the
/// punches, 2 the kick, 3 the energy ball and 4 the electric shock.
struct hitInfo {
  HitType Hit = HitType::None;          ///< what the struck character reacts to
  std::string HitState;                 ///< animator state of the attack
  float TransDuration = 0;              ///< cross-fade seconds into it
  Ref<CapsuleCollider> AssociatedCollider;  ///< the hit capsule, enabled while the attack is live
  Ref<HitCap> AssociatedHitCap;         ///< found on the capsule's object at the first start when unset
};

class PlayerFightingMech : public Behaviour {
public:
  static constexpr int kPunch1 = 0, kPunch2 = 1, kKick = 2, kEnergyBall = 3, kElectricShock = 4;

  Ref<Animator> PlayerAnimator;  ///< the object's own when unset
  std::string HitNumber;         ///< int parameter set to -1 when an attack ends
  int FightingLayer = 0;         ///< layer whose current state is watched
  float HitDelay = 1;            ///< seconds from one attack's start until the next may start
  std::vector<hitInfo> HitValues;
  TemplateRef EnergyBall;        ///< created by the energy-ball attack
  Ref<GameObject> ElectricShock;  ///< on for the electric-shock attack's swing (optional)
  int hit = -1;                  ///< the live attack; -1 when none

  void Start() override;

  /// Chooses the next attack uniformly among the whole table.
  void GenerateHit();
  /// Chooses the next attack uniformly among `OverridenHits` (valid indices).
  void GenerateHit(std::vector<int> OverridenHits);
  /// Called every frame; `Hit` asks to start the chosen attack now.
  void Fight(bool Hit);
  /// Chooses the next attack from this frame's action buttons; false when none went down.
  bool GetInputHit();
  /// Ends the cooldown (a delayed call).
  void AllowHit();

  int next_hit() const { return Hit_; }
  bool can_hit() const { return CanHit; }

private:
  void end_attack(hitInfo& attack);
  void special_step(float t);
  void start_attack();

  bool CanFireBall = true;
  int Hit_ = -1;
  bool CanHit = true;
};

void register_player_fighting_mech();

}  // namespace sky
