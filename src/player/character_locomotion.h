#pragma once
// Root-motion locomotion shared by the player's and the enemies' characters:
// a controller hands in a move wish; this turns the character, tells ground
// from air, jumps, shrinks the capsule for crouching and feeds the animator,
// whose root motion then becomes the body's horizontal velocity.
//
// Needs on its object: Rigidbody, CapsuleCollider, Animator (a controller
// with "Forward", "Turn", "Crouch", "OnGround", "Jump", "JumpLeg" and a
// "Grounded" state on layer 0) and, for footsteps, an AudioSource.
#include <vector>

#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/reflection.h"
#include "platform/kit/character_mover.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"

namespace sky {

class CharacterLocomotion : public Behaviour, public CharacterMover {
public:
  // Settings (degrees per second, m/s, multipliers).
  float m_MovingTurnSpeed = 360;      ///< turn speed at full forward speed, deg/s
  float m_StationaryTurnSpeed = 180;  ///< turn speed standing, deg/s
  float m_JumpPower = 12;             ///< vertical velocity of a jump, m/s
  float m_GravityMultiplier = 2;      ///< gravity scale while airborne, in [1, 4]
  float m_RunCycleLegOffset = 0.2f;   ///< run-cycle phase offset for the leading leg
  float m_MoveSpeedMultiplier = 1;    ///< scale of root-motion speed
  float m_AnimSpeedMultiplier = 1;    ///< animator playback speed while moving on ground
  LayerMask HeadLayer;                ///< layers that block standing up
  LayerMask GroundLayer;              ///< layers that count as ground

  // State. m_GroundCheckDistance is a setting too: the ray length (m) at rest.
  float m_GroundCheckDistance = 0.1f;
  Ref<Rigidbody> m_Rigidbody;
  Ref<Animator> m_Animator;
  bool m_IsGrounded = false;
  float m_OrigGroundCheckDistance = 0;
  static constexpr float k_Half = 0.5f;
  float m_TurnAmount = 0;      ///< radians, from the last Move
  float m_ForwardAmount = 0;   ///< local forward part of the last move
  Vec3 m_GroundNormal{0, 1, 0};
  float m_CapsuleHeight = 0;   ///< standing height (m)
  Vec3 m_CapsuleCenter{0, 0, 0};  ///< standing centre, local (m)
  Ref<CapsuleCollider> m_Capsule;
  bool m_Crouching = false;
  float m_StepInterval = 1;    ///< step-cycle distance between footsteps (setting)
  bool footsSoundActive = false;  ///< setting; needs at least two clips
  std::vector<AudioClipRef> m_FootstepSounds;  ///< setting; index 0 is the last one played
  float m_StepCycle = 0;
  float m_NextStep = 0;
  bool m_Jumping = false;      ///< kept for the scenes that set it; not read
  Ref<AudioSource> m_AudioSource;

  void Start() override;
  /// World-space wish of length up to 1 (longer is normalised), with the
  /// crouch and jump requests. Once per physics step or per frame.
  void Move(const Vec3& move, bool crouch, bool jump) override;
  /// Root motion becomes the body's horizontal velocity while on ground.
  bool OnAnimatorMove(const Vec3& delta_position, const Quat& delta_rotation) override;

protected:
  // Where the two characters differ.
  virtual bool scales_capsule_for_crouch() const = 0;
  virtual bool tests_low_headroom() const = 0;
  /// Ground ray length (m) while rising in the air.
  virtual float rising_ground_check_distance() const = 0;

  Animator* animator();

private:
  void CheckGroundStatus();
  /// Still in the air for several moves: resting on an edge the ground ray misses.
  bool PerchedOnAnEdge();
  void ApplyExtraTurnRotation();
  void HandleGroundedMovement(bool crouch, bool jump);
  void HandleAirborneMovement();
  /// True when it found the head clear with the capsule already standing:
  /// nothing changed, so asking again this move would give the same answer.
  bool ScaleCapsuleForCrouching(bool crouch);
  void PreventStandingInLowHeadroom();
  bool HeadroomBlocked();
  void UpdateAnimator(const Vec3& move);
  void ProgressStepCycle(float speed);
  void PlayFootStepAudio();

