#pragma once
// The marker on the current objective: an arrow at the edge of the screen
// pointing to the nearest target of the current objective still to do, with
// its distance in metres; over the target itself when it is on screen but
// far, and hidden when it is on screen and close.
#include <vector>

#include "platform/engine/component.h"
#include "platform/ui/widgets.h"

namespace sky {

class ObjectiveMarker : public Behaviour {
public:
  static constexpr float kEdgeInset = 70;  ///< reference pixels kept from the screen's edge

  Ref<Text> Arrow;     ///< a chevron toward the target (down at it when over it)
  Ref<Text> Distance;  ///< "42 m"
  float HideWithin = 10;  ///< metres: a target on screen and this close needs no marker
  std::vector<Ref<GameObject>> Avoid;  ///< HUD widgets the marker never sits on (the minimap, the target counter)
  std::vector<Ref<GameObject>> HideUnder;  ///< panels over the HUD (the day or night question): the marker hides while it would sit under one

  void LateUpdate() override;
  /// Whether the marker shows now, and where (reference pixels from the screen's centre, y up).
  bool showing() const { return showing_; }
  Vec2 at() const { return at_; }

private:
  void show(bool on);
  bool bounds(const GameObject* widget, const Vec2& screen, Vec2& lo, Vec2& hi);
  Vec2 out_of(const GameObject* avoid, Vec2 at, const Vec2& screen);
  bool under(const GameObject* panel, Vec2 at, const Vec2& screen);

  bool showing_ = false;
  Vec2 at_{0};
};

void register_objective_marker();

}  // namespace sky
