/*
 * Maps the load, show and close steps of a full-screen ad to trace entries and app callbacks. show
 * stores the reward callback, and closing later pays it out if the unit earns one, before
 * reporting the close.
 */
#include "platform/phone/rewarded_ad.h"

namespace sky {

using Detail = ServiceTrace::Detail;

RewardedAd::RewardedAd(std::shared_ptr<AdContext> context, std::string unit_id)
    : FullScreenAd(std::move(context), std::move(unit_id), "rewarded") {}

void RewardedAd::load_ad(const AdRequest&) { start_load(false); }

void RewardedAd::show(std::function<void(const Reward&)> reward) {
  // When nothing is loaded, the new callback is dropped and any earlier one stays.
  if (is_loaded()) reward_callback_ = std::move(reward);
  start_show();
}

void RewardedAd::load_answered(const AdError* error) {
  if (error) fire(on_failed_to_load, *error);
  else fire(on_loaded);
}

void RewardedAd::opened() {
  trace("opening", "ok");
  fire(on_opening);
}

void RewardedAd::closing() {
  if (unit_.earn_reward) {
    Reward reward{unit_.reward_amount, unit_.reward_type};
    trace("reward", "ok", {Detail("amount", reward.amount), Detail("type", reward.type)});
    fire(reward_callback_, reward);
    // If destroyed_ is set once the callback returns, the remaining traces and callbacks,
    // on_closed included, are skipped.
    if (destroyed_) return;
    trace("earned_reward", "ok", {Detail("amount", reward.amount), Detail("type", reward.type)});
    fire(on_earned_reward, reward);
    if (destroyed_) return;
  }
  trace("closed", "ok");
  fire(on_closed);
}

void RewardedAd::presentation_failed(const AdError& error) {
  trace("failed_to_show", "error", {Detail("code", error.code), Detail("message", error.message)});
  fire(on_failed_to_show, error);
}

}  // namespace sky
