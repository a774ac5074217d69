#pragma once
// An on-screen action button: holds a virtual button down while touched, so
// the game reads it exactly like a key ("Jump", "Punch", ...).
#include <set>
#include <string>

#include "platform/engine/component.h"
#include "platform/input/virtual_inputs.h"
#include "platform/ui/pointer_handler.h"

namespace sky {

class TouchButton : public Behaviour, public PointerHandler {
public:
  std::string buttonName = virtual_input::kJump;

  bool is_pressed() const { return !pointers_.empty(); }

  void pointer_down(const PointerContext& p) override;
  void pointer_up(const PointerContext& p, bool inside) override;
  void pointer_cancel(int pointer) override;
  void OnDisable() override;

private:
  void lift(int pointer);
  std::set<int> pointers_;  // two fingers on one button release it when both are up
  double down_at_ = -1;     // real time of the last press
};

void register_touch_button_type();

}  // namespace sky
