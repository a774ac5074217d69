// The skin shop through its panel: first opening, paging (the skin goes on
// the hero's shared material whether owned or not), buying at and under the
// price, choosing, the way home, and the purse label.
#include "frontend/shop.h"

#include <gtest/gtest.h>

#include "ads/google_ads.h"
#include "front_world.h"
#include "platform/render/material.h"
#include "platform/store/kv_store.h"

namespace sky::test {
namespace {

// Skins a (free), b (200), c (500), d (1000) unless a test gives its own list.
std::string shop_scene(const std::string& skins = R"(["texture:skins/a.png", "texture:skins/b.png",
    "texture:skins/c.png", "texture:skins/d.png"])",
                       const std::string& prices = "[0, 200, 500, 1000]", bool with_ads = false) {
  // Skins and prices are spliced in as JSON arrays and matched by index, so a test can make them
  // differ in length. The refusal panel and the level panel are not children of the shop and start
  // hidden. The purse label sits on the object that also holds its Text.
  return std::string(R"({"objects": [)") + (with_ads ? std::string(kAdsObjects) + "," : "") + R"(
    {"id": "shop", "name": "Shop", "components": [{"type": "Shop", "NextBtn": "#next", "PreviousBtn": "#prev",
      "PriceBtn": "#buy", "SelectBtn": "#select", "NoAdPanel": "#short", "Skins": )" + skins +
         R"(, "SkinPrice": )" + prices + R"(, "PriceText": "#price/Text", "Playerm": "material:hero",
      "levelpanel": "#levels"}]},
    {"id": "next", "name": "Next", "parent": "#shop"}, {"id": "prev", "name": "Previous", "parent": "#shop"},
    {"id": "buy", "name": "Buy", "parent": "#shop"}, {"id": "select", "name": "Select", "parent": "#shop"},
    {"id": "price", "name": "Price", "parent": "#buy", "components": [{"type": "Text", "text": "-"}]},
    {"id": "short", "name": "NotEnoughCoins", "active": false},
    {"id": "levels", "name": "LevelPanel", "active": false},
    {"id": "cash", "name": "Cash", "components": [{"type": "cashText", "CoinText": "#cash/Text"}, {"type": "Text"}]}
  ]})";
}

struct ShopRun {
  // EXPECT is used because ASSERT returns from the function, which a constructor does not allow. A
  // failed load therefore still goes on to the next line.
  explicit ShopRun(const std::string& scene = shop_scene()) : fw(Scenes{{"Main Menu", scene}}) {
    EXPECT_TRUE(fw.load("Main Menu"));
    fw.frames();
  }
  Shop& shop() { return *fw.tw().component<Shop>("Shop"); }
  // The operation is called by name, as a button in a scene would do it, and one frame is run so
  // that the labels and the hero have caught up before they are read.
  void op(const char* name) {
    ASSERT_TRUE(fw.world().call(shop(), name)) << name;
    fw.frames();
  }
  std::string texture() { return fw.world().system<MaterialLibrary>().main_texture(MaterialRef{{"hero"}}).name; }
  std::string price() { return fw.tw().component<Text>("Shop/Buy/Price")->text; }
  bool shown(const char* path) { return fw.active(path); }
  FrontWorld fw;
};

TEST(Shop, FirstOpeningShowsTheFirstSkinOwned) {
  ShopRun r;
  EXPECT_EQ(r.texture(), "skins/a.png");
  // Nothing was stored before the load, so the shop itself wrote this key when it opened.
  EXPECT_EQ(r.fw.store().get_string("skin0"), "Unlocked");
  EXPECT_TRUE(r.shown("Shop/Select"));
  EXPECT_FALSE(r.shown("Shop/Buy"));
  EXPECT_FALSE(r.shown("Shop/Previous"));
  EXPECT_TRUE(r.shown("Shop/Next"));
  EXPECT_EQ(r.price(), "0");

  // With one skin the first is also the last, so both arrows are hidden. The operations are called
  // all the same, since the index has to hold without the arrows guarding it.
  ShopRun single(shop_scene(R"(["texture:skins/a.png"])", "[0]"));
  EXPECT_FALSE(single.shown("Shop/Previous"));
  EXPECT_FALSE(single.shown("Shop/Next"));
  single.op("Next");
  single.op("Previous");
  EXPECT_EQ(single.shop().CurrentSkin, 0);
}

TEST(Shop, PagingPutsEachSkinOnTheHeroOwnedOrNotAndStopsAtTheEnds) {
  ShopRun r;
  r.op("Previous");
  EXPECT_EQ(r.shop().CurrentSkin, 0) << "nothing before the first";
  const char* textures[] = {"skins/b.png", "skins/c.png", "skins/d.png"};
  const char* prices[] = {"200", "500", "1000"};
  // Step i shows skin i + 1, so both arrays begin with the second skin.
  for (int i = 0; i < 3; ++i) {
    r.op("Next");
    EXPECT_EQ(r.texture(), textures[i]) << "a locked skin is worn while shown";
    EXPECT_EQ(r.price(), prices[i]);
    EXPECT_TRUE(r.shown("Shop/Buy"));
    EXPECT_FALSE(r.shown("Shop/Select"));
  }
  EXPECT_FALSE(r.shown("Shop/Next")) << "hidden on the last skin";
  EXPECT_TRUE(r.shown("Shop/Previous"));
  // The index stays at 3, the last of four skins. One Previous then leads to skin 2, which is
  // skins/c.png.
  r.op("Next");
  EXPECT_EQ(r.shop().CurrentSkin, 3);
  r.op("Previous");
  EXPECT_EQ(r.texture(), "skins/c.png");
}

