#pragma once
// What the player sees of the simulated ads in a window, and how they answer
// it: a full-screen ad covers the screen and takes every tap (the game behind
// it gets no input); its close control appears when it may be closed (a
// rewarded ad only once its video has run, so closing it pays the reward);
// the back key closes it then too. Banners sit at their anchors. Closing goes
// through the SDK, so the callbacks are those of the headless auto-close.
#include <optional>
#include <vector>

#include "platform/ads/mobile_ads.h"
#include "platform/engine/world.h"
#include "platform/ui/rect_transform.h"

namespace sky {

class AdOverlaySystem : public System {
public:
  /// Seconds before an interstitial or app-open ad shows its close control (no closing by a stray tap).
  static constexpr double kCloseDelay = 1.0;

  explicit AdOverlaySystem(World& world) : world_(world) {}
  ~AdOverlaySystem() override;

  /// Window mode: ads wait for the player's close, and pointers are routed to the overlay.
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

  /// Where a banner of `size` (density-independent pixels) at `position` sits on a screen.
  static UiRect banner_rect(const AdSize& size, AdPosition position, const Vec2& screen);
  /// Screen pixels per density-independent pixel: a landscape phone is about 360 dp high.
  static float density(const Vec2& screen);

  void after_input() override;

private:
  bool take(const PointerEvent& e);
  bool back();
  MobileAds* ads() const;
  void refresh();
  World& world_;
  bool enabled_ = false;
  std::optional<FullScreen> full_screen_;
  int close_pointer_ = -1;  // the pointer that went down on the close control
};

}  // namespace sky
