// The main menu through its scene: start-up (banner, app-open ad, coins,
// level buttons), the every-frame ads-removed rule, its panels, events,
// links and quit, and the start of a level in the background.
#include "frontend/main_menu.h"

#include <gtest/gtest.h>

#include "ads/google_ads.h"
#include "front_world.h"
#include "platform/services/application.h"
#include "platform/store/kv_store.h"

namespace sky::test {
namespace {

// The menu's own hierarchy under "Menu"; the shop and the level selection
// with its loading panel beside it, as the play button switches the menu off.
std::string menu_scene(int level_buttons = 5, const std::string& menu_fields = "") {
  // Both strings grow together: levels holds the button objects and ids the references to them.
  // For two buttons ids is "#l0/Button", "#l1/Button". Each object begins with a comma because it
  // follows the LevelSelection object in the list.
  std::string levels, ids;
  for (int i = 0; i < level_buttons; ++i) {
    levels += R"(, {"id": "l)" + std::to_string(i) + R"(", "name": "Level)" + std::to_string(i) +
              R"(", "parent": "#sel", "components": [{"type": "Button"}]})";
    ids += std::string(i ? ", " : "") + "\"#l" + std::to_string(i) + "/Button\"";
  }
  // The text of menu_fields lands behind the built-in fields, so it has to begin with a comma.
  // Tests that pass a null for a panel rely on a repeated key replacing the earlier value.
  return R"({"objects": [
    {"id": "menu", "name": "Menu", "components": [{"type": "MainMenu", "MainMenuPanel": "#main", "Button": "#noads",
      "ExitPanel": "#exit", "settingpanel": "#set", "LevelSelectionPanel": "#sel", "Loading": "#load",
      "TotalCoins": "#coins/Text", "shoppanel": "#shop", "Levels": [)" + ids + "]" + menu_fields + R"(}]},
    {"id": "main", "name": "MainPanel", "parent": "#menu"},
    {"id": "noads", "name": "NoAds", "parent": "#main"},
    {"id": "coins", "name": "Coins", "parent": "#main", "components": [{"type": "Text", "text": "-"}]},
    {"id": "exit", "name": "ExitPanel", "parent": "#menu", "active": false},
    {"id": "set", "name": "SettingsPanel", "parent": "#menu", "active": false},
    {"id": "load", "name": "Loading", "parent": "#menu", "active": false},
    {"id": "shop", "name": "Shop", "active": false},
    {"id": "sel", "name": "LevelSelection", "active": false})" +
         levels + "]}";
}

// The boot scene with the one ad service; the menu loads after it.
std::string splash_with_ads() { return std::string(R"({"objects": [)") + kAdsObjects + "]}"; }

// The result is dereferenced unchecked, so a scene with the menu must be loaded. The lookup also
// has to work while the menu object is switched off, as it is after the play button.
MainMenu& menu(FrontWorld& fw) { return *fw.tw().component<MainMenu>("Menu"); }

// A failed ASSERT here leaves only this helper. The test that called it is marked as failed but
// runs on.
void call(FrontWorld& fw, const char* op, const nlohmann::json* arg = nullptr) {
  ASSERT_TRUE(fw.world().call(menu(fw), op, arg)) << op;
}

class Menu : public ::testing::Test {
protected:
  // The flag is static and the first menu start clears it, so without this reset the outcome of a
  // test would depend on the tests run before it.
  void SetUp() override { MainMenu::AppOpenAd = true; }  // as in a fresh process
};

