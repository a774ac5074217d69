#include "platform/engine/engine_types.h"

#include "platform/engine/reflection.h"
#include "platform/engine/transform.h"

namespace sky {

void register_engine_types() {
  register_once([] {
    // Bindings reach an object itself through its transform.
    // Scripts print and set where things are through these (scene files set
    // the transform with the object's own keys instead).
    register_component<Transform>("Transform")
        .property("position", &Transform::position, &Transform::set_position, "world position [x, y, z], metres")
        .property("localPosition", &Transform::local_position, &Transform::set_local_position, "position in the parent's frame, metres")
        .property("eulerAngles", &Transform::euler_angles, &Transform::set_euler_angles, "world rotation as Euler angles, degrees")
        .property("localEulerAngles", &Transform::local_euler_angles, &Transform::set_local_euler_angles, "rotation in the parent's frame as Euler angles, degrees")
        .property("localScale", &Transform::local_scale, &Transform::set_local_scale, "scale in the parent's frame")
        .op("SetActive", &Transform::set_object_active);
  });
}

}  // namespace sky
