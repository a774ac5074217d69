#pragma once
// The hero never stays lost: one who leaves the playable volume (below the
// lowest ground of the scene, or outside the bounds of its solid geometry)
// is brought back to the last safe ground he stood on, behind a short fade,
// with one log line. The mission goes on as it was.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"
#include "platform/engine/sequence.h"
#include "platform/ui/widgets.h"

namespace sky {

class FallRecovery : public Behaviour {
public:
  static constexpr float kBelowGround = 2;    ///< metres under the lowest ground that count as lost
  static constexpr float kOutside = 3;        ///< metres past the solid geometry's bounds that count as lost
  static constexpr float kFadeSeconds = 0.2f; ///< to black, and the move happens at black
  static constexpr float kClearSeconds = 0.35f;  ///< from black back to the game
  static constexpr float kSafeInset = 1.5f;   ///< safe ground lies at least this far inside the solid geometry's bounds

  /// What the hero can stand on (safe ground) and what bounds the playable volume.
  LayerMask GroundLayer{(1u << 0) | (1u << 8) | (1u << 11)};

  void Start() override;
  void Update() override;

  /// The spot the hero goes back to when lost.
  Vec3 safe_ground() const { return safe_; }
  bool recovering() const { return recovering_; }
  /// The playable volume's floor (m): the lowest ground top minus kBelowGround.
  float floor_height() const { return floor_; }
  /// Whether `p` is in the playable volume (not below its floor nor outside its bounds).
  bool in_volume(const Vec3& p) const { return !lost(p); }

private:
  void measure_volume();
  bool lost(const Vec3& p) const;
  bool on_safe_ground() const;
  bool well_inside(const Vec3& p) const;
  Sequence Recover(Vec3 from);
  void set_fade(float alpha);

  Vec3 safe_{0};
  bool measured_ = false;
  float floor_ = -1e9f;
  Vec2 min_xz_{-1e9f}, max_xz_{1e9f};
  bool recovering_ = false;
  Ref<GameObject> fade_;
};

void register_fall_recovery();

}  // namespace sky
