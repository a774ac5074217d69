#pragma once
// A button that takes itself away a little after it was pressed.
#include "platform/engine/component.h"

namespace sky {

class newVantuScript : public Behaviour {
public:
  static constexpr float kRemoveAfter = 2;  ///< game seconds from the press to the object's end

  void ButtonFunction();
};

void register_new_vantu_script();

}  // namespace sky
