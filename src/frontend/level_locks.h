#pragma once
// The padlocks of a screen of level buttons, by the rule the buttons follow:
// level i can be played once "Unlocked" has reached i. A locked level's
// padlock covers its button and takes the tap, which says what opens it.
#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"

namespace sky {

class LevelLocks : public Behaviour {
public:
  std::vector<Ref<Button>> Levels;     ///< the level buttons, in level order
  std::vector<Ref<GameObject>> Locks;  ///< each button's padlock, active while the level is locked
  Ref<Text> Notice;                    ///< "Win level N to unlock", shown for a moment after a locked tap
  float NoticeSeconds = 2;

  void OnEnable() override;
  /// The padlock of level `index` was tapped.
  void Locked(int index);
  void HideNotice();

private:
  void Refresh();
};

void register_level_locks();

}  // namespace sky
