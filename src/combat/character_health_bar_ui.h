#pragma once
// The floating health bar above a character, kept facing the camera.
#include "platform/engine/component.h"
#include "platform/engine/transform.h"
#include "platform/ui/widgets.h"

namespace sky {

class CharacterHealthBarUI : public Behaviour {
public:
  /// What the bar faces; when unset in the scene, the main camera.
  Ref<Transform> Target;
  /// The fill image that the character's HealthManager drives.
  Ref<Image> Bar;

  void Start() override;
  void Update() override;

private:
  bool follows_main_camera_ = false;
  float height_ = -1;  // metres above the character, taken from its first place under it
};

void register_character_health_bar_ui();

}  // namespace sky
