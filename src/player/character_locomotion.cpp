#include "player/character_locomotion.h"

#include <cmath>
#include <limits>

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_system.h"
#include "platform/render/render_system.h"

namespace sky {

namespace {

// The animator parameters Move sets every frame, looked up by name once.
struct MoveParameters {
  int forward = Animator::StringToHash("Forward");
  int turn = Animator::StringToHash("Turn");
  int crouch = Animator::StringToHash("Crouch");
  int on_ground = Animator::StringToHash("OnGround");
  int jump = Animator::StringToHash("Jump");
  int jump_leg = Animator::StringToHash("JumpLeg");
};

const MoveParameters& move_parameters() {
  static const MoveParameters ids;
  return ids;
}

Vec3 project_on_plane(const Vec3& v, const Vec3& normal) {
  const float sq = glm::dot(normal, normal);
  if (sq < std::numeric_limits<float>::epsilon()) return v;
  return v - normal * (glm::dot(v, normal) / sq);
}

}  // namespace

void CharacterLocomotion::Start() {
  m_AudioSource = get_component<AudioSource>();
  m_Animator = get_component<Animator>();
  m_Rigidbody = get_component<Rigidbody>();
  m_Capsule = get_component<CapsuleCollider>();
  if (m_Capsule) {
    m_CapsuleHeight = m_Capsule->height;
    m_CapsuleCenter = m_Capsule->center;
  }
  m_StepCycle = 0;
  m_NextStep = 0;
  if (m_Rigidbody) m_Rigidbody->freezeRotation = true;
  m_OrigGroundCheckDistance = m_GroundCheckDistance;
}

Animator* CharacterLocomotion::animator() {
  if (!m_Animator) m_Animator = get_component<Animator>();
  return m_Animator.get();
}

void CharacterLocomotion::Move(const Vec3& wish, bool crouch, bool jump) {
  // Nothing to move before Start has found the body parts.
  if (!m_Rigidbody || !m_Capsule || !m_Animator) return;

  Vec3 move = wish;
  const float length = glm::length(move);
  if (length > 1) move = length > 1e-5f ? move / length : Vec3(0);
  move = transform().inverse_transform_direction(move);
  CheckGroundStatus();
  move = project_on_plane(move, m_GroundNormal);
  m_TurnAmount = std::atan2(move.x, move.z);
  m_ForwardAmount = move.z;

  ApplyExtraTurnRotation();

  if (m_IsGrounded) {
    HandleGroundedMovement(crouch, jump);
  } else {
    HandleAirborneMovement();
  }

  const bool head_known_clear = scales_capsule_for_crouch() && ScaleCapsuleForCrouching(crouch);
  if (tests_low_headroom() && !head_known_clear) PreventStandingInLowHeadroom();

  UpdateAnimator(move);
}

namespace {

/// A puff of dust at the feet of a character coming down hard (look only), bigger the harder.
void landing_dust(World& world, const Vec3& feet, float fall_speed) {
  ParticleBurst dust;
  dust.origin = feet + Vec3{0, 0.08f, 0};
  dust.direction = {0, 1, 0};
  dust.count = static_cast<int>(std::min(8.0f + fall_speed * 2.0f, 28.0f));
  dust.spread = 1;
  dust.speed = 1.2f + fall_speed * 0.12f;
  dust.speed_jitter = 0.5f;
  dust.life = 0.7f;
  dust.gravity = 0.4f;
  dust.drag = 4;
  dust.size_start = 0.18f;
  dust.size_end = 0.5f;
  dust.color_start = {0.72f, 0.7f, 0.66f, 0.5f};
  dust.color_end = {0.68f, 0.66f, 0.62f, 0};
  RenderSystem::of(world).particles().emit(dust);
}

}  // namespace

void CharacterLocomotion::CheckGroundStatus() {
  const bool was_grounded = m_IsGrounded;
  const float fall_speed = m_Rigidbody ? -m_Rigidbody->velocity().y : 0;
  // Starts a little above the feet so that a body resting on the ground still finds it.
  const Vec3 origin = transform().position() + kUp * 0.1f;
  auto hit = PhysicsSystem::of(world()).raycast(origin, -kUp, m_GroundCheckDistance, GroundLayer,
                                                QueryTriggers::Ignore, m_Rigidbody.get());
  if (hit) {
    still_in_air_moves_ = 0;
    m_GroundNormal = hit->normal;
    m_IsGrounded = true;
    m_Animator->applyRootMotion = true;
    if (!was_grounded && fall_speed > 4) landing_dust(world(), hit->point, fall_speed);
  } else if (PerchedOnAnEdge()) {
    // Stands on the edge with flat ground assumed, so root motion and a jump can take it away.
    m_GroundNormal = kUp;
    m_IsGrounded = true;
    m_Animator->applyRootMotion = true;
  } else {
    m_IsGrounded = false;
    m_GroundNormal = kUp;
    m_Animator->applyRootMotion = false;
  }
}

bool CharacterLocomotion::PerchedOnAnEdge() {
  // The capsule's rim can rest on a ledge's edge, held by friction, while the
  // ray from its centre passes just beside the edge: airborne, such a body
  // gets no root motion and no jump, and would hang there for good. A falling
  // or rising body is never this still for more than one move (gravity
  // changes its speed by far more per move), a held or flown body has no gravity
  // or is moved by code.
  constexpr float kStillSpeed = 0.05f;  // m/s
  constexpr int kStillMoves = 5;
  if (m_Rigidbody->isKinematic || !m_Rigidbody->useGravity) {
    still_in_air_moves_ = 0;
    return false;
  }
  // A stopped clock moves nothing, so it neither proves nor disproves a rest.
  if (time().delta_time() > 0)
    still_in_air_moves_ = glm::length(m_Rigidbody->velocity()) < kStillSpeed ? still_in_air_moves_ + 1 : 0;
  return still_in_air_moves_ >= kStillMoves;
}

void CharacterLocomotion::ApplyExtraTurnRotation() {
  // Helps the animation turn faster; the turn amount is radians but the
  // product is read as degrees, which gives the tuned feel.
  const float turn_speed = m_StationaryTurnSpeed + (m_MovingTurnSpeed - m_StationaryTurnSpeed) *
                                                        glm::clamp(m_ForwardAmount, 0.0f, 1.0f);
  transform().rotate(kUp, m_TurnAmount * turn_speed * time().delta_time());
}

void CharacterLocomotion::HandleGroundedMovement(bool crouch, bool jump) {
  if (jump && !crouch && m_Animator->GetCurrentAnimatorStateInfo(0).IsName("Grounded")) {
    const Vec3 v = m_Rigidbody->velocity();
    m_Rigidbody->set_velocity({v.x, m_JumpPower, v.z});
    m_IsGrounded = false;
    m_Animator->applyRootMotion = false;
    m_GroundCheckDistance = 0.1f;
  }
}

void CharacterLocomotion::HandleAirborneMovement() {
  const Vec3 g = PhysicsSystem::of(world()).gravity();
  m_Rigidbody->AddForce(g * m_GravityMultiplier - g);
  // A short ray while rising keeps a fresh jump from landing at once.
  m_GroundCheckDistance =
      m_Rigidbody->velocity().y < 0 ? m_OrigGroundCheckDistance : rising_ground_check_distance();
}

bool CharacterLocomotion::ScaleCapsuleForCrouching(bool crouch) {
  if (m_IsGrounded && crouch) {
    if (m_Crouching) return false;
    m_Capsule->height = m_Capsule->height / 2;
    m_Capsule->center = m_Capsule->center / 2.0f;
    m_Crouching = true;
    return false;
  }
  if (HeadroomBlocked()) {
    m_Crouching = true;
    return false;
  }
  const bool was_standing = m_Capsule->height == m_CapsuleHeight && m_Capsule->center == m_CapsuleCenter;
  m_Capsule->height = m_CapsuleHeight;
  m_Capsule->center = m_CapsuleCenter;
  m_Crouching = false;
  return was_standing;
}

void CharacterLocomotion::PreventStandingInLowHeadroom() {
  if (!m_Crouching && HeadroomBlocked()) m_Crouching = true;
}

bool CharacterLocomotion::HeadroomBlocked() {
  // A thin sphere swept up through the standing capsule's height.
  const float r = m_Capsule->radius * k_Half;
  const Vec3 origin = m_Rigidbody->position() + kUp * r;
  return PhysicsSystem::of(world())
      .spherecast(origin, r, kUp, m_CapsuleHeight - r, HeadLayer, QueryTriggers::Ignore, m_Rigidbody.get())
      .has_value();
}

void CharacterLocomotion::UpdateAnimator(const Vec3& move) {
  const float dt = time().delta_time();
  Animator& a = *m_Animator;
  // The controller is looked up once for the whole set of parameters.
  AnimatorRuntime& rt = a.runtime();
  const MoveParameters& ids = move_parameters();
  rt.set_float(ids.forward, m_ForwardAmount, 0.1f, dt);
  rt.set_float(ids.turn, m_TurnAmount, 0.1f, dt);
  rt.set_bool(ids.crouch, m_Crouching);
  rt.set_bool(ids.on_ground, m_IsGrounded);
  if (!m_IsGrounded) rt.set_float(ids.jump, m_Rigidbody->velocity().y);

  if (m_IsGrounded) {
    // Which leg leads in the run cycle, so a jump starts off the right foot.
    float run_cycle = std::fmod(rt.current_normalized_time(0) + m_RunCycleLegOffset, 1.0f);
    if (run_cycle < 0) run_cycle += 1;
    const float jump_leg = (run_cycle < k_Half ? 1.0f : -1.0f) * m_ForwardAmount;
    rt.set_float(ids.jump_leg, jump_leg);
  }

  const float speed = glm::length(move);
  if (!m_Crouching) ProgressStepCycle(speed);

  a.set_speed(m_IsGrounded && speed > 0 ? m_AnimSpeedMultiplier : 1.0f);
}

void CharacterLocomotion::ProgressStepCycle(float speed) {
  if (m_Rigidbody->velocity() != Vec3(0)) m_StepCycle += time().fixed_delta_time() * speed;
  if (!(m_StepCycle > m_NextStep)) return;
  m_NextStep = m_StepCycle + m_StepInterval;
  if (footsSoundActive) PlayFootStepAudio();
}

void CharacterLocomotion::PlayFootStepAudio() {
  if (!m_IsGrounded || !m_AudioSource || m_FootstepSounds.size() < 2) return;
  // Index 0 holds the clip played last and is never picked, so no clip sounds twice in a row.
  const int n = world().random().range(1, static_cast<int>(m_FootstepSounds.size()));
  m_AudioSource->clip = m_FootstepSounds[n];
  m_AudioSource->PlayOneShot(m_AudioSource->clip);
  m_FootstepSounds[n] = m_FootstepSounds[0];
  m_FootstepSounds[0] = m_AudioSource->clip;
}

bool CharacterLocomotion::OnAnimatorMove(const Vec3& delta_position, const Quat&) {
  // Airborne characters keep their physics velocity.
  const float dt = time().delta_time();
  if (m_IsGrounded && dt > 0 && m_Rigidbody)
    m_Rigidbody->set_horizontal_velocity(delta_position.x * m_MoveSpeedMultiplier / dt,
                                         delta_position.z * m_MoveSpeedMultiplier / dt);
  return true;
}

}  // namespace sky
