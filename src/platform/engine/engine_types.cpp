#include "platform/engine/reflection.h"
#include "platform/engine/transform.h"

namespace sky {

void register_engine_types() {
  static bool done = false;
  if (done) return;
  done = true;
  // Bindings reach an object itself through its transform.
  register_component<Transform>("Transform").op("SetActive", &Transform::set_object_active);
}

}  // namespace sky
