/*
 * Describes the minimap settings to reflection in two layers: a plain record holding the plane
 * reference, and the component that carries that record as a single field.
 */
#include "platform/kit/game_interface.h"

#include "platform/engine/reflection.h"
#include "platform/engine/transform.h"

namespace sky {

void register_game_interface_type() {
  register_record<MapSettings>("MapSettings").field("minimapPlane", &MapSettings::minimapPlane, "the plane's transform; its world y is the map's height");
  register_component<GameInterface>("GameInterface").field("mapSettings", &GameInterface::mapSettings, "the scene's minimap settings: the plane whose world y is the map's height");
}

}  // namespace sky
