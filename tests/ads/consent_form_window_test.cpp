// The consent form as the player meets it in a window: the ad service's
// consent chain shows it, the overlay draws it as a modal dialog, and the
// player's tap, key or back press answers it through the consent SDK.
#include <gtest/gtest.h>

#include "ads_run.h"
#include "platform/phone/ad_overlay_system.h"
#include "platform/ui/ui_system.h"

namespace sky::test {
namespace {

using nlohmann::json;

// A menu under the form: a button in the middle (under the card) and one in
// the corner (beside it); each hides its own flag when clicked.
const char* const kMenu = R"(
  {"id": "flag_mid", "name": "FlagMid"}, {"id": "flag_corner", "name": "FlagCorner"},
  {"id": "menu", "name": "Menu", "components": [{"type": "Canvas"}]},
  {"id": "mid", "name": "Middle", "parent": "#menu", "components": [
    {"type": "RectTransform", "sizeDelta": [300, 200]}, {"type": "Image"},
    {"type": "Button", "onClick": [{"target": "#flag_mid/Transform", "call": "SetActive", "arg": false}]}]},
  {"id": "corner", "name": "Corner", "parent": "#menu", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [120, 80]},
    {"type": "Image"},
    {"type": "Button", "onClick": [{"target": "#flag_corner/Transform", "call": "SetActive", "arg": false}]}]})";

// The game booted in a window: the consent SDK says consent is required, the form goes up at 0.6 s.
struct WindowConsent {
  AdsRun run{json{{"consent", {{"region", "eea"}, {"user_answer", "consent"}, {"answer_after", 2}}}}, kMenu};

  WindowConsent() {
    run.tw.world().system<AdOverlaySystem>().enable();
    run.seconds(1);
  }
  TestWorld& tw() { return run.tw; }
  AdOverlaySystem& overlay() { return tw().world().system<AdOverlaySystem>(); }
  ConsentInformation& consent() { return run.phone.consent(); }
  void tap(const Vec2& at, int id = 0) {
    tw().world().input().queue_pointer({id, PointerPhase::Down, at.x, at.y});
    tw().world().input().queue_pointer({id, PointerPhase::Up, at.x, at.y});
    tw().step();
  }
  Vec2 choice(int index) { return overlay().consent_form()->choices.at(index).rect.center(); }
  std::optional<std::string> stored_choice() { return run.phone.sdk_state().get("consent", "choice"); }
};

