#pragma once
// Counts the prizes claimed through the timed-rewards package in
// "MY_REWARD_KEY", saved at once.
#include "platform/engine/component.h"

namespace sky {

class IntegrationTimedRewards : public Behaviour {
public:
  void OnEnable() override;
  void OnDisable() override;
  /// The package's prize-claim event: `index` is the claimed entry of its table.
  void OnClaimPrizeTimedRewards(int index);

private:
  int subscription_ = 0;  ///< 0: not subscribed
};

void register_integration_timed_rewards_type();

}  // namespace sky
