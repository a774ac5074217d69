#pragma once
// A list of level entries whose lock markers follow the per-level keys
// ("Level" + Id) of the progress store, and the pick of the current level.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace sky {

/// One entry of the list.
struct Level {
  std::string LevelName;  ///< shown on the entry; not read by the code
  std::int32_t Id = 0;    ///< its key is "Level" + Id
  Ref<GameObject> Lock;   ///< active while the entry is locked
};

class LeveLSelection : public Behaviour {
public:
  std::vector<Level> Levels;

  void Start() override;
  /// Makes `id` the level to play next; loads nothing.
  void SelectLevel(int id);

private:
  void RefreshLevelSelection();
};

void register_leve_l_selection();

}  // namespace sky
