#pragma once
// The row of cars on the showroom screens: one car shown at a time with its
// price labels, browsed with wrap-round at both ends. Every visit lifts the
// car a little further, as the screens always have.
#include <string_view>
#include <vector>

#include "jobs/scene_refs.h"
#include "platform/engine/game_object.h"

namespace sky {

/// One array of price labels, index-parallel to the cars, and its field name.
struct PriceLabels {
  const std::vector<Ref<Transform>>& labels;
  std::string_view field;
};

struct CarCarousel {
  static constexpr float kLift = 0.3f;  ///< world units a car rises each time it is shown

  SceneRefs& refs;
  const std::vector<Ref<GameObject>>& cars;  ///< the screen's vehicleList
  std::vector<PriceLabels> price_labels;

  /// Lifts car `n`, shows its price labels, then the car.
  void show(int n) const;
  /// Hides every car and its price labels.
  void hide_all() const;
  /// Moves `index` by `step` (+1 or -1), wrapping past either end, then hides
  /// all and shows the new car. Does nothing (one report) without cars.
  void browse(int& index, int step) const;
};

}  // namespace sky
