/*
 * Start finds the minimap plane and makes one icon, Update moves and turns this icon after the
 * tracked transform, and OnDestroy removes it. Without a plane no icon is made, and the other two
 * methods then do nothing.
 */
#include "mission/map_item.h"

#include "platform/base/log.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/kit/game_interface.h"

namespace sky {

void MapItem::Start() {
  if (UseThisTransform) AssocTrans = &transform();
  auto* gi = world().find_object_of_type<GameInterface>(true);
  MapPlane = gi ? gi->minimap_plane() : nullptr;
  if (!MapPlane) {
    // Nothing to sit on: no icon, and every later frame has nothing to do.
    debug_log("MapItem: no minimap plane in the scene, no marker for " + game_object().name());
    return;
  }
  // The height is read once, so the icon doesn't follow a plane that is raised or lowered later.
  mapPlanePos = MapPlane->position().y;
  InstIcon = world().instantiate(MapIcon, Vec3{0, 0, 0}, Quat{1, 0, 0, 0});
}

void MapItem::Update() {
  GameObject* icon = InstIcon.get();
  Transform* tracked = AssocTrans.get();
  if (!icon || !tracked) return;
  // The pitch of 90 lays the icon flat; only the heading is taken over.
  if (UpdateRotation) icon->transform().set_euler_angles({90, tracked->euler_angles().y, 0});
  if (UpdatePosition) {
    const Vec3 p = tracked->position();
    // The tracked object's own height is left out: over a plane at 100 the icon stays at 105.
    icon->transform().set_position({p.x, mapPlanePos + kIconHeight, p.z});
  }
}

// The icon is a scene object of its own: it goes with its marker.
void MapItem::OnDestroy() {
  if (GameObject* icon = InstIcon.get()) world().destroy(*icon);
}

void register_map_item() {
  register_component<MapItem>("MapItem")
      .field("MapIcon", &MapItem::MapIcon, "the icon copied for this object")
      .field("UpdatePosition", &MapItem::UpdatePosition, "follow the object's position every frame")
      .field("UpdateRotation", &MapItem::UpdateRotation, "follow the object's heading every frame")
      .field("UseThisTransform", &MapItem::UseThisTransform, "track this object instead of AssocTrans")
      .field("AssocTrans", &MapItem::AssocTrans, "the tracked object when UseThisTransform is false");
}

}  // namespace sky
