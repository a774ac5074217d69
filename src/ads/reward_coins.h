#pragma once
// The coin reward: its button asks for interstitial slot 2 with reward kind
// 1, and every frame it pays a pending "coinsR" request (200 "coins").
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace sky {

class RewardCoins : public Behaviour {
public:
  /// Shown for 3 s of game time once the reward is paid.
  Ref<GameObject> RewardPanel;
  /// The panel offering the reward; hidden when it is paid.
  Ref<GameObject> NoCoinPanel;

  void Update() override;
  void CoinsReward();
  void RewardPanelOff();
};

void register_reward_coins_type();

}  // namespace sky