  int still_in_air_moves_ = 0;  // consecutive moves without ground under the ray and without speed
};

/// Registers the fields shared by both characters, in their declared order,
/// on the derived type D (the two types list them in different orders).
template <class D> struct LocomotionFields {
  template <class F> static F D::*of(F CharacterLocomotion::*m) { return m; }

  static void speed_settings(TypeBuilder<D>& b) {
    b.field("m_MovingTurnSpeed", of(&CharacterLocomotion::m_MovingTurnSpeed), "turn speed at full forward speed (deg/s)")
        .field("m_StationaryTurnSpeed", of(&CharacterLocomotion::m_StationaryTurnSpeed), "turn speed standing still (deg/s)")
        .field("m_JumpPower", of(&CharacterLocomotion::m_JumpPower), "upward velocity given by a jump (m/s)")
        .field("m_GravityMultiplier", of(&CharacterLocomotion::m_GravityMultiplier), "gravity scale while airborne, 1 to 4")
        .field("m_RunCycleLegOffset", of(&CharacterLocomotion::m_RunCycleLegOffset), "phase offset (share of the run cycle) that decides which leg leads a jump")
        .field("m_MoveSpeedMultiplier", of(&CharacterLocomotion::m_MoveSpeedMultiplier), "scale of the root-motion speed on ground")
        .field("m_AnimSpeedMultiplier", of(&CharacterLocomotion::m_AnimSpeedMultiplier), "animator playback speed while moving on ground");
  }
  static void layers(TypeBuilder<D>& b, bool head_first) {
    if (head_first) {
      b.field("HeadLayer", of(&CharacterLocomotion::HeadLayer), "layers whose colliders above the head keep the character from standing up").field("GroundLayer", of(&CharacterLocomotion::GroundLayer), "layers the ground ray counts as ground");
    } else {
      b.field("GroundLayer", of(&CharacterLocomotion::GroundLayer), "layers the ground ray counts as ground").field("HeadLayer", of(&CharacterLocomotion::HeadLayer), "layers whose colliders above the head keep the character from standing up");
    }
  }
  // The own-component handles are taken in Start, so they are not scene fields.
  static void state(TypeBuilder<D>& b) {
    b.field("m_GroundCheckDistance", of(&CharacterLocomotion::m_GroundCheckDistance), "length of the ground ray below the feet (m): the value at rest; while rising each character type uses its own")
        .field("m_IsGrounded", of(&CharacterLocomotion::m_IsGrounded), "state: the ground ray hit ground this move")
        .field("m_OrigGroundCheckDistance", of(&CharacterLocomotion::m_OrigGroundCheckDistance), "state: the ground ray length at rest (m), taken in Start")
        .field("m_TurnAmount", of(&CharacterLocomotion::m_TurnAmount), "state: turn of the last move (rad)")
        .field("m_ForwardAmount", of(&CharacterLocomotion::m_ForwardAmount), "state: local forward part of the last move, 0 to 1")
        .field("m_GroundNormal", of(&CharacterLocomotion::m_GroundNormal), "state: normal of the ground under the feet")
        .field("m_CapsuleHeight", of(&CharacterLocomotion::m_CapsuleHeight), "state: standing capsule height (m), taken in Start")
        .field("m_CapsuleCenter", of(&CharacterLocomotion::m_CapsuleCenter), "state: standing capsule centre, local (m), taken in Start")
        .field("m_Crouching", of(&CharacterLocomotion::m_Crouching), "state: the capsule is shrunk for a crouch")
        .field("m_StepInterval", of(&CharacterLocomotion::m_StepInterval), "step-cycle length between two footsteps (seconds of moving at full speed)")
        .field("footsSoundActive", of(&CharacterLocomotion::footsSoundActive), "footsteps sound; needs at least two clips")
        .field("m_FootstepSounds", of(&CharacterLocomotion::m_FootstepSounds), "footstep clips picked at random; index 0 holds the last one played")
        .field("m_StepCycle", of(&CharacterLocomotion::m_StepCycle), "state: the step cycle so far (seconds of moving at full speed)")
        .field("m_NextStep", of(&CharacterLocomotion::m_NextStep), "state: step-cycle value at which the next footstep sounds")
        .field("m_Jumping", of(&CharacterLocomotion::m_Jumping), "kept for the scenes that set it; not read");
  }
};

}  // namespace sky
