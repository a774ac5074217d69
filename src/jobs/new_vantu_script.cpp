/*
 * The press hands the component's own game object to the world for destruction after a two-second
 * delay.
 */
#include "jobs/new_vantu_script.h"

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"

namespace sky {

void newVantuScript::ButtonFunction() { world().destroy(game_object(), kRemoveAfter); }

void register_new_vantu_script() {
  register_component<newVantuScript>("newVantuScript").op("ButtonFunction", &newVantuScript::ButtonFunction);
}

}  // namespace sky
