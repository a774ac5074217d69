#pragma once
// The kit's game interface: scene-wide settings that other components look
// up once, such as the minimap plane that map markers float above.
#include "platform/engine/component.h"
#include "platform/engine/transform.h"

namespace sky {

/// Minimap settings of a scene.
struct MapSettings {
  Ref<Transform> minimapPlane;  ///< the plane's transform; its world y is the map's height
};

class GameInterface : public Behaviour {
public:
  MapSettings mapSettings;

  /// The minimap plane, or null when the scene has none.
  Transform* minimap_plane() const { return mapSettings.minimapPlane.get(); }
};

void register_game_interface_type();

}  // namespace sky
