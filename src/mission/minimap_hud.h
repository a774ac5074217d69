#pragma once
// The minimap on the HUD: a square of the city around the hero, turning with
// the camera (the way the camera looks is up), drawn as widget blips: the hero
// at the centre, enemies, the mission's targets (hostages, bombs, zones) by
// kind, and the scene's landmarks (the showroom and garage doors). The current
// objective's targets are ringed and stay on the frame's edge when out of range.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"

namespace sky {

class MinimapHud : public Behaviour {
public:
  float Range = 45;                     ///< metres from the centre to the frame's edge
  std::vector<Ref<Transform>> Landmarks;  ///< entrances, drawn as squares

  enum class Kind : int8_t { Hero, Enemy, Hostage, Bomb, Zone, Landmark };
  struct Blip {
    Vec2 at{0};           ///< reference pixels from the frame's centre, y up
    Kind kind = Kind::Enemy;
    bool target = false;  ///< of the current objective
  };

  void Update() override;
  /// What the last frame showed, in drawing order.
  const std::vector<Blip>& blips() const { return blips_; }

private:
  void collect();
  void place_widgets();
  GameObject& widget(size_t index);

  std::vector<Blip> blips_;
  std::vector<Ref<GameObject>> widgets_;
};

void register_minimap_hud();

}  // namespace sky
