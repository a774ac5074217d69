/*
 * Gathers the registration of the mission components behind a single call.
 */
#include "mission/mission_types.h"

#include "mission/game_manager.h"
#include "mission/health_controller.h"
#include "mission/hint_box.h"
#include "mission/level_mngr.h"
#include "mission/map_item.h"
#include "mission/minimap_hud.h"
#include "mission/objective_marker.h"
#include "mission/objectives_handler.h"
#include "mission/skybox_controller.h"
#include "mission/success_pay.h"
#include "platform/engine/reflection.h"

namespace sky {

void register_mission_types() {
  // The whole list is passed as one function, so the entries are registered together. A new
  // mission component needs its header included above and its own call in here.
  register_once([] {
    register_objectives_handler();
    register_game_manager();
    register_health_controller();
    register_level_mngr();
    register_map_item();
    register_skybox_controller();
    register_minimap_hud();
    register_objective_marker();
    register_hint_box();
    register_success_pay();
  });
}

}  // namespace sky
