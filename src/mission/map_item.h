#pragma once
// A marker on the minimap for one scene object: a copy of an icon that
// floats 5 units above the kit's minimap plane, following the object's
// ground position and turning with its heading.
#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"

namespace sky {

class MapItem : public Behaviour {
public:
  static constexpr float kIconHeight = 5;  ///< metres above the minimap plane

  TemplateRef MapIcon;          ///< the icon copied for this object
  bool UpdatePosition = true;   ///< follow the object's position every frame
  bool UpdateRotation = true;   ///< follow the object's heading every frame
  bool UseThisTransform = true; ///< track this object instead of AssocTrans
  Ref<Transform> AssocTrans;    ///< the tracked object when UseThisTransform is false

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  GameObject* icon() const { return InstIcon.get(); }

private:
  Ref<GameObject> InstIcon;
  Ref<Transform> MapPlane;
  float mapPlanePos = 0;
};

void register_map_item();

}  // namespace sky
