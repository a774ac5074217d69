/*
 * Fills the Text on its own object each time it is enabled, from the coin constant, the stored
 * level index and the number of missions. Without a Text it does nothing.
 */
#include "mission/success_pay.h"

#include <string>

#include "mission/game_manager.h"
#include "mission/objectives_handler.h"
#include "mission/progress_store.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/store/kv_store.h"
#include "platform/ui/widgets.h"

namespace sky {

void SuccessPay::OnEnable() {
  auto* label = get_component<Text>();
  if (!label) return;
  // The win has already moved CurrentLevel on to the level it opened.
  const int next = store().get_int(progress::keys::CurrentLevel, 0);
  std::string text = "+" + std::to_string(GameManager::kSuccessCoins) + " coins";
  const ObjectivesHandler* objectives = ObjectivesHandler::instance.get();
  const int levels = objectives ? static_cast<int>(objectives->AllMissions.size()) : 0;
  // The index is 0-based and the label 1-based: with five missions, 1 gives "Level 2 unlocked" and
  // 5 gives "Every level won".
  if (next < levels) {
    text += "   Level " + std::to_string(next + 1) + " unlocked";
  } else if (levels > 0) {
    text += "   Every level won";
  }
  label->text = text;
}

void register_success_pay() { register_component<SuccessPay>("SuccessPay"); }

}  // namespace sky
