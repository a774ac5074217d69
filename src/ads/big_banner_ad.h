#pragma once
// Shows medium rectangle 1 while its panel is shown.
#include "platform/engine/component.h"

namespace sky {

class Big_BannerAD : public Behaviour {
public:
  void OnEnable() override;
  void OnDisable() override;
};

void register_big_banner_ad_type();

}  // namespace sky
