#pragma once
// A tiny behaviour for the demo scene that scripts/play runs headless: it
// ticks on game time, answers a button and a slider, and pauses the clock,
// so a short run shows the frame loop, bindings, the store and the script.
#include "platform/engine/game_object.h"
#include "platform/engine/sequence.h"
#include "platform/ui/widgets.h"

namespace sky {

class DemoTicker : public Behaviour {
public:
  Ref<Text> status;     ///< label that shows the latest event (optional)
  float interval = 1;   ///< game seconds between ticks

  void Start() override;
  /// Bound to the demo button: counts clicks into the store key "demo_clicks".
  void OnButton();
  /// Bound to the demo slider: keeps the value under the store key "demo_volume".
  void OnSlider(float value);
  /// Stops the game clock (ticks wait) and starts it again.
  void Pause();
  void Resume();
  Sequence Heartbeat();

private:
  void show(const std::string& line);
  int ticks_ = 0;
  int clicks_ = 0;
};

/// Registers DemoTicker.
void register_demo_ticker_type();

}  // namespace sky
