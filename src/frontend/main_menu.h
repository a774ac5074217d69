#pragma once
// The main menu: its panels (main, exit confirmation, settings, skin shop,
// level selection, loading), the coin label, the level buttons, the links,
// the menu's analytics events and ad points, and the start of a level.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/sequence.h"
#include "platform/ui/widgets.h"

namespace sky {

class MainMenu : public Behaviour {
public:
  Ref<GameObject> MainMenuPanel;
  Ref<GameObject> Button;  ///< hidden once ads are removed
  Ref<GameObject> ExitPanel;
  Ref<GameObject> settingpanel;
  Ref<GameObject> LevelSelectionPanel;
  Ref<GameObject> Loading;
  bool LoadNextSceneOnPlay = false;
  std::string SceneName;
  /// An app-open ad is still to be tried in this process (kept across menu loads).
  static inline bool AppOpenAd = true;
  Ref<Text> TotalCoins;
  std::int32_t playerCoins = 0;
  std::vector<Ref<sky::Button>> Levels;  ///< level buttons, first level first
  Ref<GameObject> shoppanel;

  void Start() override;
  void Update() override;

  void OnClickPlayBtn();
  void play();
  void loadad();
  void Letsstartad();
  void interad();
  void interadd();
  void adwaitingpanel();
  void shop();
  void OnClickBackButton();
  void OnClickExitBtn();
  void OnClickExitNoBtn();
  void quit();
  void OnClicksettingbtn();
  void OnClicksettingokBtn();
  void OnClickRateBtn();
  void OnClickMoreGamesBtn();
  void ppolicy();
  void RemoveAds();
  void AddCoins(int amount);
  /// Stores the level, shows the loading panel and loads the gameplay scene (build number 2) in the background.
  void LoadScene(int Level);
  /// Background load of build number `i`, waiting a frame at a time until it is done.
  Sequence SceneLoading(int i);

private:
  void set_root_active(bool on);
  void open_link(const char* key);
  void log_event(const char* name);
};

void register_main_menu();

}  // namespace sky
