/*
 * Shared helpers for the car screens: opening set-up, the earnings label, money arithmetic that
 * stops at the int limits, and the refusal label. They keep no state of their own.
 */
#include "jobs/showroom_start.h"

#include <algorithm>
#include <limits>
#include <string>

#include "mission/progress_store.h"
#include "platform/engine/world.h"
#include "platform/services/application.h"
#include "platform/store/kv_store.h"

namespace sky {

void begin_car_screen(Component& screen) {
  screen.world().system<Application>().set_sleep_timeout(SleepTimeout::NeverSleep);
  screen.world().clock().set_time_scale(1);
}

void show_earnings(SceneRefs& refs, const Ref<Text>& label, const KeyValueStore& store) {
  if (Text* t = refs.get(label, "totalEarningTxt")) t->text = std::to_string(store.get_int(progress::keys::TotalEarning, 0));
}

int earnings_after(int earnings, int price) {
  // A price set below zero in a scene would otherwise overflow the sum.
  const long long left = static_cast<long long>(earnings) - price;
  // With earnings at 2147483647 and a price of -100, the result 2147483747 is cut back to
  // 2147483647 instead of wrapping.
  return static_cast<int>(std::clamp<long long>(left, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void tell_refusal(const Ref<Text>& label, const std::string& why) {
  // Read directly, not through SceneRefs, so a scene without this label is not reported.
  Text* t = label.get();
  if (!t) return;
  t->text = why;
  t->game_object().set_active(!why.empty());
}

}  // namespace sky
