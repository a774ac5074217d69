#include "platform/engine/reflection.h"
#include "platform/engine/transform.h"

namespace sky {

void register_engine_types() {
  static bool done = false;
  if (done) return;
  done = true;
  register_component<Transform>("Transform");
}

}  // namespace sky
