#pragma once
// The boot scene's progress bar: fills by a fixed step every frame (so its
// length follows the frame rate) and asks for "Main Menu" once full.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/ui/widgets.h"

namespace sky {

class LoadingWait1 : public Behaviour {
public:
  Ref<Image> full;        ///< the bar; its fill amount is the progress
  Ref<Text> percentage;   ///< the number under the bar
  std::int32_t a = 0;     ///< the whole percentage last shown

  void Update() override;
};

void register_loading_wait1();

}  // namespace sky
