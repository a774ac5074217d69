/*
 * While enabled, listens for claimed timed rewards and adds each prize to a saved total.
 */
#include "ads/integration_timed_rewards.h"

#include <string>

#include "platform/phone/services_system.h"
#include "platform/base/log.h"
#include "platform/engine/reflection.h"
#include "platform/store/kv_store.h"

namespace sky {

void IntegrationTimedRewards::OnEnable() {
  Ref<IntegrationTimedRewards> self(this);
  // The returned id is kept so that OnDisable can cancel this subscription.
  subscription_ = world().system<ServicesSystem>().services().timed_rewards().subscribe_claim_prize([self](int index) {
    if (IntegrationTimedRewards* s = self.get()) s->OnClaimPrizeTimedRewards(index);
  });
}

void IntegrationTimedRewards::OnDisable() {
  // Zero stands for no subscription, so a second OnDisable in a row does nothing.
  if (subscription_ == 0) return;
  world().system<ServicesSystem>().services().timed_rewards().unsubscribe_claim_prize(subscription_);
  subscription_ = 0;
}

void IntegrationTimedRewards::OnClaimPrizeTimedRewards(int index) {
  const TimedReward& reward = world().system<ServicesSystem>().services().timed_rewards().get_reward_by_index(index);
  debug_log(reward.unit_name);
  debug_log(std::to_string(reward.reward));
  // Adds to the total already stored: 50 and a reward of 20 make 70.
  store().add_int("MY_REWARD_KEY", reward.reward);
  // A claimed prize must not be lost to a crash right after.
  store().save();
}

void register_integration_timed_rewards_type() {
  register_component<IntegrationTimedRewards>("IntegrationTimedRewards")
      .op("OnClaimPrizeTimedRewards", &IntegrationTimedRewards::OnClaimPrizeTimedRewards);
}

}  // namespace sky
