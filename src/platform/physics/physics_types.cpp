/*
 * Registers the component types of the physics layer through one entry point, inside register_once
 * so that repeated calls are harmless. The rigid body goes first, and the general collider and
 * joint types each go ahead of their specific kinds.
 */
#include "platform/physics/physics_types.h"

#include "platform/engine/reflection.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace sky {

void register_physics_types() {
  register_once([] {
    register_rigidbody_type();
    register_collider_type();
    register_box_collider_type();
    register_sphere_collider_type();
    register_capsule_collider_type();
    register_joint_type();
    register_fixed_joint_type();
    register_hinge_joint_type();
    register_character_joint_type();
  });
}

}  // namespace sky
