/*
 * Derives all locks of the screen from one stored number, afresh at each enable, and answers taps
 * on locked levels with a timed notice.
 */
#include "frontend/level_locks.h"

#include <string>

#include "mission/progress_store.h"
#include "platform/engine/reflection.h"
#include "platform/store/kv_store.h"

namespace sky {

// Hiding the notice here clears one that was still up when the screen was last closed.
void LevelLocks::OnEnable() {
  Refresh();
  HideNotice();
}

void LevelLocks::Refresh() {
  // With 2 stored, levels 0 to 2 are open and 3 onward locked; a missing key reads as 0 and leaves
  // level 0 open. The two lists are walked separately, so their lengths may differ.
  const int unlocked = store().get_int(progress::keys::Unlocked, 0);
  for (size_t i = 0; i < Locks.size(); ++i) set_active(Locks[i], static_cast<int>(i) > unlocked);
  for (size_t i = 0; i < Levels.size(); ++i)
    if (Button* b = Levels[i].get()) b->interactable = static_cast<int>(i) <= unlocked;
}

void LevelLocks::Locked(int index) {
  Text* notice = Notice.get();
  if (!notice) return;
  // Level i (shown as i + 1) opens when the one before it, shown as i, is won.
  notice->text = index <= 0 ? "This level is locked" : "Win level " + std::to_string(index) + " to unlock";
  notice->game_object().set_active(true);
  // Dropping the pending hide restarts the time: with 2 seconds, a second tap at 1.5 keeps the
  // notice up until 3.5 and not 2.
  cancel_invoke("HideNotice");
  invoke("HideNotice", NoticeSeconds, true);
}

void LevelLocks::HideNotice() {
  if (Text* notice = Notice.get()) notice->game_object().set_active(false);
}

void register_level_locks() {
  register_component<LevelLocks>("LevelLocks")
      .field("Levels", &LevelLocks::Levels, "the level buttons, in level order")
      .field("Locks", &LevelLocks::Locks, "each button's padlock, active while the level is locked")
      .field("Notice", &LevelLocks::Notice, "\"Win level N to unlock\", shown for a moment after a locked tap")
      .field("NoticeSeconds", &LevelLocks::NoticeSeconds, "real seconds the locked-level notice stays up after a tap")
      .op("Locked", &LevelLocks::Locked)
      .op("HideNotice", &LevelLocks::HideNotice);
}

}  // namespace sky
