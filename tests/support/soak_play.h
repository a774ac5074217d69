#pragma once
// Seeded restless play for the Arena soak runs (the soak test and the
// bench/soak_arena program), and the counts those runs watch for growth.
// Header-only so the benchmark programs can use it without the test library.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "combat/ai_character_control_type_two.h"
#include "combat/health_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/assets.h"
#include "platform/engine/world.h"

namespace sky::test {

/// What a long session must not keep piling up.
struct SoakCounts {
  size_t objects = 0, delayed = 0, sequences = 0, sounds = 0;
};

inline SoakCounts soak_counts(World& w) {
  return {w.all_objects().size(), w.delayed_call_count(), w.sequence_count(),
          w.system<AudioSystem>().played().size()};
}

/// A player who moves the stick every half second and presses a random
/// button about every other time, from a fixed seed so a run replays.
class SoakPlayer {
public:
  static constexpr float kDt = 1.0f / 30;
  static constexpr int kFramesPerMinute = 60 * 30;

  explicit SoakPlayer(uint32_t seed) : rng_(seed) {}

  /// Called before stepping frame `frame`; `press(button)` presses a button for that frame.
  template <class Press> void before_frame(int frame, World& w, Press&& press) {
    if (frame % 15 != 0) return;
    std::uniform_real_distribution<float> axis(-1, 1);
    w.input().set_axis("HorizontalJoystick", axis(rng_));
    w.input().set_axis("VerticalJoystick", axis(rng_));
    if (rng_() % 2) press(buttons_[rng_() % buttons_.size()]);
  }

  /// A dead player stops the clock; the paid revive brings them back so the
  /// fight, not a frozen world, fills the session. Returns true when it revived.
  bool revive_if_dead(World& w) {
    GameObject* p = w.find_path("Player");
    HealthManager* h = p ? p->get_component<HealthManager>() : nullptr;
    if (!h || !h->Dead) return false;
    h->RevivePlayer();
    return true;
  }

  /// A fallen enemy's body is removed a few seconds after its death; then a
  /// fresh one from the enemy template takes its place at its starting spot,
  /// pursuing the hero, so the hero always has the scene's number of enemies
  /// to fight. The spots are the enemies' places at the first call. Returns
  /// how many came.
  int respawn_fallen_enemies(World& w) {
    if (!spots_taken_) {
      spots_taken_ = true;
      for (GameObject* e : w.find_objects_with_tag("Enemy"))
        spots_.push_back({e->transform().position(), e->transform().rotation(), e});
    }
    GameObject* hero = w.find_path("Player");
    int came = 0;
    for (Spot& s : spots_) {
      if (s.enemy) continue;
      GameObject* e = w.instantiate(TemplateRef{{"enemy"}}, s.position, s.rotation);
      if (!e) continue;
      if (auto* brain = e->get_component<AICharacterControlTypeTwo>(); brain && hero)
        brain->SetTarget(&hero->transform());
      s.enemy = e;
      ++came;
    }
    return came;
  }

private:
  struct Spot {
    Vec3 position;
    Quat rotation;
    Ref<GameObject> enemy;
  };
  std::vector<Spot> spots_;
  bool spots_taken_ = false;
  std::mt19937 rng_;
  const std::vector<std::string> buttons_{"Punch", "kick", "Energyball", "ElectricShock", "Jump", "Crouch"};
};

}  // namespace sky::test
