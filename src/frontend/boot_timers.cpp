/*
 * Steps through the boot screens by timer: a Start hands invoke the name of a method of its own
 * class, and that method later loads a scene or swaps panels. The names are strings, so a renamed
 * method must be changed there as well. MenuCONTROL has no timer and loads only when called.
 */
#include "frontend/boot_timers.h"

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"

namespace sky {

namespace {
constexpr float kSplashSeconds = 5;
constexpr float kStartPanelSeconds = 12;
constexpr float kHopSeconds = 5;
}  // namespace

void Splash::Start() { invoke("LoadMainMenu", kSplashSeconds); }

// The target is relative: from build index 0 this loads index 1. The build order decides what
// follows, not the method's name.
void Splash::LoadMainMenu() { world().scenes().load(world().scenes().active_build_index() + 1); }

void loadingtostart::Start() { invoke("loading", kStartPanelSeconds); }

void loadingtostart::loading() {
  set_active(loadingpanel, false);
  set_active(startpanel, true);
}

void loadscene::Start() { invoke("scene", kHopSeconds); }

void loadscene::scene() { world().scenes().load("Main Menu"); }

void nextscene::Start() { invoke("loadscene", kHopSeconds); }

void nextscene::loadscene() { world().scenes().load("Main Menu"); }

void MenuCONTROL::LoadScene() { world().scenes().load("GamePlay 2"); }

void register_boot_timers() {
  register_component<Splash>("Splash").op("LoadMainMenu", &Splash::LoadMainMenu);
  register_component<loadingtostart>("loadingtostart")
      .field("loadingpanel", &loadingtostart::loadingpanel, "hidden 12 game seconds after the scene starts")
      .field("startpanel", &loadingtostart::startpanel, "shown 12 game seconds after the scene starts")
      .op("loading", &loadingtostart::loading);
  register_component<loadscene>("loadscene").op("scene", &loadscene::scene);
  register_component<nextscene>("nextscene").op("loadscene", &nextscene::loadscene);
  register_component<MenuCONTROL>("MenuCONTROL").op("LoadScene", &MenuCONTROL::LoadScene);
}

}  // namespace sky
