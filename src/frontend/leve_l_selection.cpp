/*
 * Sets each entry's lock marker from its own store key, once at Start, and stores the id of the
 * level picked. A key changed after Start does not move the marker.
 */
#include "frontend/leve_l_selection.h"

#include "mission/progress_store.h"
#include "platform/engine/reflection.h"
#include "platform/store/kv_store.h"

namespace sky {

void LeveLSelection::Start() { RefreshLevelSelection(); }

void LeveLSelection::RefreshLevelSelection() {
  for (const Level& entry : Levels) {
    // A key never written reads as 0, so a new entry begins locked. For Id 3 the key is "Level3".
    const int v = store().get_int(progress::level_key(entry.Id), 0);
    if (v == 0) set_active(entry.Lock, true);
    else if (v == 1) set_active(entry.Lock, false);
    // Any other value leaves the marker as the scene has it.
  }
}

// The id is stored as given, without a look at the entry's lock or at whether Levels contains it.
void LeveLSelection::SelectLevel(int id) { store().set_int(progress::keys::CurrentLevel, id); }

void register_leve_l_selection() {
  register_record<Level>("Level").field("LevelName", &Level::LevelName, "shown on the entry; not read by the code").field("Id", &Level::Id, "its key is \"Level\" + Id").field("Lock", &Level::Lock, "active while the entry is locked");
  register_component<LeveLSelection>("LeveLSelection")
      .field("Levels", &LeveLSelection::Levels, "the level entries, each with its name, id and lock marker")
      .op("SelectLevel", &LeveLSelection::SelectLevel);
}

}  // namespace sky