TEST(Shop, BuyingAtExactlyThePriceEmptiesThePurseAndOneShortShowsThePanel) {
  struct Case {
    int coins;
    bool bought;
  };
  // The price is 500: a purse of 500 ends at 0, 499 is refused and keeps its 499, and 900 leaves
  // 400.
  for (const Case c : {Case{500, true}, Case{499, false}, Case{900, true}}) {
    ShopRun r;
    // The purse is filled after the shop has opened, so both the purchase and the label have to
    // read the store again.
    r.fw.store().set_int("coins", c.coins);
    r.op("Next");
    r.op("Next");  // skin 2, 500 coins
    r.op("BuySkin");
    EXPECT_EQ(r.fw.store().get_string("skin2", "Locked"), c.bought ? "Unlocked" : "Locked") << c.coins;
    EXPECT_EQ(r.fw.store().get_int("coins"), c.bought ? c.coins - 500 : c.coins) << c.coins;
    EXPECT_EQ(r.shown("NotEnoughCoins"), !c.bought) << c.coins;
    // Once owned, the skin shows "0" in place of its price, and Select takes the place of Buy.
    EXPECT_EQ(r.price(), c.bought ? "0" : "500") << c.coins;
    EXPECT_EQ(r.shown("Shop/Select"), c.bought) << c.coins;
    EXPECT_EQ(r.fw.tw().component<Text>("Cash")->text, std::to_string(c.bought ? c.coins - 500 : c.coins))
        << "the purse label follows every frame";
  }
}

TEST(Shop, ASkinWithoutAPriceIsNotForSale) {
  ShopRun r(shop_scene(R"(["texture:skins/a.png", "texture:skins/b.png"])", "[0]"));
  EXPECT_TRUE(r.fw.tw().log().contains("Shop: 2 skins but 1 prices; a skin without a price is not for sale"));
  // A million coins rule out a lack of money as the reason for the refusal below.
  r.fw.store().set_int("coins", 1000000);
  r.op("Next");
  // The scene text is also "-", but opening on skin 0 has already replaced it with "0", so this
  // dash was written by paging.
  EXPECT_EQ(r.price(), "-");
  r.op("BuySkin");
  EXPECT_EQ(r.fw.store().get_string("skin1", "Locked"), "Locked");
  EXPECT_EQ(r.fw.store().get_int("coins"), 1000000);
  EXPECT_TRUE(r.shown("NotEnoughCoins"));
}

TEST(Shop, ChoosingAsksForAnAdOnlyForAnOwnedSkin) {
  FrontWorld fw(Scenes{{"Main Menu", shop_scene(R"(["texture:skins/a.png", "texture:skins/b.png"])", "[0, 200]", true)}});
  ASSERT_TRUE(fw.load("Main Menu"));
  fw.seconds(3);  // the interstitials are loaded
  Shop& shop = *fw.tw().component<Shop>("Shop");
  // The shop is called directly and no frame runs between paging and choosing, so the choice must
  // not depend on a frame having passed. Skin 1 costs 200 and is not owned.
  shop.Next();
  shop.SelectedSkin();
  fw.frames();
  EXPECT_FALSE(fw.active("LevelPanel")) << "a locked skin cannot be chosen";
  EXPECT_FALSE(fw.active("GoogleAds/AdCanvace")) << "nor does it ask for an ad";
  EXPECT_FALSE(fw.store().has_key("CurrentSkin"));
  shop.Previous();
  shop.SelectedSkin();
  fw.frames();
  EXPECT_TRUE(fw.active("LevelPanel"));
  EXPECT_TRUE(fw.active("GoogleAds/AdCanvace")) << "the interstitial's waiting panel";
  // The default of -1 tells a stored skin 0 from a key that was never written.
  EXPECT_EQ(fw.store().get_int("CurrentSkin", -1), 0);
}

TEST(Shop, LeavingOnALockedSkinKeepsItOnTheHeroUntilTheShopOpensAgain) {
  // The shop is placed in Level, so that going home to the Main Menu is a visible change of scene.
  FrontWorld fw(Scenes{{"Level", shop_scene()}});
  ASSERT_TRUE(fw.load("Level"));
  fw.frames();
  Shop* shop = fw.tw().component<Shop>("Shop");
  shop->Next();
  shop->SceneHome();
  fw.frames();
  EXPECT_EQ(fw.scene(), "Main Menu");
  // The library belongs to the world and not to a scene, so this reference stays good across the
  // second load. The shop pointer does not and is left alone after SceneHome.
  MaterialLibrary& materials = fw.world().system<MaterialLibrary>();
  EXPECT_EQ(materials.main_texture(MaterialRef{{"hero"}}).name, "skins/b.png");
  ASSERT_TRUE(fw.load("Level"));
  fw.frames();
  // Skin 1 was only looked at and not selected, so no "CurrentSkin" is stored and the new shop
  // puts the first skin back on the hero.
  EXPECT_EQ(materials.main_texture(MaterialRef{{"hero"}}).name, "skins/a.png") << "a new shop starts at skin 0";
}

}  // namespace
}  // namespace sky::test
