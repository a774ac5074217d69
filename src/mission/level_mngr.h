#pragma once
// Switches on one of up to five level objects according to the stored "lvl".
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace sky {

class LevelMNGR : public Behaviour {
public:
  /// The level objects; the first five are addressed by "lvl" 1 to 5.
  std::vector<Ref<GameObject>> Levels;

  void Awake() override;
};

void register_level_mngr();

}  // namespace sky
