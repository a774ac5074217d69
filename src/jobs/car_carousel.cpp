/*
 * Shows one car of a row with its price labels and steps through the row with wrap-round. browse
 * picks the new index, hides everything, then shows that car; the caller owns the index.
 */
#include "jobs/car_carousel.h"

#include "platform/engine/transform.h"

namespace sky {

void CarCarousel::show(int n) const {
  const long long i = n;
  GameObject* car = refs.at(cars, i, "vehicleList");
  if (car) car->transform().translate(Vec3(0, kLift, 0));
  for (const PriceLabels& p : price_labels)
    if (Transform* label = refs.at(p.labels, i, p.field)) label->game_object().set_active(true);
  if (car) car->set_active(true);
}

void CarCarousel::hide_all() const {
  for (long long i = 0; i < static_cast<long long>(cars.size()); ++i) {
    for (const PriceLabels& p : price_labels)
      if (Transform* label = refs.at(p.labels, i, p.field)) label->game_object().set_active(false);
    if (GameObject* car = refs.at(cars, i, "vehicleList")) car->set_active(false);
  }
}

void CarCarousel::browse(int& index, int step) const {
  if (cars.empty()) {
    refs.report("vehicleList");
    return;
  }
  const long long last = static_cast<long long>(cars.size()) - 1;
  const long long next = static_cast<long long>(index) + step;
  // With 4 cars, index 3 and step +1 give 4, which wraps to 0; index 0 and step -1 give -1, which
  // wraps to 3.
  index = static_cast<int>(next < 0 ? last : (next > last ? 0 : next));
  hide_all();
  show(index);
}

}  // namespace sky
