#include "mission/skybox_controller.h"

#include "ads/google_ads.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"

namespace sky {

namespace {
void set_active(Ref<GameObject>& object, bool on) {
  if (GameObject* g = object.get()) g->set_active(on);
}
}  // namespace

void SkyboxController::Start() { world().render_settings().skybox = daySkybox; }

void SkyboxController::SetDaySkybox() {
  world().render_settings().skybox = daySkybox;
  set_active(dirlight, true);
  set_active(streetlight, false);
  set_active(Sky, false);
  switched();
}

void SkyboxController::SetNightSkybox() {
  world().render_settings().skybox = nightSkybox;
  set_active(dirlight, false);
  set_active(streetlight, true);
  set_active(Sky, false);
  switched();
}

void SkyboxController::switched() {
  GoogleAds* ads = GoogleAds::instance.get();
  if (ads && ads->LevelSelectionAd) ads->Showinterstial2(0);
}

void register_skybox_controller() {
  register_component<SkyboxController>("SkyboxController")
      .field("daySkybox", &SkyboxController::daySkybox, "sky material of day, set at start and by SetDaySkybox")
      .field("nightSkybox", &SkyboxController::nightSkybox, "sky material of night, set by SetNightSkybox")
      .field("dirlight", &SkyboxController::dirlight, "the sun, on by day")
      .field("streetlight", &SkyboxController::streetlight, "on by night")
      .field("Sky", &SkyboxController::Sky, "switched off by either switch")
      .op("SetDaySkybox", &SkyboxController::SetDaySkybox)
      .op("SetNightSkybox", &SkyboxController::SetNightSkybox);
}

}  // namespace sky
