/*
 * Runs one melee attack at a time from the HitValues table. GenerateHit or GetInputHit leaves a
 * row index in Hit_; Fight, called every frame, lets start_attack move it into hit, cross-fade the
 * animator and enable the row's capsule. While that attack is live, Fight reads the animator's
 * progress to release a special effect and then to end the swing. The cooldown flag CanHit runs
 * apart from the animation, and a new start needs both: no live attack and CanHit true.
 */
#include "combat/player_fighting_mech.h"

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/input/virtual_inputs.h"

namespace sky {

namespace {
constexpr float kAttackEnd = 0.74f;    // normalized time that ends an attack
constexpr float kBallTime = 0.62f;     // the energy ball leaves the hand
constexpr float kShockTime = 0.01f;    // the shock starts with the swing
}  // namespace

// The live index is a registered field, so scene data could carry one; play begins with no attack
// whatever it holds.
void PlayerFightingMech::Start() {
  hit = -1;
  CanHit = true;
  CanFireBall = true;
  if (!PlayerAnimator) PlayerAnimator = get_component<Animator>();
}

// This only fills Hit_; nothing starts until Fight is called with true. The range excludes its
// upper end, so five rows give 0 to 4.
void PlayerFightingMech::GenerateHit() {
  // An empty table chooses nothing, so the cooldown cycle goes on without attacks.
  Hit_ = HitValues.empty() ? -1 : world().random().range(0, static_cast<int>(HitValues.size()));
}

// An empty list keeps the earlier choice, whereas the overload without arguments sets -1 for an
// empty table. The indices are not checked here; start_attack compares them with the table before
// using one.
void PlayerFightingMech::GenerateHit(std::vector<int> OverridenHits) {
  if (OverridenHits.empty()) return;
  Hit_ = OverridenHits[static_cast<size_t>(world().random().range(0, static_cast<int>(OverridenHits.size())))];
}

// A live attack comes first: until it ends, Hit is ignored and nothing is queued by the call.
void PlayerFightingMech::Fight(bool Hit) {
  if (hit >= 0) {
    if (hit >= static_cast<int>(HitValues.size())) return;
    Animator* a = PlayerAnimator.get();
    if (!a) return;
    const Animator::StateInfo s = a->GetCurrentAnimatorStateInfo(FightingLayer);
    // Until the cross-fade arrives the layer still reports the state before it.
    if (!s.IsName(HitValues[static_cast<size_t>(hit)].HitState)) return;
    // The end is tested before the effects, so they have their turn only up to 0.74: at 0.65 the
    // ball may leave, at 0.75 the attack ends instead.
    if (s.normalizedTime > kAttackEnd) {
      end_attack(HitValues[static_cast<size_t>(hit)]);
      return;
    }
    // The time tests in special_step stay true for many frames; this flag drops at the first
    // release, which limits an attack to one effect.
    if (CanFireBall) special_step(s.normalizedTime);
    return;
  }
  if (!CanHit || !Hit) return;
  start_attack();
}

// Reverses start_attack and rearms the special effect, but leaves CanHit alone. An attack that
// ends after 0.6 seconds under a HitDelay of 1 still leaves 0.4 seconds to wait.
void PlayerFightingMech::end_attack(hitInfo& attack) {
  if (CapsuleCollider* c = attack.AssociatedCollider.get()) c->set_enabled(false);
  if (Animator* a = PlayerAnimator.get()) a->SetInteger(HitNumber, -1);
  hit = -1;
  CanFireBall = true;
  // The shock lasts exactly the swing of an attack.
  if (GameObject* shock = ElectricShock.get()) shock->set_active(false);
}

// Here t is the normalized time of the attack's state, not seconds. The effects are tied to row
// indices 3 and 4, so reordering the table moves them to other attacks.
void PlayerFightingMech::special_step(float t) {
  if (hit == kEnergyBall && t > kBallTime) {
    CanFireBall = false;
    // Fight has already checked hit against the table's size, so this row exists.
    const hitInfo& attack = HitValues[kEnergyBall];
    // The ball appears at the hit capsule, or at the character's own position when the row has
    // none. The rotation is the character's in both cases, so the ball's forward axis follows the
    // facing and not the hand.
    const Vec3 at = attack.AssociatedCollider ? attack.AssociatedCollider->transform().position()
                                              : transform().position();
    world().instantiate(EnergyBall, at, transform().rotation());
  } else if (hit == kElectricShock && t > kShockTime) {
    CanFireBall = false;
    if (GameObject* shock = ElectricShock.get()) shock->set_active(true);
  }
}

// Uses up the choice: Hit_ goes back to -1, so a start without a fresh choice spends a whole
// cooldown and plays no attack.
void PlayerFightingMech::start_attack() {
  CanHit = false;
  hit = Hit_;
  Hit_ = -1;
  // The cooldown runs from the start, also when no attack was chosen.
  invoke("AllowHit", HitDelay);
  // A row past the table's end stays live and blocks, as a state that never plays would.
  if (hit < 0 || hit >= static_cast<int>(HitValues.size())) return;
  hitInfo& attack = HitValues[static_cast<size_t>(hit)];
  if (Animator* a = PlayerAnimator.get()) a->CrossFade(attack.HitState, attack.TransDuration);
  if (CapsuleCollider* c = attack.AssociatedCollider.get()) c->set_enabled(true);
  // The result is kept in the table row for later starts. If the capsule's object has no HitCap,
  // the reference stays empty and the search is repeated next time.
  if (!attack.AssociatedHitCap && attack.AssociatedCollider)
    attack.AssociatedHitCap = attack.AssociatedCollider->game_object().get_component<HitCap>();
  // Written at every start, so that rows sharing one capsule each pass on their own hit type.
  if (HitCap* cap = attack.AssociatedHitCap.get()) cap->Reaction = attack.Hit;
}

// The order of the tests is the priority when several buttons go down in one frame: ball, punch,
// kick, shock. With no press, Hit_ keeps its earlier value.
bool PlayerFightingMech::GetInputHit() {
  const Input& in = input();
  const bool punch = in.get_button_down(virtual_input::kPunch);
  const bool kick = in.get_button_down(virtual_input::kKick);
  const bool ball = in.get_button_down(virtual_input::kEnergyball);
  const bool shock = in.get_button_down(virtual_input::kElectricShock);
  if (ball) {
    Hit_ = kEnergyBall;
  } else if (punch) {
    // The range yields 0 or 1, which gives the two punches even odds.
    Hit_ = world().random().range(0, 2) == 0 ? kPunch1 : kPunch2;
  } else if (kick) {
    Hit_ = kKick;
  } else if (shock) {
    Hit_ = kElectricShock;
  } else {
    return false;
  }
  return true;
}

// start_attack schedules this by its name as a string, so a rename has to reach that call and the
// registration too.
void PlayerFightingMech::AllowHit() { CanHit = true; }

void register_player_fighting_mech() {
  register_record<hitInfo>("hitInfo")
      .field("Hit", &hitInfo::Hit, "what the struck character reacts to")
      .field("HitState", &hitInfo::HitState, "animator state of the attack")
      .field("TransDuration", &hitInfo::TransDuration, "cross-fade seconds into it")
      .field("AssociatedCollider", &hitInfo::AssociatedCollider, "the hit capsule, enabled while the attack is live")
      .field("AssociatedHitCap", &hitInfo::AssociatedHitCap, "found on the capsule's object at the first start when unset");
  // GenerateHit is overloaded, so each of its two entries needs a cast to select one member
  // function.
  register_component<PlayerFightingMech>("PlayerFightingMech")
      .field("PlayerAnimator", &PlayerFightingMech::PlayerAnimator, "the object's own when unset")
      .field("HitNumber", &PlayerFightingMech::HitNumber, "int parameter set to -1 when an attack ends")
      .field("FightingLayer", &PlayerFightingMech::FightingLayer, "layer whose current state is watched")
      .field("HitDelay", &PlayerFightingMech::HitDelay, "seconds from one attack's start until the next may start")
      .field("HitValues", &PlayerFightingMech::HitValues, "the attacks, one picked at random per strike: animator state, cross-fade, hit capsule")
      .field("EnergyBall", &PlayerFightingMech::EnergyBall, "created by the energy-ball attack")
      .field("ElectricShock", &PlayerFightingMech::ElectricShock, "on for the electric-shock attack's swing (optional)")
      .field("hit", &PlayerFightingMech::hit, "the live attack; -1 when none")
      .op("GenerateHit", static_cast<void (PlayerFightingMech::*)()>(&PlayerFightingMech::GenerateHit))
      .op("GenerateHit", static_cast<void (PlayerFightingMech::*)(std::vector<int>)>(&PlayerFightingMech::GenerateHit))
      .op("Fight", &PlayerFightingMech::Fight)
      .op("GetInputHit", &PlayerFightingMech::GetInputHit)
      .op("AllowHit", &PlayerFightingMech::AllowHit);
}

}  // namespace sky
