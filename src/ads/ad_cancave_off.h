#pragma once
// Hides its own panel 4 s of real time after the panel is first shown.
#include "platform/engine/component.h"
#include "platform/engine/sequence.h"

namespace sky {

class AdCancaveOff : public Behaviour {
public:
  void Start() override;

private:
  Sequence panelOff();
};

void register_ad_cancave_off_type();

}  // namespace sky
