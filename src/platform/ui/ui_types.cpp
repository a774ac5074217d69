/*
 * Gathers the registration of the widget component types behind one entry point, with
 * register_once around the whole list so that repeated calls are harmless.
 */
#include "platform/ui/ui_types.h"

#include "platform/engine/reflection.h"
#include "platform/ui/joystick.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/touch_button.h"
#include "platform/ui/vertical_stack.h"
#include "platform/ui/widgets.h"

namespace sky {

void register_ui_types() {
  register_once([] {
    register_rect_transform_type();
    register_widget_types();
    register_joystick_type();
    register_touch_button_type();
    register_vertical_stack_type();
  });
}

}  // namespace sky
