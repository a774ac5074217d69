/*
 * Registers the ads components by calling each one's own register function inside register_once,
 * so that repeated calls do the work a single time. A new ads component has to be added to this
 * list.
 */
#include "ads/ads_types.h"

#include "ads/ad_cancave_off.h"
#include "ads/big_banner_ad.h"
#include "ads/big_banner_ad2.h"
#include "ads/big_banner_ad_exit.h"
#include "ads/google_ads.h"
#include "ads/integration_timed_rewards.h"
#include "ads/native_ad_manager.h"
#include "ads/reward_coins.h"
#include "platform/engine/reflection.h"

namespace sky {

void register_ads_types() {
  register_once([] {
    register_google_ads_type();
    register_big_banner_ad_type();
    register_big_banner_ad2_type();
    register_big_banner_ad_exit_type();
    register_ad_cancave_off_type();
    register_reward_coins_type();
    register_native_ad_manager_type();
    register_integration_timed_rewards_type();
  });
}

}  // namespace sky