TEST(ConsentFormInAWindow, EachChoiceReachesTheConsentSdkAndOnlyCloseAsksAgain) {
  struct Case {
    int choice;
    const char* answer;
    ConsentStatus status;
    bool asked_again;
  } cases[] = {
      {AdOverlaySystem::kConsent, "consent", ConsentStatus::Obtained, false},
      {AdOverlaySystem::kDecline, "decline", ConsentStatus::Obtained, false},
      {AdOverlaySystem::kClose, "close", ConsentStatus::Required, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    WindowConsent w;
    ASSERT_TRUE(w.overlay().consent_form().has_value()) << "the form is up";
    w.run.seconds(5);
    ASSERT_TRUE(w.overlay().consent_form().has_value()) << "in a window nobody answers for the player";
    EXPECT_EQ(w.run.lines("@consent show_form.dismissed"), 0);

    w.tap(w.choice(c.choice));
    EXPECT_FALSE(w.overlay().consent_form().has_value()) << "the form goes as soon as it is answered";
    w.run.seconds(0.1);
    EXPECT_EQ(w.consent().consent_status(), c.status);
    EXPECT_TRUE(w.tw().log().contains(std::string("@consent show_form.dismissed - ok answer=") + c.answer +
                                      " status=" + to_string(c.status)));
    EXPECT_EQ(w.stored_choice(), c.asked_again ? std::nullopt : std::optional<std::string>(c.answer));

    w.run.seconds(1);  // the chain loads a fresh form (0.3 s) and shows it while consent is still required
    EXPECT_EQ(w.overlay().consent_form().has_value(), c.asked_again);
    EXPECT_EQ(w.run.lines("@consent show_form - pending"), c.asked_again ? 2 : 1);
  }
}

TEST(ConsentFormInAWindow, TheFormTakesEveryTapAndTheGameUnderItSeesNone) {
  WindowConsent w;
  ASSERT_TRUE(w.overlay().consent_form().has_value());
  const UiRect card = w.overlay().consent_form()->card;
  const Vec2 corner{30, 30};
  ASSERT_FALSE(card.contains(corner));
  ASSERT_TRUE(card.contains({640, 360}));

  struct Tap {
    const char* what;
    Vec2 at;
  } taps[] = {{"on the card, over the middle button", {640, 360}},
              {"on the card's text", {card.min.x + 40, card.max.y - 70}},
              {"beside the card, on the corner button", corner}};
  for (const Tap& t : taps) {
    w.tap(t.at);
    EXPECT_TRUE(w.tw().world().input().pointer(0)->taken) << t.what;
  }
  EXPECT_TRUE(w.tw().find("FlagMid")->active_self()) << "the button under the card never clicked";
  EXPECT_TRUE(w.tw().find("FlagCorner")->active_self()) << "nor the one beside it";
  EXPECT_TRUE(w.overlay().consent_form().has_value()) << "taps off its choices answer nothing";

  // A finger dragged across the dimmed screen does not turn the camera either.
  Input& input = w.tw().world().input();
  input.queue_pointer({1, PointerPhase::Down, 100, 600});
  w.tw().step();
  input.queue_pointer({1, PointerPhase::Move, 300, 600});
  w.tw().step();
  float dx = 0, dy = 0;
  input.free_pointer_drag(dx, dy);
  EXPECT_EQ(dx, 0);
  input.queue_pointer({1, PointerPhase::Up, 300, 600});
  w.tw().step();

  // A press that slides off its choice before lifting is no answer.
  input.queue_pointer({2, PointerPhase::Down, w.choice(AdOverlaySystem::kConsent).x, w.choice(AdOverlaySystem::kConsent).y});
  w.tw().step();
  EXPECT_EQ(w.overlay().consent_form()->pressed, AdOverlaySystem::kConsent);
  input.queue_pointer({2, PointerPhase::Up, corner.x, corner.y});
  w.tw().step();
  w.run.seconds(0.5);
  EXPECT_TRUE(w.overlay().consent_form().has_value());
  EXPECT_EQ(w.consent().consent_status(), ConsentStatus::Required);

  // Keys held down (a player walking when the form comes up) do not reach the game either.
  input.set_button("Jump", true);
  input.set_axis("Horizontal", 1);
  w.tw().step();
  EXPECT_FALSE(input.get_button("Jump"));
  EXPECT_EQ(input.get_axis("Horizontal"), 0);

  w.tap(w.choice(AdOverlaySystem::kConsent));
  w.run.seconds(0.1);
  EXPECT_TRUE(input.get_button("Jump")) << "a key still held reads again once the form is gone";
  EXPECT_EQ(input.get_axis("Horizontal"), 1);
  w.tap({640, 360});
  EXPECT_FALSE(w.tw().find("FlagMid")->active_self()) << "with the form answered the menu takes taps again";
}

TEST(ConsentFormInAWindow, KeysMoveBetweenTheChoicesAndTheBackKeyCloses) {
  WindowConsent w;
  ASSERT_TRUE(w.overlay().consent_form().has_value());
  auto key = [&](const char* name) {
    w.tw().press(name);
    w.tw().step();
    EXPECT_FALSE(w.tw().world().input().get_button_down(name)) << name << " reached the game under the form";
  };
  // Each step: a key, then where the focus is.
  struct Step {
    const char* key;
    int focused;
  } steps[] = {
      {"Submit", AdOverlaySystem::kDecline},  // the first key only shows the focus: nothing is chosen blind
      {"UiRight", AdOverlaySystem::kConsent},
      {"UiRight", AdOverlaySystem::kConsent},  // the row ends there
      {"UiUp", AdOverlaySystem::kClose},
      {"UiDown", AdOverlaySystem::kConsent},   // back to the answer it came from
      {"UiLeft", AdOverlaySystem::kDecline},
  };
  for (const Step& s : steps) {
    key(s.key);
    ASSERT_TRUE(w.overlay().consent_form().has_value()) << s.key;
    EXPECT_EQ(w.overlay().consent_form()->focused, s.focused) << "after " << s.key;
  }
  EXPECT_EQ(w.tw().world().system<UiSystem>().focused(), nullptr) << "the menu's focus stays put under the form";

  key("Cancel");  // the phone's back key is the form's close control
  EXPECT_FALSE(w.overlay().consent_form().has_value());
  w.run.seconds(1);
  EXPECT_TRUE(w.tw().log().contains("@consent show_form.dismissed - ok answer=close status=required"));
  ASSERT_TRUE(w.overlay().consent_form().has_value()) << "still required: asked again";
  EXPECT_EQ(w.overlay().consent_form()->focused, -1) << "a fresh form has no focus yet";

  key("UiLeft");
  key("Submit");
  w.run.seconds(0.1);
  EXPECT_EQ(w.consent().consent_status(), ConsentStatus::Obtained);
  EXPECT_EQ(w.stored_choice(), std::optional<std::string>("decline"));
}

}  // namespace
}  // namespace sky::test
