/*
 * Calls the registration functions of the fighting components behind a static flag, so a second
 * call returns at once. Health and its bar are not in this list.
 */
#include "combat/fighting_types.h"

#include "combat/ai_character_control_type_two.h"
#include "combat/hit_cap.h"
#include "combat/hit_type.h"
#include "combat/player_fighting_mech.h"
#include "combat/projectile.h"
#include "combat/reaction_controller.h"

namespace sky {

void register_fighting_types() {
  static bool done = false;
  if (done) return;
  done = true;
  register_hit_type();
  register_hit_cap();
  register_player_fighting_mech();
  register_projectile();
  register_reaction_controller();
  register_ai_character_control_type_two();
}

}  // namespace sky
