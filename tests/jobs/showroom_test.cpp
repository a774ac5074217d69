/*
 * Runs three car screens side by side in one generated scene and checks how they browse, sell and
 * hand over cars. The scene text is assembled from JSON pieces, and a small harness seeds the
 * store, loads the scene and calls the screens' operations by name, running a frame after each
 * call. The screens share their state through the store: the earnings and one ownership flag per
 * car, so a purchase on one screen shows on the others. The store has to be seeded before the
 * scene is loaded, and the tests then compare store values, active objects, label texts and log
 * lines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "jobs/car_selection.h"
#include "jobs/game_controller_two.h"
#include "jobs/vehicle_select.h"
#include "jobs_scene.h"
#include "platform/services/application.h"
#include "platform/store/kv_store.h"

namespace sky::test {
namespace {

// Six cars under `prefix` ("ChooserCars/Car0" .. "Car5"), each with its price
// labels as siblings ("ChooserCars/Price0a" ...), all switched off as the
// screens' scenes keep them.
std::string cars(const std::string& prefix, int labels_per_car) {
  // The result is a comma-separated run of objects with no comma at either end, so the caller
  // supplies the separators around it. The parent comes first and the cars and labels hang from
  // it, which gives paths such as "cc/Car0" and "cc/Price0b".
  std::string out = "{\"id\": \"" + prefix + "\", \"name\": \"" + prefix + "\"}";
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    out += ",{\"id\": \"" + prefix + n + "\", \"name\": \"Car" + n + "\", \"parent\": \"#" + prefix +
           "\", \"active\": false, \"position\": [" + std::to_string(i * 4) + ", 0, 0]}";
    for (int l = 0; l < labels_per_car; ++l) {
      // Ids carry the prefix because three rows of cars share the scene and references go by id.
      // For prefix "cc", car 0 and label 1 the id is "cc0p1", while the name is "Price0b", since
      // the label number is counted up from 'a'.
      const std::string id = prefix + n + "p" + std::to_string(l);
      out += ",{\"id\": \"" + id + "\", \"name\": \"Price" + n + std::string(1, char('a' + l)) + "\", \"parent\": \"#" +
             prefix + "\", \"active\": false}";
    }
  }
  return out;
}

// Builds a JSON array of six references to the ids made by cars(). With "cc" and "p0/Transform" it
// starts ["#cc0p0/Transform", "#cc1p0/Transform", so a suffix can pick both a car's label and a
// component on it.
std::string list_of(const std::string& prefix, const std::string& suffix = "") {
  std::string out = "[";
  for (int i = 0; i < 6; ++i) out += std::string(i ? ", " : "") + "\"#" + prefix + std::to_string(i) + suffix + "\"";
  return out + "]";
}

// The three car screens side by side, each with its own row of cars:
//   Chooser  (VehicleSelect): cars 1..6 at prices 0, 100, .. 500, three labels a car;
//   Sale     (CarSelection): cars 2..4 at 100, 200, 300;
//   Entrance (gamecontrollertwo): the same prices.
std::string showroom_scene(int chooser_index = 0, int sale_index = 0, int entrance_index = 0) {
  // Raw string pieces alternate with computed text, and each piece has to end where the next value
  // fits the JSON. The prefixes "cc", "sc" and "ec" keep the three rows apart, and the label
  // counts passed to cars() must cover the "p0" to "p2" suffixes used in the price lists.
  return R"({"objects": [
    {"id": "chooser", "name": "Chooser", "components": [{"type": "VehicleSelect",
      "totalEarningTxt": "#chooser_earn/Text", "activeObjectIdx": )" +
         std::to_string(chooser_index) + R"(,
      "rightButton": "#right", "leftButton": "#left", "PlayCam": "#playcam",
      "vehicleList": )" + list_of("cc") + R"(,
      "Car1": "#owned1", "Car2": "#owned2", "Car3": "#owned3", "Car4": "#owned4", "Car5": "#owned5", "Car6": "#owned6",
      "Vehicle1Price": 0, "Vehicle2Price": 100, "Vehicle3Price": 200, "Vehicle4Price": 300,
      "Vehicle5Price": 400, "Vehicle6Price": 500,
      "Actual_Prices": )" + list_of("cc", "p0/Transform") + R"(, "Selling_Prices": )" + list_of("cc", "p1/Transform") +
         R"(, "Offer_Prices": )" + list_of("cc", "p2/Transform") + R"(,
      "buyBtn": "#chooser_buy", "playbtn": "#chooser_play"}]},
    {"id": "chooser_earn", "name": "ChooserEarnings", "components": [{"type": "Text"}]},
    {"id": "right", "name": "Right"}, {"id": "left", "name": "Left"}, {"id": "playcam", "name": "PlayCam"},
    {"id": "chooser_buy", "name": "ChooserBuy"}, {"id": "chooser_play", "name": "ChooserPlay"},
    {"id": "owned1", "name": "Owned1", "active": false}, {"id": "owned2", "name": "Owned2", "active": false},
    {"id": "owned3", "name": "Owned3", "active": false}, {"id": "owned4", "name": "Owned4", "active": false},
    {"id": "owned5", "name": "Owned5", "active": false}, {"id": "owned6", "name": "Owned6", "active": false},
    )" + cars("cc", 3) + R"(,
    {"id": "sale", "name": "Sale", "components": [{"type": "CarSelection",
      "totalEarningTxt": "#sale_earn/Text", "activeObjectIdx": )" +
         std::to_string(sale_index) + R"(, "vehicleList": )" + list_of("sc") + R"(,
      "Vehicle2Price": 100, "Vehicle3Price": 200, "Vehicle4Price": 300,
      "Car_Prices": )" + list_of("sc", "p0/Transform") + R"(, "buyBtn": "#sale_buy"}]},
    {"id": "sale_earn", "name": "SaleEarnings", "components": [{"type": "Text"}]},
    {"id": "sale_buy", "name": "SaleBuy"},
    )" + cars("sc", 1) + R"(,
    {"id": "entrance", "name": "Entrance", "components": [{"type": "gamecontrollertwo",
      "totalEarningTxt": "#entrance_earn/Text", "activeObjectIdx": )" +
         std::to_string(entrance_index) + R"(, "vehicleList": )" + list_of("ec") + R"(,
      "Vehicle2Price": 100, "Vehicle3Price": 200, "Vehicle4Price": 300,
      "Car_Prices": )" + list_of("ec", "p0/Transform") + R"(, "buyBtn": "#entrance_buy"}]},
    {"id": "entrance_earn", "name": "EntranceEarnings", "components": [{"type": "Text"}]},
    {"id": "entrance_buy", "name": "EntranceBuy"},
    )" + cars("ec", 1) + "]}";
}

enum class Screen { Chooser, Sale, Entrance };
// These strings are also the names of the scene's objects and the start of their buy controls'
// names, as in "Sale" and "SaleBuy", so they must change together with the scene text.
const char* name_of(Screen s) { return s == Screen::Chooser ? "Chooser" : s == Screen::Sale ? "Sale" : "Entrance"; }

// One opening of the showroom scene: the store seeded, the screens started.
struct Showroom {
  // An empty optional leaves the earnings key out of the store, which is a different case from
  // storing 0. The values are written before loading so that the screens find them as they start,
  // and one frame is run so that their first display is in place. The owned numbers count from 1,
  // unlike the carousel indices, which count from 0.
  explicit Showroom(std::optional<int> earnings, int chooser = 0, int sale = 0, int entrance = 0,
                    const std::vector<int>& owned = {}) {
    if (earnings) tw.store().set_int("TotalEarning", *earnings);
    for (int car : owned) tw.store().set_int("Vehicle" + std::to_string(car), 1);
    tw.load_scene_text(showroom_scene(chooser, sale, entrance), "Showroom");
    tw.step(1, kFrame);
  }
  // Calls the operation by name on the first Behaviour of the screen's object, so a screen's
  // component has to stay the first one there. The frame afterwards lets per-frame updates show
  // before a test looks.
  void call(Screen s, const char* op) {
    tw.world().call(*tw.find(name_of(s))->get_components<Behaviour>().front(), op);
    tw.step(1, kFrame);
  }
  void buy(Screen s) { call(s, "BuyFun"); }
  // The fallback of -1 tells an absent key from earnings of 0.
  int earnings() { return tw.store().get_int("TotalEarning", -1); }
  int flag(int car) { return tw.store().get_int("Vehicle" + std::to_string(car), 0); }
  float height(const std::string& path) { return tw.find(path)->transform().position().y; }
  bool on(const std::string& path) { return active(tw, path); }

  TestWorld tw;
};

// The table pins down where the screens differ. With 100 for a car priced 100 the chooser sells,
// while the sale and entrance screens refuse and need at least one more. Those two also refuse
// cars 1 and 5 however much is stored, and they log a refusal for an owned car where the chooser
// stays silent.
TEST(Showroom, PurchaseRulesOfTheThreeScreens) {
  struct Case {
    const char* what;
    Screen screen;
    std::optional<int> earnings;
    int index;         // carousel index of the shown car
    bool owned;        // its flag is set before the screen opens
    bool bought;
    const char* line;  // the debug line, or nullptr for none
  };
  const Case cases[] = {
      {"absent earnings", Screen::Chooser, std::nullopt, 1, false, false, "OKkk"},
      {"absent earnings", Screen::Sale, std::nullopt, 1, false, false, "OKkk"},
      {"absent earnings", Screen::Entrance, std::nullopt, 1, false, false, "OKkk"},
      {"equal to the price", Screen::Chooser, 100, 1, false, true, "Vehicle2"},
      {"equal to the price", Screen::Sale, 100, 1, false, false, "OKkk"},
      {"equal to the price", Screen::Entrance, 100, 1, false, false, "OKkk"},
      {"one short", Screen::Chooser, 299, 3, false, false, "OKkk"},
      {"one short", Screen::Sale, 299, 3, false, false, "OKkk"},
      {"one more than the price", Screen::Sale, 301, 3, false, true, nullptr},
      {"one more than the price", Screen::Entrance, 201, 2, false, true, nullptr},
      {"owned car", Screen::Chooser, 1000, 2, true, false, nullptr},
      {"owned car", Screen::Sale, 1000, 2, true, false, "OKkk"},
      {"owned car", Screen::Entrance, 1000, 2, true, false, "OKkk"},
      {"car 1", Screen::Sale, 1000, 0, false, false, "OKkk"},
      {"car 5", Screen::Sale, 1000, 4, false, false, "OKkk"},
      {"car 5", Screen::Entrance, 1000, 4, false, false, "OKkk"},
      {"car 5", Screen::Chooser, 1000, 4, false, true, "Vehicle5"},
      {"car 6", Screen::Chooser, 500, 5, false, true, "Vehicle6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(name_of(c.screen)) + ", " + c.what);
    const int car = c.index + 1;
    // All three screens open at the same car, but a single one is pressed, so the index of the
    // case fits whichever screen it names.
    Showroom r(c.earnings, c.index, c.index, c.index, c.owned ? std::vector<int>{car} : std::vector<int>{});
    // Read after the scene has opened, so the comparison covers the press alone and holds for
    // absent earnings as well.
    const int before = r.earnings();
    // Indexed by carousel position and kept equal to the prices in the scene text. For car 6 the
    // index is 5 and the price 500, so earnings of 500 must end at 0.
    const int prices[] = {0, 100, 200, 300, 400, 500};
    // Lines logged while the scene was opening must go first, because the whole log is compared
    // with the one expected line below.
    r.tw.log().clear();
    r.buy(c.screen);
    EXPECT_EQ(r.flag(car), c.bought || c.owned || car == 1 ? 1 : 0);  // car 1 is owned from the start
    EXPECT_EQ(r.earnings(), c.bought ? before - prices[c.index] : before);
    EXPECT_EQ(r.tw.log().text(), c.line ? std::string(c.line) + "\n" : "");
    if (c.bought) {
      EXPECT_FALSE(r.on(std::string(name_of(c.screen)) + "Buy")) << "the buy control goes after a purchase";
    }
    if (c.screen == Screen::Chooser && c.bought) {
      EXPECT_TRUE(r.on("Owned" + std::to_string(car)));
      EXPECT_TRUE(r.on("ChooserPlay"));
    }
  }
}

// No earnings are stored here, so this is the state of a new player. The two spellings of the
// coins key are checked separately because keys differ by case: "Coins" is written on opening and
// "coins" must stay absent.
TEST(Showroom, FirstOpeningOwnsCarOneShowsZeroEarningsAndOnlyTheEntranceWritesCoins) {
  Showroom r(std::nullopt, 0, 0, 0);
  TestWorld& tw = r.tw;
  EXPECT_EQ(r.flag(1), 1);
  EXPECT_EQ(tw.store().get_int("Coins", -1), 500);
  EXPECT_FALSE(tw.store().has_key("coins")) << "the shop's purse is another key";
  for (const char* label : {"ChooserEarnings", "SaleEarnings", "EntranceEarnings"}) EXPECT_EQ(text_of(tw, label), "0");
  // Car 1 is owned: the chooser offers play, not buy.
  EXPECT_TRUE(active(tw, "ChooserPlay"));
  EXPECT_FALSE(active(tw, "ChooserBuy"));

  EXPECT_EQ(tw.world().system<Application>().sleep_timeout(), SleepTimeout::NeverSleep) << "the screen stays awake";

  // Opened while the clock is stopped, the screens run it again.
  tw.world().clock().set_time_scale(0);
  // Loading again in the same world keeps the stopped clock, so the time scale of 1 afterwards has
  // to come from the screens as they start.
  tw.load_scene_text(showroom_scene(), "Showroom");
  tw.step(1, kFrame);
  EXPECT_EQ(tw.world().clock().time_scale(), 1);
}

// The chooser takes 100 from 1000 and shows 900. The sale screen then refuses car 2, which is
// already owned. The earnings are set to 700 by hand, the sale screen moves on to car 3 at 200,
// and both labels must read 500.
TEST(Showroom, EveryScreenShowsTheEarningsLeftAfterAPurchase) {
  Showroom r(1000, 1, 1, 1);
  TestWorld& tw = r.tw;
  r.buy(Screen::Chooser);
  EXPECT_EQ(text_of(tw, "ChooserEarnings"), "900");
  r.buy(Screen::Sale);  // car 2 is owned by now
  tw.store().set_int("TotalEarning", 700);
  r.call(Screen::Sale, "RightFun");
  r.buy(Screen::Sale);  // car 3 for 200
  EXPECT_EQ(r.earnings(), 500);
  EXPECT_EQ(text_of(tw, "SaleEarnings"), "500") << "the purchase screen shows what is left to spend";
  EXPECT_EQ(text_of(tw, "ChooserEarnings"), "500") << "the chooser follows the store every frame";
}

// Ownership lives in the store under "Vehicle2", not in the screen that sold the car. The entrance
// therefore refuses it with its log line, and the chooser offers play for it without having made
// the sale.
TEST(Showroom, ACarBoughtOnOneScreenIsOwnedOnTheOthers) {
  Showroom r(1000, 1, 1, 1);
  TestWorld& tw = r.tw;
  r.buy(Screen::Sale);
  ASSERT_EQ(r.flag(2), 1);
  ASSERT_EQ(r.earnings(), 900);
  tw.log().clear();
  r.buy(Screen::Entrance);
  EXPECT_EQ(tw.log().text(), "OKkk\n");
  EXPECT_TRUE(active(tw, "ChooserPlay")) << "the chooser shows car 2 unlocked";
  EXPECT_FALSE(active(tw, "ChooserBuy"));
  r.buy(Screen::Chooser);
  EXPECT_EQ(r.earnings(), 900) << "buy on an owned car does nothing";
}

TEST(Showroom, AfterOnePurchaseTheSaleScreensBuyControlStaysHidden) {
  Showroom r(1000, 0, 1, 1);
  TestWorld& tw = r.tw;
  r.buy(Screen::Sale);
  // Six steps to the right are a full round from car 2 back to car 2, so the control is checked at
  // each car, including ones not yet bought.
  for (int k = 0; k < 6; ++k) {
    r.call(Screen::Sale, "RightFun");
    EXPECT_FALSE(active(tw, "SaleBuy"));
  }
  EXPECT_TRUE(active(tw, "EntranceBuy")) << "each screen has its own control";
}

// The entrance opens at index 5 so that one step right tests its wrap to 0, while the chooser and
// the sale screen start at 0 and wrap to 5 with one step left.
TEST(Showroom, BrowsingWrapsBothWaysAndShowsOneCarWithItsLabels) {
  Showroom r(0, 0, 0, 5);
  TestWorld& tw = r.tw;
  r.call(Screen::Chooser, "LeftFun");
  EXPECT_EQ(tw.component<VehicleSelect>("Chooser")->activeObjectIdx, 5);
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(active(tw, "cc/Car" + n), i == 5) << i;
    for (const char* l : {"a", "b", "c"}) EXPECT_EQ(active(tw, "cc/Price" + n + l), i == 5) << i << l;
  }
  r.call(Screen::Chooser, "RightFun");
  EXPECT_EQ(tw.component<VehicleSelect>("Chooser")->activeObjectIdx, 0);
  EXPECT_TRUE(active(tw, "cc/Car0"));
  EXPECT_FALSE(active(tw, "cc/Car5"));

  r.call(Screen::Entrance, "RightFun");
  EXPECT_EQ(tw.component<gamecontrollertwo>("Entrance")->activeObjectIdx, 0);
  EXPECT_TRUE(active(tw, "ec/Car0"));
  EXPECT_TRUE(active(tw, "ec/Price0a"));
  EXPECT_FALSE(active(tw, "ec/Price5a"));
  r.call(Screen::Sale, "LeftFun");
  EXPECT_EQ(tw.component<CarSelection>("Sale")->activeObjectIdx, 5);
}

// Showing a car adds 0.3 to its height and leaving it does not take that back. The visits go 2, 3,
// 2, 3, 2, so car index 2 is lifted three times to 0.9 and index 3 twice to 0.6. The sums are
// compared with a tolerance because repeated float additions round.
TEST(Showroom, EveryVisitLiftsTheCarAgainAndOnlyTheFirstCarIsShownAtStart) {
  Showroom r(0, 2, 0, 0);
  TestWorld& tw = r.tw;
  EXPECT_FLOAT_EQ(r.height("cc/Car2"), 0.3f);
  EXPECT_FLOAT_EQ(r.height("cc/Car3"), 0.0f);
  EXPECT_TRUE(active(tw, "cc/Car2"));
  EXPECT_TRUE(active(tw, "cc/Price2b"));
  EXPECT_FALSE(active(tw, "cc/Car3"));
  r.call(Screen::Chooser, "RightFun");
  r.call(Screen::Chooser, "LeftFun");
  r.call(Screen::Chooser, "RightFun");
  r.call(Screen::Chooser, "LeftFun");
  EXPECT_NEAR(r.height("cc/Car2"), 0.9f, 1e-5f);
  EXPECT_NEAR(r.height("cc/Car3"), 0.6f, 1e-5f);
}

// The right arrow stays at index 5 because browsing wraps from there to the first car. The left
// arrow is hidden at index 0, although calling LeftFun there still wraps.
TEST(Showroom, ArrowsHideOnlyAtTheFirstCar) {
  struct Case {
    int index;
    bool left, right;
  };
  for (const Case& c : {Case{0, false, true}, Case{1, true, true}, Case{5, true, true}}) {
    SCOPED_TRACE(c.index);
    Showroom r(0, c.index);
    EXPECT_EQ(r.on("Left"), c.left);
    EXPECT_EQ(r.on("Right"), c.right);
  }
}

TEST(Showroom, NextStoresTheChosenCarByItsLockState) {
  // The chooser counts a locked car one down and opens the next scene.
  {
    // This case has a harness of its own because pressing next on the chooser leaves the showroom
    // scene, and the checks below need all three screens present.
    Showroom r(0, 1, 2, 3);
    r.call(Screen::Chooser, "NextBtnFun");
    EXPECT_EQ(r.tw.store().get_int("Vehicle", -1), 0) << "locked second car";
    EXPECT_EQ(r.tw.world().scenes().active_name(), "Missions");
  }
  Showroom r(0, 0, 2, 3);
  TestWorld& tw = r.tw;
  // The purchase screens store the car's number, which is its index plus one, even though the car
  // is locked: index 2 gives 3 and index 3 gives 4. The chooser comes last since its press opens
  // another scene.
  r.call(Screen::Sale, "NextBtnFun");
  EXPECT_EQ(tw.store().get_int("Vehicle", -1), 3);
  r.call(Screen::Entrance, "NextBtnFun");
  EXPECT_EQ(tw.store().get_int("Vehicle", -1), 4);
  EXPECT_EQ(tw.world().scenes().active_name(), "Showroom") << "the purchase screens stay";
  r.call(Screen::Chooser, "NextBtnFun");
  EXPECT_EQ(tw.store().get_int("Vehicle", -1), 1) << "owned first car";
}

TEST(Showroom, CameraDelayTurnsThePlayCameraOffAfterFourSeconds) {
  Showroom r(0);
  TestWorld& tw = r.tw;
  r.call(Screen::Chooser, "CamDelay");
  // The two waits bracket the 4-second delay: the camera must still be on after 3.9 seconds and
  // off after 4.1.
  tw.step_seconds(3.9, kFrame);
  EXPECT_TRUE(active(tw, "PlayCam"));
  tw.step_seconds(0.2, kFrame);
  EXPECT_FALSE(active(tw, "PlayCam"));
  tw.log().clear();
  r.call(Screen::Chooser, "RewardedVideo");
  EXPECT_EQ(tw.log().text(), "hello\n");
}

}  // namespace
}  // namespace sky::test
