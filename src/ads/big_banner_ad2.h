#pragma once
// Shows medium rectangle 2 while its panel is shown.
#include "platform/engine/component.h"

namespace sky {

class Big_BannerAD2 : public Behaviour {
public:
  void OnEnable() override;
  void OnDisable() override;
};

void register_big_banner_ad2_type();

}  // namespace sky
