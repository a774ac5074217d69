/*
 * Gathers the front end's registration functions behind one call. register_once runs the list a
 * single time, so repeated calls are harmless, and a new front-end component needs its function
 * added here.
 */
#include "frontend/frontend_types.h"

#include "frontend/boot_timers.h"
#include "frontend/leve_l_selection.h"
#include "frontend/level_locks.h"
#include "frontend/loading_wait1.h"
#include "frontend/main_menu.h"
#include "frontend/shop.h"
#include "frontend/tweens.h"
#include "frontend/volume_control.h"
#include "platform/engine/reflection.h"

namespace sky {

void register_frontend_types() {
  register_once([] {
    register_boot_timers();
    register_loading_wait1();
    register_main_menu();
    register_leve_l_selection();
    register_level_locks();
    register_volume_control();
    register_shop();
    register_tweens();
  });
}

}  // namespace sky
