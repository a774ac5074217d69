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
        .property("position", &Transform::position, &Transform::set_position)
        .property("localPosition", &Transform::local_position, &Transform::set_local_position)
        .property("eulerAngles", &Transform::euler_angles, &Transform::set_euler_angles)
        .property("localEulerAngles", &Transform::local_euler_angles, &Transform::set_local_euler_angles)
        .property("localScale", &Transform::local_scale, &Transform::set_local_scale)
        .op("SetActive", &Transform::set_object_active);
  });
}

}  // namespace sky