TEST_F(Menu, FirstRunShowsNoCoinsAndOnlyTheFirstLevelButton) {
  struct Case {
    int unlocked;  // -1: absent
    std::vector<bool> usable;
  };
  // Button i is usable when i is at most "Unlocked", counted from 0: the value 3 opens buttons 0
  // to 3. A missing key acts like 0, and 40, past the last button, opens all five.
  const Case cases[] = {
      {-1, {true, false, false, false, false}},
      {0, {true, false, false, false, false}},
      {3, {true, true, true, true, false}},
      {40, {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    FrontWorld fw(Scenes{{"Main Menu", menu_scene(5)}});
    if (c.unlocked >= 0) fw.store().set_int("Unlocked", c.unlocked);
    ASSERT_TRUE(fw.load("Main Menu"));
    fw.frames();
    for (size_t i = 0; i < c.usable.size(); ++i)
      EXPECT_EQ(fw.tw().component<Button>("LevelSelection/Level" + std::to_string(i))->interactable, c.usable[i])
          << "\"Unlocked\" = " << c.unlocked << ", button " << i;
    // The scene text is "-", so the "0" was written by the menu for a missing "TotalCoins".
    EXPECT_EQ(fw.tw().component<Text>("Menu/MainPanel/Coins")->text, "0");
  }
}

TEST_F(Menu, AddCoinsGrants1000WhateverTheArgumentAndLeavesThePurse) {
  FrontWorld fw(Scenes{{"Main Menu", menu_scene()}});
  fw.store().set_int("TotalCoins", 250);
  fw.store().set_int("coins", 40);
  ASSERT_TRUE(fw.load("Main Menu"));
  fw.frames();
  EXPECT_EQ(fw.tw().component<Text>("Menu/MainPanel/Coins")->text, "250");
  // Two different arguments show that neither is used: 250 becomes 1250 with 50 and then 2250 with
  // 0, where adding the argument would have given 300 twice.
  const nlohmann::json fifty = 50, zero = 0;
  call(fw, "AddCoins", &fifty);
  EXPECT_EQ(fw.store().get_int("TotalCoins"), 1250);
  EXPECT_EQ(fw.tw().component<Text>("Menu/MainPanel/Coins")->text, "1250");
  call(fw, "AddCoins", &zero);
  EXPECT_EQ(fw.store().get_int("TotalCoins"), 2250);
  EXPECT_EQ(menu(fw).playerCoins, 2250);
  EXPECT_EQ(fw.store().get_int("coins"), 40) << "the shop's purse is another counter";
}

TEST_F(Menu, RemovedAdsHideTheControlAndDestroyTheBannerEveryFrame) {
  struct Case {
    int value;
    bool hidden;
  };
  // Only the value 1 counts as removed. The 2 is there to catch a check that merely asks for a
  // value other than zero.
  for (const Case c : {Case{1, true}, Case{2, false}, Case{0, false}}) {
    FrontWorld fw(Scenes{{"Splash", splash_with_ads()}, {"Main Menu", menu_scene()}});
    // The menu scene holds no ad service, so Splash has to be loaded first. Its GoogleAds object
    // lives on into the menu.
    ASSERT_TRUE(fw.load("Splash"));
    fw.seconds(3);  // the banner is loaded by now
    ASSERT_TRUE(fw.load("Main Menu"));
    fw.frames();
    ASSERT_TRUE(GoogleAds::instance) << "kept across the load";
    ASSERT_TRUE(GoogleAds::instance->bannerView);
    // The key changes after the menu has started and run a frame, so a check made at start-up
    // alone would miss it. One frame follows, which gives the one log line expected below.
    fw.store().set_int("RemoveAds", c.value);
    fw.frames();
    EXPECT_EQ(fw.active("Menu/MainPanel/NoAds"), !c.hidden) << "\"RemoveAds\" = " << c.value;
    EXPECT_EQ(GoogleAds::instance->bannerView == nullptr, c.hidden) << "\"RemoveAds\" = " << c.value;
    EXPECT_EQ(fw.lines("DetroyBanner"), c.hidden ? 1 : 0);
  }
  FrontWorld fw(Scenes{{"Main Menu", menu_scene()}});
  ASSERT_TRUE(fw.load("Main Menu"));
  // The operation stores the key, and the frame after it hides the control by the same rule as in
  // the loop above.
  call(fw, "RemoveAds");
  fw.frames();
  EXPECT_EQ(fw.store().get_int("RemoveAds"), 1);
  EXPECT_FALSE(fw.active("Menu/MainPanel/NoAds")) << "without an ad service the control still goes";
}

TEST_F(Menu, LoadSceneStoresTheLevelAndLoadsBuildNumberTwoInTheBackground) {
  // Both levels end in the same scene, so the number reaches the gameplay only through
  // "CurrentLevel". Level 0 also shows that zero is stored, as a missing key would read -1.
  for (int level : {7, 0}) {
    FrontWorld fw(Scenes{{"Main Menu", menu_scene()}});
    ASSERT_TRUE(fw.load("Main Menu"));
    fw.frames();
    call(fw, "OnClickPlayBtn");  // menu away, shop up
    ASSERT_FALSE(fw.active("Menu"));
    // The level selection is switched on by hand, since the play button brings up only the shop.
    // LoadScene is thus called while the menu's own object is inactive, the state in which a level
    // is picked.
    fw.tw().find("LevelSelection")->set_active(true);
    const nlohmann::json arg = level;
    call(fw, "LoadScene", &arg);
    EXPECT_EQ(fw.store().get_int("CurrentLevel", -1), level);
    EXPECT_TRUE(fw.active("Menu")) << "the menu's own hierarchy is back on for the load";
    EXPECT_TRUE(fw.active("Menu/Loading"));
    EXPECT_FALSE(fw.active("LevelSelection"));
    EXPECT_EQ(fw.scene(), "Main Menu") << "not at once";
    // The background load may take several frames. Ten are allowed, and the check after the loop
    // fails if the scene has not changed by then.
    for (int i = 0; i < 10 && fw.scene() == "Main Menu"; ++i) fw.frames();
    EXPECT_EQ(fw.scene(), kFrontBuild[2]) << "level " << level << " plays in build number 2";
  }
}

TEST_F(Menu, LevelStartAsksForAnInterstitialOnlyUnderItsFlagAndNotWithAdsRemoved) {
  struct Case {
    bool flag;
    int remove_ads;
    int expected;
  };
  // The first row is the only one that shows an ad: the second lacks the flag, and in the third
  // "RemoveAds" overrules it.
  for (const Case c : {Case{true, 0, 1}, Case{false, 0, 0}, Case{true, 1, 0}}) {
    FrontWorld fw(Scenes{{"Splash", splash_with_ads()}, {"Main Menu", menu_scene()}});
    ASSERT_TRUE(fw.load("Splash"));
    fw.seconds(3);
    ASSERT_TRUE(fw.load("Main Menu"));
    // The flag is set on the service that came over from Splash, and before LoadScene, which is
    // what has to look at it.
    GoogleAds::instance->LevelSelectionAd = c.flag;
    fw.store().set_int("RemoveAds", c.remove_ads);
    // The count is taken just before the call, so interstitials shown earlier in the run do not
    // enter the difference.
    const int before = fw.lines("@ads interstitial.show ");
    const nlohmann::json arg = 3;
    call(fw, "LoadScene", &arg);
    fw.seconds(3);
    EXPECT_EQ(fw.scene(), kFrontBuild[2]);
    EXPECT_EQ(fw.lines("@ads interstitial.show ") - before, c.expected)
        << "flag " << c.flag << ", RemoveAds " << c.remove_ads << "\n" << fw.tw().log().text();
  }
}

TEST_F(Menu, AppOpenAdIsTriedAtTheFirstMenuStartOfTheProcessOnly) {
  FrontWorld fw(Scenes{{"Splash", splash_with_ads()}, {"Main Menu", menu_scene()}});
  ASSERT_TRUE(fw.load("Splash"));
  fw.seconds(3.5);  // the app-open ad is loaded by now
  ASSERT_TRUE(fw.load("Main Menu"));
  fw.frames();
  EXPECT_EQ(fw.lines("AppOpenShowing"), 1);
  EXPECT_FALSE(MainMenu::AppOpenAd);
  fw.seconds(10);
  // Each round leaves for another scene and comes back. With the first visit that makes three menu
  // starts, hence the three "ShowBanner" lines below.
  for (int visit = 0; visit < 2; ++visit) {
    ASSERT_TRUE(fw.load("Level"));
    fw.frames();
    ASSERT_TRUE(fw.load("Main Menu"));
    fw.seconds(1);
  }
  // Both outcomes of a request are added up, so a second try that found no ad would be noticed as
  // well as one that showed it.
  EXPECT_EQ(fw.lines("AppOpenShowing") + fw.lines("adnotavailable"), 1) << "coming back never asks again";
  EXPECT_EQ(fw.lines("ShowBanner"), 3) << "the banner is asked for at every menu start";

  // SetUp runs once per test and the first world has already used the flag up, so it is raised
  // again by hand.
  MainMenu::AppOpenAd = true;
  FrontWorld bare(Scenes{{"Main Menu", menu_scene()}});
  ASSERT_TRUE(bare.load("Main Menu"));
  bare.frames();
  EXPECT_FALSE(MainMenu::AppOpenAd) << "spent even when there was no ad service to ask";
}

TEST_F(Menu, PlayButtonRoutes) {
  struct Case {
    std::string fields;
    bool menu_after, shop_after;
    std::string scene_after;
  };
  const Case cases[] = {
      {"", false, true, "Main Menu"},
      {R"(, "LoadNextSceneOnPlay": true, "SceneName": "levelscene")", true, false, "levelscene"},
      {R"(, "LevelSelectionPanel": null)", true, false, "Main Menu"},  // no panel: nothing changes
  };
  for (const Case& c : cases) {
    FrontWorld fw(Scenes{{"Splash", splash_with_ads()}, {"Main Menu", menu_scene(5, c.fields)}});
    ASSERT_TRUE(fw.load("Splash"));
    fw.seconds(3);
    ASSERT_TRUE(fw.load("Main Menu"));
    fw.frames();
    call(fw, "OnClickPlayBtn");
    fw.frames();
    // The panels belong to the Main Menu scene and are compared only while it is active. For the
    // row that loads levelscene the two panel values are not read.
    if (c.scene_after == "Main Menu") {
      EXPECT_EQ(fw.active("Menu"), c.menu_after) << c.fields;
      EXPECT_EQ(fw.active("Shop"), c.shop_after) << c.fields;
    }
    EXPECT_EQ(fw.scene(), c.scene_after) << c.fields;
    EXPECT_TRUE(fw.active("GoogleAds/AdCanvace")) << c.fields << ": loadad asks for the second interstitial";
  }
}

TEST_F(Menu, ExitAndSettingsPanelsLogTheirEvents) {
  FrontWorld fw(Scenes{{"Main Menu", menu_scene()}});
  ASSERT_TRUE(fw.load("Main Menu"));
  fw.frames();
  call(fw, "OnClickExitBtn");
  EXPECT_FALSE(fw.active("Menu/MainPanel"));
  EXPECT_TRUE(fw.active("Menu/ExitPanel"));
  call(fw, "OnClickExitNoBtn");
  EXPECT_TRUE(fw.active("Menu/MainPanel"));
  EXPECT_FALSE(fw.active("Menu/ExitPanel"));
  call(fw, "OnClicksettingbtn");
  EXPECT_FALSE(fw.active("Menu/MainPanel"));
  EXPECT_TRUE(fw.active("Menu/SettingsPanel"));
  call(fw, "OnClicksettingokBtn");
  EXPECT_TRUE(fw.active("Menu/MainPanel"));
  EXPECT_FALSE(fw.active("Menu/SettingsPanel"));
  // The lines are counted over all four calls, so opening and closing a panel together give one
  // event.
  EXPECT_EQ(fw.lines("@analytics log_event exit ok"), 1);
  EXPECT_EQ(fw.lines("@analytics log_event settingpoff ok"), 1);

  // Panels the scene leaves unset are skipped.
  FrontWorld bare(Scenes{{"Main Menu", menu_scene(1, R"(, "MainMenuPanel": null, "ExitPanel": null, "settingpanel": null)")}});
  ASSERT_TRUE(bare.load("Main Menu"));
  // The nulls replace the panel references only. The objects are still in the scene, so MainPanel
  // staying active shows that a call without a reference left it alone.
  for (const char* op : {"OnClickExitBtn", "OnClickExitNoBtn", "OnClicksettingbtn", "OnClicksettingokBtn"}) call(bare, op);
  EXPECT_TRUE(bare.active("Menu/MainPanel"));
}

TEST_F(Menu, LinksOpenTheConfiguredAddressesAndQuitEndsTheRun) {
  FrontWorld fw(Scenes{{"Main Menu", menu_scene()}});
  ASSERT_TRUE(fw.load("Main Menu"));
  // The expected addresses are read from the configuration that FrontWorld copies into its content
  // folder, so a changed link needs no change here.
  const auto links = nlohmann::json::parse(std::ifstream(source_content_dir() / "config" / "links.json"));
  const std::pair<const char*, const char*> ops[] = {
      {"OnClickRateBtn", "store_page"}, {"OnClickMoreGamesBtn", "developer_page"}, {"ppolicy", "privacy_policy"}};
  for (const auto& [op, key] : ops) {
    call(fw, op);
    EXPECT_TRUE(fw.tw().log().contains("@browser " + links[key].get<std::string>())) << op;
  }
  for (const char* key : {"store_page", "developer_page"})
    EXPECT_NE(links[key].get<std::string>().find("hl=en&gl=US"), std::string::npos) << key << ": the US English page";

  fw.store().set_int("coins", 77);
  call(fw, "quit");
  EXPECT_TRUE(fw.world().system<Application>().quit_requested());
  // A second store opened on the same file sees only what has been written to disk, not the values
  // the running world holds in memory.
  KeyValueStore reopened;
  reopened.open(fw.tw().store_file());
  EXPECT_EQ(reopened.get_int("coins"), 77) << "durable before the run ends";
}

TEST_F(Menu, EveryOperationWorksWithoutAnAdService) {
  FrontWorld fw(Scenes{{"Main Menu", menu_scene()}});
  ASSERT_TRUE(fw.load("Main Menu"));
  fw.frames();
  // The order matters at the end: OnClickPlayBtn switches the menu object off, so it comes last. A
  // frame after each call lets work put off to the next frame run too.
  for (const char* op : {"play", "loadad", "Letsstartad", "interadd", "adwaitingpanel", "OnClickBackButton",
                         "OnClickExitBtn", "OnClickExitNoBtn", "OnClicksettingbtn", "OnClicksettingokBtn", "RemoveAds",
                         "OnClickPlayBtn"}) {
    call(fw, op);
    fw.frames();
  }
  // This call stands outside the loop because it leaves the scene, after which menu() would find
  // no component. It also has to work with the menu object switched off by OnClickPlayBtn.
  call(fw, "interad");
  fw.frames();
  EXPECT_EQ(fw.scene(), "levelscene");
  EXPECT_FALSE(fw.tw().log().contains("Let Start Btn")) << "that line goes with the ad it reports";
}

}  // namespace
}  // namespace sky::test
