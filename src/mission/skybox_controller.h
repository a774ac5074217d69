#pragma once
// Day and night for a scene: the sky material, the sun, the street lights
// and a sky object, with an interstitial on each switch when the ad
// service's level-selection flag allows it.
#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace sky {

class SkyboxController : public Behaviour {
public:
  MaterialRef daySkybox;
  MaterialRef nightSkybox;
  Ref<GameObject> dirlight;     ///< the sun, on by day
  Ref<GameObject> streetlight;  ///< on by night
  Ref<GameObject> Sky;          ///< switched off by either switch

  void Start() override;
  /// Scene buttons.
  void SetDaySkybox();
  void SetNightSkybox();

private:
  void switched();
};

void register_skybox_controller();

}  // namespace sky
