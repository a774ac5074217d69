/*
 * Filters trigger contacts by tag before running the zone's bindings, and exposes scene loading by
 * name as a registered operation.
 */
#include "platform/kit/zone_events.h"

#include "platform/engine/game_object.h"
#include "platform/base/log.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"

namespace sky {

bool ZoneEvents::counts(Collider& other) const {
  // The tag is read from the collider's own object; one on its parent does not count.
  return tag.empty() || other.game_object().tag() == tag;
}

void ZoneEvents::OnTriggerEnter(Collider& other) {
  if (counts(other)) run_bindings(onEnter);
}

void ZoneEvents::OnTriggerExit(Collider& other) {
  // Occupants are not counted: each matching exit runs the bindings, even with another matching
  // object still inside.
  if (counts(other)) run_bindings(onExit);
}

void SceneLink::Load() {
  // An empty name stops here; any other goes to the scene manager unchecked.
  if (scene.empty()) {
    debug_log("SceneLink on \"" + game_object().name() + "\" names no scene");
    return;
  }
  world().scenes().load(scene);
}

void register_zone_types() {
  register_component<ZoneEvents>("ZoneEvents")
      .field("tag", &ZoneEvents::tag, "only objects with this tag count; empty: any object")
      .field("onEnter", &ZoneEvents::onEnter, "run when such an object enters")
      .field("onExit", &ZoneEvents::onExit, "run when it leaves (not when the zone itself is switched off)");
  register_component<SceneLink>("SceneLink").field("scene", &SceneLink::scene, "a scene name of the build list").op("Load", &SceneLink::Load);
}

}  // namespace sky
