#pragma once
// Bodies the physics tests share.
#include "platform/physics/physics_world.h"

namespace sky::test_bodies {

// A character as the game makes one: origin at the feet, a capsule 1.8 m
// tall standing on it, 70 kg, rotation locked.
inline BodyId add_character(PhysicsWorld& world, glm::vec3 feet) {
  BodyDesc d;
  d.shapes = {Shape::capsule(0.3f, 1.8f, {0, 0.9f, 0})};
  d.kind = BodyKind::Dynamic;
  d.mass = 70;
  d.position = feet;
  BodyId id = world.create_body(d);
  world.set_freeze_rotation(id, glm::bvec3(true));
  return id;
}

}  // namespace sky::test_bodies
