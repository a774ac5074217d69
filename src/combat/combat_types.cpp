/*
 * Passes one lambda to register_once that calls the registration function of each combat component
 * in turn, so startup code needs a single call. A new component of this folder has to be added to
 * the list.
 */
#include "combat/combat_types.h"

#include "combat/ai_character_control_type_two.h"
#include "combat/character_health_bar_ui.h"
#include "combat/health_manager.h"
#include "combat/hit_cap.h"
#include "combat/hit_type.h"
#include "combat/player_fighting_mech.h"
#include "combat/projectile.h"
#include "combat/reaction_controller.h"
#include "platform/engine/reflection.h"

namespace sky {

void register_combat_types() {
  register_once([] {
    register_health_manager();
    register_character_health_bar_ui();
    register_hit_type();
    register_hit_cap();
    register_player_fighting_mech();
    register_projectile();
    register_reaction_controller();
    register_ai_character_control_type_two();
  });
}

}  // namespace sky
