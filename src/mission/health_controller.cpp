/*
 * Looks up a full health by the stored level index as the object awakes and writes it into the
 * HealthManager on the same object.
 */
#include "mission/health_controller.h"

#include <array>
#include <string>

#include "combat/health_manager.h"
#include "mission/progress_store.h"
#include "platform/base/log.h"
#include "platform/engine/reflection.h"
#include "platform/store/kv_store.h"

namespace sky {

namespace {
/// Full health by level index 0..9; later levels keep the scene's value.
constexpr std::array<float, 10> kHealthByLevel{500, 500, 400, 350, 300, 200, 150, 120, 100, 100};
}  // namespace

void HealthController::Awake() {
  const int level = store().get_int(progress::keys::CurrentLevel, 0);
  debug_log("level-" + std::to_string(level));
  // A stored 3 gives 350, while 10 or a negative index leaves Health alone; the check also keeps
  // the cast below within the table.
  if (level < 0 || level >= static_cast<int>(kHealthByLevel.size())) return;
  if (auto* health = get_component<HealthManager>()) health->Health = kHealthByLevel[static_cast<size_t>(level)];
}

void register_health_controller() { register_component<HealthController>("HealthController"); }

}  // namespace sky
