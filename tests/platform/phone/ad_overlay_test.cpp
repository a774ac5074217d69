// Full-screen ads in a window, driven by simulated taps and the back key:
// the ad takes every tap, closes only through its close control once it may,
// and closing reaches the SDK's callbacks as the headless auto-close does.
#include "platform/phone/ad_overlay_system.h"

#include <gtest/gtest.h>

#include "platform/phone/services_system.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

// A HUD with a pause button (its click hides "Flag") under the ads.
const char* kHud = R"({"objects": [
  {"id": "flag", "name": "Flag"},
  {"id": "hud", "name": "HUD", "components": [{"type": "Canvas"}]},
  {"id": "pause", "name": "Pause", "parent": "#hud", "components": [
    {"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image"},
    {"type": "Button", "onClick": [{"target": "#flag/Transform", "call": "SetActive", "arg": false}]}]}
]})";

// Each test gets its own world with the HUD scene, the phone services and the ad overlay enabled.
// Tests make ads through ads(), send input through the world's queue and read the result from the
// overlay, the HUD's Flag object and the order of entries in events.
class AdOverlay : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can take the HUD
    // objects for granted.
    ASSERT_TRUE(tw.load_scene_text(kHud, "Hud"));
    tw.world().system<ServicesSystem>();
    tw.world().system<AdOverlaySystem>().enable();
    tw.step();
  }
  MobileAds& ads() { return tw.world().system<ServicesSystem>().services().ads(); }
  AdOverlaySystem& overlay() { return tw.world().system<AdOverlaySystem>(); }
  // Press and release are queued together and handled by a single step, so the whole tap falls
  // within one frame.
  void tap(float x, float y, int id = 0) {
    tw.world().input().queue_pointer({id, PointerPhase::Down, x, y});
    tw.world().input().queue_pointer({id, PointerPhase::Up, x, y});
    tw.step();
  }
  // There must be a full-screen ad up, as the optional is read unchecked. The rectangle is known
  // even while the control is still hidden, which lets a test tap the place too early.
  void tap_close() {
    const Vec2 c = overlay().full_screen()->close.center();
    tap(c.x, c.y);
  }
  bool taken(int id) {
    const Pointer* p = tw.world().input().pointer(id);
    // An id with no pointer counts as not taken, so a true result also proves that the pointer
    // exists.
    return p && p->taken;
  }
  TestWorld tw;
  std::vector<std::string> events;
};

TEST_F(AdOverlay, AnInterstitialTakesEveryTapAndClosesOnlyThroughItsCloseControl) {
  auto ad = ads().create_interstitial_ad("skyrope/inter1");
  ad->on_closed = [&] { events.push_back("closed"); };
  ad->load_ad({});
  // Loading is answered only after a delay, so time has to pass before the ad can be shown.
  tw.step_seconds(1);
  ad->show();
  tw.step();
  ASSERT_TRUE(overlay().full_screen().has_value());
  EXPECT_EQ(overlay().full_screen()->ad.kind, "interstitial");

  tap(640, 360);  // on the pause button under the ad
  EXPECT_TRUE(tw.find("Flag")->active_self()) << "the game behind the ad got the tap";
  EXPECT_TRUE(taken(0));
  tw.world().input().set_button("Jump", true);
  tw.step();
  EXPECT_FALSE(tw.world().input().get_button("Jump")) << "a held key does not reach the game behind the ad";
  // The key is let go again so that it is not still held when the game gets its input back.
  tw.world().input().set_button("Jump", false);
  EXPECT_GT(overlay().full_screen()->closable_in, 0) << "no close control in the first second";
  tap_close();
  // The close callback arrives on a later step than the tap, so a few extra frames give a wrongly
  // accepted tap time to show up in events.
  tw.step(5);
  EXPECT_TRUE(events.empty()) << "a tap where the close control will be does nothing before it shows";

  tw.step_seconds(6);  // past the unit's auto_close_after of 5 s: in a window the player closes it
  ASSERT_TRUE(overlay().full_screen().has_value());
  EXPECT_EQ(overlay().full_screen()->closable_in, 0);
  // The ad may be closed by now, so this tap tells a hit on the control from a tap anywhere on the
  // ad.
  tap(100, 100);
  EXPECT_TRUE(events.empty()) << "a tap beside the close control";
  tap_close();
  // One more step delivers the callback for the close made during the tap's own step.
  tw.step();
  EXPECT_EQ(events, std::vector<std::string>{"closed"});
  EXPECT_FALSE(overlay().full_screen().has_value());
  tap(640, 360);
  // The same point was tapped while the ad was up and left Flag active, so only the ad's presence
  // can account for the difference.
  EXPECT_FALSE(tw.find("Flag")->active_self()) << "with the ad gone the HUD answers again";
}

