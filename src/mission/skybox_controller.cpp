/*
 * Switches a scene between day and night. Both scene buttons go through show, which changes the
 * scene, and then switched, which stores the choice in ChosenSky and may ask for an interstitial.
 * Start uses show alone, so loading a scene neither alters the stored choice nor brings an ad.
 */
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

void SkyboxController::Start() {
  world().render_settings().skybox = daySkybox;
  // No ad here: the player pressed no switch in this scene.
  const ChosenSky* chosen = world().find_system<ChosenSky>();
  // With no ChosenSky found the scene stays at day. In that case only the sky material has been
  // set, and the lights keep the state the scene gave them.
  if (followsChoice && chosen && chosen->night) show(true);
}

void SkyboxController::SetDaySkybox() {
  show(false);
  switched(false);
}

void SkyboxController::SetNightSkybox() {
  show(true);
  switched(true);
}

// Exactly one of the two lights is asked to be on; unset references are skipped.
void SkyboxController::show(bool night) {
  world().render_settings().skybox = night ? nightSkybox : daySkybox;
  set_active(dirlight, !night);
  set_active(streetlight, night);
  set_active(Sky, false);
}

// Runs on every press, even one that repeats the present sky.
void SkyboxController::switched(bool night) {
  world().system<ChosenSky>().night = night;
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
      .field("followsChoice", &SkyboxController::followsChoice,
             "starts at night when the player's last switch in this run, in any scene, was to night")
      .op("SetDaySkybox", &SkyboxController::SetDaySkybox)
      .op("SetNightSkybox", &SkyboxController::SetNightSkybox);
}

}  // namespace sky
