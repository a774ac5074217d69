#pragma once
// What every car screen does when it opens, and the earnings arithmetic they share.
#include <string>

#include "jobs/scene_refs.h"
#include "platform/engine/component.h"
#include "platform/ui/widgets.h"

namespace sky {

class KeyValueStore;

/// The screen keeps the device awake and runs the clock at normal speed.
void begin_car_screen(Component& screen);
/// Writes "TotalEarning" into `label` as a plain decimal ("0" when absent).
void show_earnings(SceneRefs& refs, const Ref<Text>& label, const KeyValueStore& store);
/// Earnings left after paying `price`, kept within the stored integer's range.
int earnings_after(int earnings, int price);
/// Shows `why` on a car screen's refusal label, or hides the label when `why` is empty.
void tell_refusal(const Ref<Text>& label, const std::string& why);

}  // namespace sky
