#pragma once
// Sets the full health of its object's character from the level being
// played, so one scene serves levels of different difficulty.
#include "platform/engine/component.h"

namespace sky {

class HealthController : public Behaviour {
public:
  /// At creation, before the HealthManager copies Health into its current health.
  void Awake() override;
};

void register_health_controller();

}  // namespace sky
