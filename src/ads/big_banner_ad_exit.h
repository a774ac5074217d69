#pragma once
// Shows medium rectangle 1 with its panel and leaves it up when the panel goes.
#include "platform/engine/component.h"

namespace sky {

class Big_BannerADExit : public Behaviour {
public:
  void OnEnable() override;
  void OnDisable() override;
};

void register_big_banner_ad_exit_type();

}  // namespace sky
