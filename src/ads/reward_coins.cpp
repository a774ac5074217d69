/*
 * Splits the reward in two halves: CoinsReward only asks for the ad, and Update pays once the
 * store key "coinsR" reads 1. Neither half calls the other.
 */
#include "ads/reward_coins.h"

#include "ads/google_ads.h"
#include "platform/engine/reflection.h"
#include "platform/store/kv_store.h"

namespace sky {

void RewardCoins::CoinsReward() {
  if (GoogleAds* ads = GoogleAds::instance.get()) ads->Showinterstial2(1);
}

void RewardCoins::Update() {
  // Only 1 means pending; any other value is left alone.
  if (store().get_int("coinsR", 0) != 1) return;
  // Adds to the balance: 50 coins become 250.
  store().add_int("coins", 200);
  if (NoCoinPanel) NoCoinPanel->set_active(false);
  if (RewardPanel) RewardPanel->set_active(true);
  invoke("RewardPanelOff", 3);
  // Ends the request; left at 1, it would be paid again on the next frame.
  store().set_int("coinsR", 0);
}

void RewardCoins::RewardPanelOff() {
  if (RewardPanel) RewardPanel->set_active(false);
}

void register_reward_coins_type() {
  register_component<RewardCoins>("RewardCoins")
      .field("RewardPanel", &RewardCoins::RewardPanel, "Shown for 3 s of game time once the reward is paid")
      .field("NoCoinPanel", &RewardCoins::NoCoinPanel, "The panel offering the reward; hidden when it is paid")
      .op("CoinsReward", &RewardCoins::CoinsReward)
      .op("RewardPanelOff", &RewardCoins::RewardPanelOff);
}

}  // namespace sky
