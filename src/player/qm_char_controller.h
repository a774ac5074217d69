#pragma once
// A character that walks on any surface: it keeps its own up (its normal),
// pulls itself along -normal with its own gravity, stands on whatever is
// beneath it, and leaps onto a wall in front of it. Reads the standard axes
// "Horizontal", "Vertical" and the button "Jump". Needs a Rigidbody (with
// world gravity off) and a BoxCollider on its object.
#include "platform/engine/component.h"
#include "platform/engine/sequence.h"
#include "platform/engine/transform.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"

namespace sky {

class QM_CharController : public Behaviour {
public:
  float moveSpeed = 6;    ///< m/s at full "Vertical"
  float turnSpeed = 90;   ///< deg/s at full "Horizontal"
  float lerpSpeed = 10;   ///< 1/s: how fast the normal and the body follow the surface
  float gravity = 10;     ///< m/s^2 along -myNormal
  bool isGrounded = false;
  float deltaGround = 0.2f;  ///< m of tolerance over distGround
  float jumpSpeed = 10;      ///< m/s added along the normal by a plain jump
  float jumpRange = 10;      ///< m: reach of the leap-to-wall ray
  Vec3 surfaceNormal{0, 1, 0};
  Vec3 myNormal{0, 1, 0};
  float distGround = 0;      ///< m from the origin to the bottom of the box
  bool jumping = false;      ///< a leap to a wall is in progress
  float vertSpeed = 0;       ///< kept for the scenes; not read
  Ref<Transform> myTransform;
  Ref<BoxCollider> boxCollider;  ///< the character's box (scene setting)

  void Start() override;
  void FixedUpdate() override;
  void Update() override;

  /// The leap: about one second from the current pose to stand on the wall.
  Sequence jumpTime(Vec3 point, Vec3 normal);

private:
  void JumpToWall(const Vec3& point, const Vec3& normal);
  /// The rotation whose up is `up` and whose forward is as close to the current one as that allows.
  Quat standing_on(const Vec3& up) const;

  Ref<Rigidbody> rigidbody_;
};

void register_qm_char_controller_type();

}  // namespace sky
