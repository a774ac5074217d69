// What the player chose and owns outlives the screen it was chosen on: the
// suit picked in the shop is worn at the next start, the menu shows the purse
// the shop spends, and a refused purchase says why.
#include <gtest/gtest.h>

#include "frontend/shop.h"
#include "platform/render/material.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

std::string hero_texture(TestWorld& tw) {
  MaterialRef hero;
  hero.name = "hero";
  return tw.world().system<MaterialLibrary>().main_texture(hero).name;
}

TEST(ChosenSkin, TheSuitChosenLastRunIsWornFromTheBootAndTheShopOpensOnIt) {
  struct Case {
    const char* why;
    int chosen;        // "CurrentSkin", -1: none stored
    bool owned;        // its key reads "Unlocked"
    const char* worn;  // the hero's texture after the boot
    int shown;         // the skin the shop opens on
  };
  const Case cases[] = {
      {"first run", -1, false, "skins/crimson.png", 0},
      {"an owned suit", 2, true, "skins/jungle.png", 2},
      {"the fifth suit", 4, true, "skins/frost.png", 4},
      {"a suit no longer owned (a damaged save)", 3, false, "skins/crimson.png", 0},
      {"an index past the skins", 9, true, "skins/crimson.png", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TestWorld tw;
    if (c.chosen >= 0) {
      tw.store().set_int("CurrentSkin", c.chosen);
      if (c.owned) tw.store().set_string("skin" + std::to_string(c.chosen), "Unlocked");
    }
    ASSERT_TRUE(tw.load_scene("Splash"));
    tw.step();
    EXPECT_EQ(hero_texture(tw), c.worn);
    ASSERT_TRUE(tw.load_scene("Main Menu"));
    tw.step();
    tw.component<Button>("Menu/MainPanel/Play")->click();
    tw.step(2);
    EXPECT_EQ(tw.component<Shop>("ShopCanvas")->CurrentSkin, c.shown);
    EXPECT_EQ(hero_texture(tw), c.worn) << "the shop shows the suit the hero wears";
  }
}

TEST(MenuMoney, TheMenuShowsThePurseTheShopSpendsAndNamesTheBonusCounter) {
  TestWorld tw;
  tw.store().set_int("coins", 700);
  tw.store().set_int("TotalCoins", 3000);
  ASSERT_TRUE(tw.load_scene("Main Menu"));
  tw.step();
  EXPECT_EQ(tw.component<Text>("Menu/MainPanel/Coins/Value")->text, "700");
  EXPECT_EQ(tw.component<Text>("Menu/MainPanel/Coins/Caption")->text, "Coins");
  EXPECT_EQ(tw.component<Text>("Menu/MainPanel/Bonus/Value")->text, "3000");
  EXPECT_EQ(tw.component<Text>("Menu/MainPanel/Bonus/Caption")->text, "Bonus points");
  tw.component<Button>("Menu/MainPanel/AddCoins")->click();
  tw.step();
  EXPECT_EQ(tw.component<Text>("Menu/MainPanel/Bonus/Value")->text, "4000");
  EXPECT_EQ(tw.component<Text>("Menu/MainPanel/Coins/Value")->text, "700") << "the grant is not spendable coins";
  EXPECT_EQ(tw.store().get_int("coins", 0), 700);

  // The shop: a suit it cannot sell says its price and the purse.
  tw.component<Button>("Menu/MainPanel/Play")->click();
  tw.step(2);
  tw.component<Button>("ShopCanvas/Next")->click();  // midnight, 500: bought
  tw.step();
  tw.component<Button>("ShopCanvas/Buy")->click();
  tw.step();
  EXPECT_EQ(tw.store().get_int("coins", 0), 200);
  EXPECT_EQ(tw.component<Text>("ShopCanvas/TopBar/Cash")->text, "200");
  tw.component<Button>("ShopCanvas/Next")->click();  // jungle, 1000: refused
  tw.step();
  tw.component<Button>("ShopCanvas/Buy")->click();
  tw.step();
  ASSERT_TRUE(tw.find("ShopCanvas/NotEnoughCoins")->active_self());
  EXPECT_EQ(tw.component<Text>("ShopCanvas/NotEnoughCoins/Why")->text, "This suit costs 1000 coins. You have 200.");
}

}  // namespace
}  // namespace sky::test
