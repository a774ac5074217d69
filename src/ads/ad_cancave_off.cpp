#include "ads/ad_cancave_off.h"

#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"

namespace sky {

// Start runs once per component, so a later activation does not hide the panel again.
void AdCancaveOff::Start() { start_sequence(panelOff()); }

// Real time: the panel also goes while the game is paused.
Sequence AdCancaveOff::panelOff() {
  co_await wait_real_seconds(4);
  game_object().set_active(false);
}

void register_ad_cancave_off_type() { register_component<AdCancaveOff>("AdCancaveOff"); }

}  // namespace sky