TEST_F(AdOverlay, ARewardedAdClosesOnlyAfterItsVideoAndThenPays) {
  auto ad = ads().create_rewarded_ad("skyrope/rewarded");
  ad->on_closed = [&] { events.push_back("closed"); };
  ad->load_ad({});
  tw.step_seconds(1.5);
  ASSERT_TRUE(ad->is_loaded());
  ad->show([&](const Reward&) { events.push_back("reward"); });
  tw.step();
  const double length = overlay().full_screen()->ad.length;
  EXPECT_EQ(length, 8) << "the unit's video length from ads.json";

  // Four of the eight seconds pass, so both ways out, the back key and the close control, are
  // tried with about four still to run.
  tw.step_seconds(4);
  tw.press("Cancel");  // the back key halfway through
  tw.step();
  EXPECT_FALSE(tw.world().input().get_button_down("Cancel")) << "the game never sees the back key the ad took";
  tap_close();
  tw.step();
  EXPECT_TRUE(events.empty()) << "no way out before the video has run";
  // The tolerance covers the single steps made around the four-second wait. The refused attempts
  // must not have reset or shortened the countdown.
  EXPECT_NEAR(overlay().full_screen()->closable_in, 4, 0.1);

  // Slightly more than the remaining time, so the video is over when the back key is pressed
  // again.
  tw.step_seconds(4.1);
  tw.press("Cancel");
  tw.step(2);
  EXPECT_EQ(events, (std::vector<std::string>{"reward", "closed"})) << "watched to the end: paid, then closed";
}

TEST_F(AdOverlay, ABannerTakesTheTapsThatLandOnItOnly) {
  auto banner = ads().create_banner_view("skyrope/banner", AdSize::banner(), AdPosition::Center);
  banner->load_ad({});
  tw.step_seconds(1);
  // At 2 pixels per dp the 320 by 50 banner is 640 by 100 pixels and spans y 310 to 410 here, so y
  // 360 hits it and y 450 misses it while still being on the button.
  tap(640, 360);  // the centred banner lies over the pause button's middle
  EXPECT_TRUE(tw.find("Flag")->active_self()) << "the tap was the banner's";
  tap(640, 450);  // the pause button above the banner
  EXPECT_FALSE(tw.find("Flag")->active_self());
}

