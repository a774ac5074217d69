/*
 * Switches on one level object as the scene awakes, and switches none off.
 */
#include "mission/level_mngr.h"

#include "mission/progress_store.h"
#include "platform/engine/reflection.h"
#include "platform/store/kv_store.h"

namespace sky {

void LevelMNGR::Awake() {
  const int lvl = store().get_int(progress::keys::lvl, 0);
  // The stored number counts from 1, so 3 picks Levels[2]; 0, the default, picks nothing.
  if (lvl < 1 || lvl > 5 || lvl > static_cast<int>(Levels.size())) return;
  if (GameObject* level = Levels[static_cast<size_t>(lvl - 1)].get()) level->set_active(true);
}

void register_level_mngr() { register_component<LevelMNGR>("LevelMNGR").field("Levels", &LevelMNGR::Levels, "The level objects; the first five are addressed by \"lvl\" 1 to 5"); }

}  // namespace sky
