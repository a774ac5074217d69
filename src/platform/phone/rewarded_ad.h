#pragma once
// A simulated rewarded ad: loaded like an interstitial, shown with a reward
// callback. When it closes after being watched (the unit's earn_reward), the
// reward callback runs, then on_earned_reward, then on_closed, in one pump.
#include <functional>

#include "platform/phone/full_screen_ad.h"

namespace sky {

class RewardedAd : public FullScreenAd {
public:
  /// Made by MobileAds::create_rewarded_ad.
  RewardedAd(std::shared_ptr<AdContext> context, std::string unit_id);

  std::function<void()> on_loaded;
  std::function<void(const AdError&)> on_failed_to_load;
  std::function<void()> on_opening;
  std::function<void(const Reward&)> on_earned_reward;
  std::function<void()> on_closed;
  std::function<void(const AdError&)> on_failed_to_show;

  void load_ad(const AdRequest& request);
  /// Shows it if loaded (otherwise nothing happens); `reward` runs when the
  /// viewer has earned the reward.
  void show(std::function<void(const Reward&)> reward);

private:
  void load_answered(const AdError* error) override;
  void opened() override;
  void closing() override;
  void presentation_failed(const AdError& error) override;

  std::function<void(const Reward&)> reward_callback_;
};

}  // namespace sky
