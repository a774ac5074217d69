/*
 * Passes the ease-name registration through register_once, so repeated calls are harmless.
 */
#include "platform/tween/tween_types.h"

#include "platform/engine/reflection.h"
#include "platform/tween/ease.h"

namespace sky {

void register_tween_types() {
  register_once([] {
    register_ease_type();
  });
}

}  // namespace sky
