#include "combat/combat_types.h"

#include "combat/character_health_bar_ui.h"
#include "combat/health_manager.h"

namespace sky {

void register_combat_types() {
  static bool done = false;
  if (done) return;
  done = true;
  register_health_manager();
  register_character_health_bar_ui();
}

}  // namespace sky
