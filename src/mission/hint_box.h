#pragma once
// The first-play hint ("Drag the stick to run. PUNCH and KICK fight."):
// goes away once the player has both moved and struck, or after
// `HideAfter` seconds of play, whichever comes first.
#include "platform/engine/component.h"

namespace sky {

class HintBox : public Behaviour {
public:
  float HideAfter = 10;  ///< game seconds the hint stays at most

  void OnEnable() override;
  void Update() override;

private:
  double shown_at_ = 0;
  bool moved_ = false, struck_ = false;
};

void register_hint_box();

}  // namespace sky
