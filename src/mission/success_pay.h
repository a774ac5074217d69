#pragma once
// On the success panel: what the win paid and what it opened, written when
// the panel shows ("+200 coins", "Level 2 unlocked").
#include "platform/engine/component.h"

namespace sky {

class SuccessPay : public Behaviour {
public:
  void OnEnable() override;
};

void register_success_pay();

}  // namespace sky
