#pragma once
// A trigger zone of the city: when an object with the given tag enters or
// leaves a trigger collider on this object, the zone runs its bindings. The
// city uses it for the bomb and hostage buttons that show while the player
// stands beside them, the areas a mission asks the player to secure, and
// the doors that lead into other scenes.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/reflection.h"

namespace sky {

class ZoneEvents : public Behaviour {
public:
  std::string tag = "Player";      ///< only objects with this tag count; empty: any object
  std::vector<Binding> onEnter;    ///< run when such an object enters
  std::vector<Binding> onExit;     ///< run when it leaves (not when the zone itself is switched off)

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

private:
  bool counts(Collider& other) const;
};

/// Loads a scene of the build list by name: the door of the showroom, the
/// garage or any other place that has no game operation of its own to go there.
class SceneLink : public Behaviour {
public:
  std::string scene;  ///< a scene name of the build list

  /// Asks for the switch; it happens at the end of the frame. An empty or
  /// unknown name is reported once by the scene manager and nothing changes.
  void Load();
};

void register_zone_types();

}  // namespace sky
