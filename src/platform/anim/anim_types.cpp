/*
 * Hands the animator registration to register_once, so callers may repeat the call.
 */
#include "platform/anim/anim_types.h"

#include "platform/anim/animator.h"
#include "platform/engine/reflection.h"

namespace sky {

void register_anim_types() {
  register_once([] {
    register_animator_type();
  });
}

}  // namespace sky
