/*
 * Answers the main menu's controls: it swaps panels, starts play, asks for ads, opens links and
 * grants coins. Start fills the coin label and the level buttons from the progress store, and
 * Update then watches the RemoveAds key. The chosen level travels through the store: LoadScene
 * writes CurrentLevel and loads one gameplay scene for every level. Ad calls go through ads(),
 * whose result is tested each time because the service can be absent.
 */
#include "frontend/main_menu.h"

#include "ads/google_ads.h"
#include "mission/progress_store.h"
#include "platform/phone/services_system.h"
#include "platform/base/log.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/services/application.h"
#include "platform/services/settings_file.h"
#include "platform/store/kv_store.h"

namespace sky {

namespace keys = progress::keys;

namespace {

// A position in the build order, used by both shop and LoadScene; reordering the build's scenes
// changes where they lead.
constexpr int kGameplayBuildIndex = 2;
constexpr int kCoinsPerGrant = 1000;

/// The ad service, or null in a run that did not boot through the splash (tests, --scene "Main Menu").
GoogleAds* ads() { return GoogleAds::instance.get(); }

}  // namespace

void MainMenu::Start() {
  if (GoogleAds* a = ads()) a->ShowBanner();
  // The flag is cleared with or without an ad service, so the request is made at most once each
  // time it is set.
  if (AppOpenAd) {
    if (GoogleAds* a = ads()) a->ShowAdIfAvailable();
    AppOpenAd = false;
  }
  playerCoins = store().get_int(keys::TotalCoins, 0);
  if (Text* label = TotalCoins.get()) label->text = std::to_string(playerCoins);
  const int unlocked = store().get_int(keys::Unlocked, 0);
  // With 2 stored, buttons 0 to 2 respond and the rest do not. An empty slot in the list is
  // skipped but still counts as a level.
  for (size_t i = 0; i < Levels.size(); ++i)
    if (sky::Button* b = Levels[i].get()) b->interactable = static_cast<int>(i) <= unlocked;
}

// RemoveAds only writes the store key; this poll is what hides the control and takes the banner
// down, with no call between the two.
void MainMenu::Update() {
  // Only 1 hides the control here, although any other non-zero value already stops the ads.
  if (store().get_int(keys::RemoveAds, 0) != 1) return;
  set_active(Button, false);
  if (GoogleAds* a = ads()) a->DestroyBanner();
}

// Switches the topmost object of this hierarchy, so everything below it, this component's own
// object included, goes on or off with it.
void MainMenu::set_root_active(bool on) { transform().root()->game_object().set_active(on); }

// LoadNextSceneOnPlay wins over the panel. With neither set, a press changes nothing on screen and
// only reaches loadad, which runs in all three cases.
void MainMenu::OnClickPlayBtn() {
  if (LoadNextSceneOnPlay) {
    world().scenes().load(SceneName);
  } else if (LevelSelectionPanel) {
    set_root_active(false);
    set_active(shoppanel, true);
  }
  loadad();
}

void MainMenu::play() { set_active(shoppanel, true); }

// PlayAd is a switch on the ad service that loadad and Letsstartad obey; interad, interadd and
// adwaitingpanel ask for their ad without consulting it.
void MainMenu::loadad() {
  if (GoogleAds* a = ads(); a && a->PlayAd) a->Showinterstial2(0);
}

void MainMenu::Letsstartad() {
  if (GoogleAds* a = ads(); a && a->PlayAd) {
    a->Showinterstial();
    debug_log("Let Start Btn");
  }
}

// The load is requested first and does not depend on the ad service, so the scene also changes in
// a run without ads.
void MainMenu::interad() {
  world().scenes().load("levelscene");
  if (GoogleAds* a = ads()) a->Showinterstial();
}

void MainMenu::interadd() {
  if (GoogleAds* a = ads()) a->Showinterstial();
}

void MainMenu::adwaitingpanel() {
  if (GoogleAds* a = ads()) a->Showinterstial();
}

// Loads the gameplay scene without writing CurrentLevel, so the level stored last stays the
// current one.
void MainMenu::shop() { world().scenes().load(kGameplayBuildIndex); }

// The root is switched on again because OnClickPlayBtn may have switched it off on the way in.
void MainMenu::OnClickBackButton() {
  set_root_active(true);
  set_active(LevelSelectionPanel, false);
}

void MainMenu::OnClickExitBtn() {
  set_active(MainMenuPanel, false);
  set_active(ExitPanel, true);
}

void MainMenu::OnClickExitNoBtn() {
  set_active(MainMenuPanel, true);
  set_active(ExitPanel, false);
  debug_log("No");
  log_event("exit");
}

void MainMenu::quit() { world().system<Application>().Quit(); }

void MainMenu::OnClicksettingbtn() {
  set_active(MainMenuPanel, false);
  set_active(settingpanel, true);
}

void MainMenu::OnClicksettingokBtn() {
  set_active(MainMenuPanel, true);
  set_active(settingpanel, false);
  debug_log("Ok");
  log_event("settingpoff");
}

void MainMenu::OnClickRateBtn() { open_link("store_page"); }

void MainMenu::OnClickMoreGamesBtn() { open_link("developer_page"); }

void MainMenu::ppolicy() { open_link("privacy_policy"); }

void MainMenu::open_link(const char* key) {
  // The addresses are settings of the build, read when pressed.
  const auto file = world().content_dir() / "config" / "links.json";
  const auto settings = load_settings_file(file);
  // An absent key gives the empty default, and the press then ends in a log line instead of
  // reaching OpenURL.
  const std::string url = SettingsReader(settings, "config/links.json").text(key, "");
  if (url.empty()) {
    debug_log(std::string("config/links.json: no address \"") + key + "\"");
    return;
  }
  world().system<Application>().OpenURL(url);
}

void MainMenu::log_event(const char* name) { world().system<ServicesSystem>().services().analytics().log_event(name); }

void MainMenu::RemoveAds() { store().set_int(keys::RemoveAds, 1); }

// The sum starts from playerCoins, the copy read at Start, and overwrites the stored total, so the
// copy must agree with the store when this runs. From 2500 the field, the store and the label all
// go to 3500. Near the top of the int range the addition stops at the maximum and does not wrap to
// a negative total.
void MainMenu::AddCoins(int /*amount*/) {
  // Every grant is the same 1000, whatever the control passes.
  playerCoins = saturating_add(playerCoins, kCoinsPerGrant);
  store().set_int(keys::TotalCoins, playerCoins);
  if (Text* label = TotalCoins.get()) label->text = std::to_string(playerCoins);
}

// The level is stored before the load begins, so the gameplay scene finds it when it reads the
// key: LoadScene(4) stores 4 and loads build index 2.
void MainMenu::LoadScene(int Level) {
  store().set_int(keys::CurrentLevel, Level);
  // The level selection may have switched the menu's own hierarchy off; the load runs on it.
  set_root_active(true);
  set_active(LevelSelectionPanel, false);
  set_active(Loading, true);
  // Always the gameplay scene: the stored level says which mission it plays.
  start_sequence(SceneLoading(kGameplayBuildIndex));
  // Asked for once the load is under way. LevelSelectionAd is a separate switch from PlayAd, so
  // this ad can be on while the play control's is off.
  if (GoogleAds* a = ads(); a && a->LevelSelectionAd) a->Showinterstial();
}

// Starts the load and then looks once per frame until it is done; a null handle ends the sequence
// at once. The index is taken by value, so it lives in the coroutine's own frame across the waits.
Sequence MainMenu::SceneLoading(int i) {
  auto load = world().scenes().load_async(i);
  while (load && !load->done) co_await next_frame();
}

// Scene bindings reach the methods by these strings, so the spellings have to stay in step with
// the scenes that use them.
void register_main_menu() {
  register_component<MainMenu>("MainMenu")
      .field("MainMenuPanel", &MainMenu::MainMenuPanel, "the main panel, swapped with the exit and settings panels")
      .field("Button", &MainMenu::Button, "hidden once ads are removed")
      .field("ExitPanel", &MainMenu::ExitPanel, "the exit confirmation panel")
      .field("settingpanel", &MainMenu::settingpanel, "the settings panel")
      .field("LevelSelectionPanel", &MainMenu::LevelSelectionPanel, "the level selection panel; while set, play opens the skin shop and the back control closes it")
      .field("Loading", &MainMenu::Loading, "the loading panel, shown while a level loads in the background")
      .field("LoadNextSceneOnPlay", &MainMenu::LoadNextSceneOnPlay, "the play control loads SceneName instead of opening the shop")
      .field("SceneName", &MainMenu::SceneName, "scene loaded by the play control when LoadNextSceneOnPlay is set")
      .field("TotalCoins", &MainMenu::TotalCoins, "label that shows the player's coins")
      .field("playerCoins", &MainMenu::playerCoins, "the player's coins, read from the save at start (coins)")
      .field("Levels", &MainMenu::Levels, "level buttons, first level first")
      .field("shoppanel", &MainMenu::shoppanel, "the skin shop panel, opened by the play control")
      .op("OnClickPlayBtn", &MainMenu::OnClickPlayBtn)
      .op("play", &MainMenu::play)
      .op("loadad", &MainMenu::loadad)
      .op("Letsstartad", &MainMenu::Letsstartad)
      .op("interad", &MainMenu::interad)
      .op("interadd", &MainMenu::interadd)
      .op("adwaitingpanel", &MainMenu::adwaitingpanel)
      .op("shop", &MainMenu::shop)
      .op("OnClickBackButton", &MainMenu::OnClickBackButton)
      .op("OnClickExitBtn", &MainMenu::OnClickExitBtn)
      .op("OnClickExitNoBtn", &MainMenu::OnClickExitNoBtn)
      .op("quit", &MainMenu::quit)
      .op("OnClicksettingbtn", &MainMenu::OnClicksettingbtn)
      .op("OnClicksettingokBtn", &MainMenu::OnClicksettingokBtn)
      .op("OnClickRateBtn", &MainMenu::OnClickRateBtn)
      .op("OnClickMoreGamesBtn", &MainMenu::OnClickMoreGamesBtn)
      .op("ppolicy", &MainMenu::ppolicy)
      .op("RemoveAds", &MainMenu::RemoveAds)
      .op("AddCoins", &MainMenu::AddCoins)
      .op("LoadScene", &MainMenu::LoadScene)
      .sequence("SceneLoading", &MainMenu::SceneLoading);
}

}  // namespace sky
