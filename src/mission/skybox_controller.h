#pragma once
// Day and night for a scene: the sky material, the sun, the street lights
// and a sky object, with an interstitial on each switch when the ad
// service's level-selection flag allows it. The last switch is remembered for
// the run, so a place walked into from a city at night can be at night too.
#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace sky {

/// The sky the player last switched to in this run (day until the first switch); kept by the world
/// across scene loads.
struct ChosenSky : System {
  explicit ChosenSky(World&) {}
  bool night = false;
};

class SkyboxController : public Behaviour {
public:
  MaterialRef daySkybox;
  MaterialRef nightSkybox;
  Ref<GameObject> dirlight;     ///< the sun, on by day
  Ref<GameObject> streetlight;  ///< on by night
  Ref<GameObject> Sky;          ///< switched off by either switch
  bool followsChoice = false;   ///< starts at night when the player's last switch (in any scene) was to night

  void Start() override;
  /// Scene buttons.
  void SetDaySkybox();
  void SetNightSkybox();

private:
  void show(bool night);
  void switched(bool night);
};

void register_skybox_controller();

}  // namespace sky
