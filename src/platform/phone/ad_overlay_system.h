#pragma once
// What the player sees of the simulated ads in a window, and how they answer
// it: a full-screen ad covers the screen and takes every tap (the game behind
// it gets no input); its close control appears when it may be closed (a
// rewarded ad only once its video has run, so closing it pays the reward);
// the back key closes it then too. Banners sit at their anchors; a tap on one
// is its click (the SDK opens its page through the browser service). The
// consent form is a modal card over everything, answered by tap or by keys.
// Closing and answering go through the SDKs, so the callbacks are those of
// the headless automatic answers.
#include <optional>
#include <string>
#include <vector>

#include "platform/phone/consent_information.h"
#include "platform/phone/mobile_ads.h"
#include "platform/engine/world.h"
#include "platform/ui/rect_transform.h"

namespace sky {

class AdOverlaySystem : public System {
public:
  /// Seconds before an interstitial or app-open ad shows its close control (no closing by a stray tap).
  static constexpr double kCloseDelay = 1.0;

  explicit AdOverlaySystem(World& world) : world_(world) {}
  ~AdOverlaySystem() override;

  /// Window mode: ads wait for the player's close, the consent form for the
  /// player's answer, a banner's click opens its page, and pointers and the
  /// keys of screens are routed to the overlay first.
  void enable();
  bool enabled() const { return enabled_; }

  struct FullScreen {
    FullScreenOverlay ad;
    double shown_at = 0;      ///< real time it went up
    double closable_in = 0;   ///< seconds until the close control appears (0: it is there)
    UiRect close;             ///< the close control, screen pixels (y up)
  };
  /// The full-screen ad on screen now, if any.
  const std::optional<FullScreen>& full_screen() const { return full_screen_; }

  struct Banner {
    BannerOverlay ad;
    UiRect rect;  ///< screen pixels (y up)
  };
  std::vector<Banner> banners() const;

  /// The consent form while it waits for the player's answer.
  struct ConsentModal {
    struct Choice {
      std::string answer;  ///< what it tells the consent SDK: "decline", "consent" or "close"
      std::string label;   ///< the button's text ("close" is drawn as a cross)
      UiRect rect;         ///< screen pixels (y up)
    };
    UiRect card;                  ///< the dialog, screen pixels (y up)
    std::vector<Choice> choices;  ///< the two answers side by side, then the close control
    int focused = -1;             ///< the choice keys would press (-1: none yet)
    int pressed = -1;             ///< the choice a finger is down on (-1: none)
  };
  const std::optional<ConsentModal>& consent_form() const { return consent_; }
  static constexpr int kDecline = 0, kConsent = 1, kClose = 2;  ///< indices into ConsentModal::choices

  /// Where a banner of `size` (density-independent pixels) at `position` sits on a screen.
  static UiRect banner_rect(const AdSize& size, AdPosition position, const Vec2& screen);
  /// Screen pixels per density-independent pixel: a landscape phone is about 360 dp high.
  static float density(const Vec2& screen);

  void after_input() override;

private:
  bool take(const PointerEvent& e);
  bool take_for_consent(const PointerEvent& e);
  bool covers(const Vec2& p);
  bool back();
  bool keys();
  MobileAds* ads() const;
  ConsentInformation* consent() const;
  void tell_sdks();
  void refresh();
  void answer(int choice);
  World& world_;
  bool enabled_ = false;
  std::optional<FullScreen> full_screen_;
  int close_pointer_ = -1;  // the pointer that went down on the close control
  std::optional<ConsentModal> consent_;
  int consent_pointer_ = -1;  // the pointer that went down on a choice of the form, and that choice
  int consent_down_on_ = -1;
  int row_focus_ = kDecline;  // the answer keys return to from the close control
  int banner_pointer_ = -1;   // the pointer that went down on a banner, and that banner
  std::weak_ptr<BannerView> banner_pressed_;
};

}  // namespace sky
