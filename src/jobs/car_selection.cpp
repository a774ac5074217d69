/*
 * Registers the purchase screen on top of ShowroomScreen, adding only the showAd operation.
 */
#include "jobs/car_selection.h"

#include "platform/engine/reflection.h"

namespace sky {

void register_car_selection() {
  register_component<CarSelection>("CarSelection").base<ShowroomScreen>().op("showAd", &CarSelection::showAd);
}

}  // namespace sky