TEST_F(AdOverlay, ATapOnABannerRunsItsClickOnceAndOpensItsPage) {
  ads().apply_settings({{"units", {{"skyrope/banner", {{"click_url", "https://ads.skyrope.example/banner-page"}}}}}},
                       "test");
  tw.world().system<ServicesSystem>().services().set_tracing(true);
  auto banner = ads().create_banner_view("skyrope/banner", AdSize::banner(), AdPosition::Center);
  banner->on_opening = [&] { events.push_back("opening"); };
  banner->on_closed = [&] { events.push_back("closed"); };
  banner->load_ad({});
  tw.step_seconds(1);
  // Counts over the whole log so far, which is why the steps below carry running totals and not
  // clicks per gesture.
  auto count = [&](const std::string& part) {
    const std::string& text = tw.log().text();
    int n = 0;
    // The search resumes one character after the last match, so repeated lines are each found and
    // the loop ends at npos.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };

  // Each step: a gesture on the screen, then how many clicks the banner has had.
  Input& input = tw.world().input();
  struct Step {
    const char* what;
    Vec2 down, up;
    // The running total after the gesture: the slide and the tap beside the banner leave it at 1,
    // and the last tap raises it to 2.
    int clicks;
  } steps[] = {
      {"a tap on the banner", {640, 360}, {640, 360}, 1},
      {"a press that slides off the banner onto the pause button", {640, 360}, {640, 440}, 1},
      {"a tap beside it, on the pause button", {640, 440}, {640, 440}, 1},
      {"another tap on it", {700, 350}, {700, 350}, 2},
  };
  for (const Step& s : steps) {
    input.queue_pointer({0, PointerPhase::Down, s.down.x, s.down.y});
    // The press gets a frame of its own, so the banner has it before the pointer moves. A slide
    // must then end without a click although it began on the banner.
    tw.step();
    input.queue_pointer({0, PointerPhase::Move, s.up.x, s.up.y});
    input.queue_pointer({0, PointerPhase::Up, s.up.x, s.up.y});
    tw.step(2);
    EXPECT_EQ(count("@ads banner.click skyrope/banner ok url=\"https://ads.skyrope.example/banner-page\""), s.clicks)
        << s.what;
    EXPECT_EQ(count("@browser https://ads.skyrope.example/banner-page"), s.clicks) << s.what << ": its page opens";
  }
  // Two clicks give two pairs: opening the page and coming back from it are both reported, and the
  // slide adds neither.
  EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed", "opening", "closed"}));
  EXPECT_FALSE(tw.find("Flag")->active_self()) << "the tap beside the banner reached the pause button";

  banner->hide();
  // The earlier tap on the pause button hid Flag, so it has to be shown again before a new tap can
  // prove anything.
  tw.find("Flag")->set_active(true);
  tap(640, 360);
  tw.step();
  // The search text has no unit name, so a click on any banner would raise this count.
  EXPECT_EQ(count("@ads banner.click"), 2) << "a hidden banner is not there to click";
  EXPECT_FALSE(tw.find("Flag")->active_self()) << "the tap went to the pause button";
}

TEST_F(AdOverlay, ARestingMouseHoversNoButtonUnderAnAd) {
  const Button* pause = tw.component<Button>("HUD/Pause");
  auto banner = ads().create_banner_view("skyrope/banner", AdSize::banner(), AdPosition::Center);
  auto inter = ads().create_interstitial_ad("skyrope/inter1");
  inter->load_ad({});
  tw.step_seconds(1);
  // The step is needed between moving the mouse and reading the result, because the UI works out
  // what is hovered as the world advances.
  auto hovered_at = [&](float x, float y) {
    tw.world().input().set_mouse_hover(x, y);
    tw.step();
    return tw.world().system<UiSystem>().hovered();
  };
  EXPECT_EQ(hovered_at(640, 360), pause) << "no ad yet: the pause button under the mouse is hovered";
  // The same point is asked about before and after the banner loads, so the change from the button
  // to null comes from the banner alone.
  banner->load_ad({});
  tw.step_seconds(1);
  EXPECT_EQ(hovered_at(640, 360), nullptr) << "the centred banner lies over the button there";
  EXPECT_EQ(hovered_at(640, 450), pause) << "beside the banner the button is still hovered";
  inter->show();
  tw.step();
  EXPECT_EQ(hovered_at(640, 450), nullptr) << "a full-screen ad covers every button";
  // The wait must exceed the second during which the close control is hidden, or the tap would do
  // nothing.
  tw.step_seconds(1.5);  // its close control shows after a second
  tap_close();
  tw.step();
  EXPECT_EQ(hovered_at(640, 450), pause) << "once the ad is closed the button under the mouse lights again";
}

TEST(AdBanners, BannersSitAtTheirAnchorsAtPhoneDensity) {
  const Vec2 screen{1280, 720};  // 2 pixels per dp
  struct Case {
    AdSize size;
    AdPosition at;
    // The expected pixels, with y counted upwards from the bottom. A 320 by 50 dp banner is 640 by
    // 100 pixels, so at the top right x starts at 1280 - 640 = 640 and y at 720 - 100 = 620;
    // centred, it starts at 320 and 310.
    UiRect rect;
  } cases[] = {
      {AdSize::banner(), AdPosition::TopRight, {{640, 620}, {1280, 720}}},
      {AdSize::medium_rectangle(), AdPosition::TopLeft, {{0, 220}, {600, 720}}},
      {AdSize::banner(), AdPosition::Bottom, {{320, 0}, {960, 100}}},
      {AdSize::banner(), AdPosition::Center, {{320, 310}, {960, 410}}},
  };
  for (const Case& c : cases) {
    const UiRect r = AdOverlaySystem::banner_rect(c.size, c.at, screen);
    EXPECT_EQ(r.min, c.rect.min) << c.size.width << "x" << c.size.height << " at " << static_cast<int>(c.at);
    EXPECT_EQ(r.max, c.rect.max) << c.size.width << "x" << c.size.height << " at " << static_cast<int>(c.at);
  }
}

}  // namespace
}  // namespace sky::test
