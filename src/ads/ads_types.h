#pragma once

namespace sky {

/// Registers the game's ads components (GoogleAds and the ad screens' helpers), once.
void register_ads_types();

}  // namespace sky
