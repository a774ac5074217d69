#pragma once
// The small components that hop between boot scenes: each schedules one
// delayed call (game time) before its first frame, and the call loads the
// next scene or swaps two panels.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace sky {

/// The splash: 5 s after its scene starts, loads the scene that follows it in build order.
class Splash : public Behaviour {
public:
  void Start() override;
  void LoadMainMenu();
};

/// 12 s after its scene starts, hides `loadingpanel` and shows `startpanel`; loads nothing.
class loadingtostart : public Behaviour {
public:
  Ref<GameObject> loadingpanel;
  Ref<GameObject> startpanel;
  void Start() override;
  void loading();
};

/// 5 s after its scene starts, loads "Main Menu".
class loadscene : public Behaviour {
public:
  void Start() override;
  void scene();
};

/// The twin of loadscene under another operation name.
class nextscene : public Behaviour {
public:
  void Start() override;
  void loadscene();
};

/// A control's way into the gameplay scene by name.
class MenuCONTROL : public Behaviour {
public:
  void LoadScene();
};

void register_boot_timers();

}  // namespace sky
