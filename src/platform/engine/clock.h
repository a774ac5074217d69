#pragma once
// The game clock: a time scale (1 normal, 0 paused), game and real deltas,
// and the fixed physics step.
#include <cstdint>

namespace sky {

class Clock {
public:
  static constexpr float kFixedStep = 0.02f;   ///< seconds of game time per physics step
  static constexpr float kMaxDelta = 1.0f / 3;  ///< cap of one frame's game delta

  float time_scale() const { return scale_; }
  void set_time_scale(float s) { scale_ = s < 0 ? 0 : s; }

  /// Game seconds of this frame; inside a physics step, the fixed step.
  float delta_time() const { return in_fixed_step_ ? kFixedStep : delta_; }
  float unscaled_delta_time() const { return unscaled_delta_; }
  float fixed_delta_time() const { return kFixedStep; }
  double time() const { return game_time_; }        ///< game seconds since start
  double real_time() const { return real_time_; }   ///< real seconds since start
  int64_t frame_count() const { return frame_; }
  int64_t fixed_step_count() const { return fixed_steps_; }  ///< physics steps since start
  bool in_fixed_step() const { return in_fixed_step_; }

private:
  friend class World;
  void begin_frame(float real_delta) {
    unscaled_delta_ = real_delta;
    delta_ = real_delta * scale_;
    if (delta_ > kMaxDelta) delta_ = kMaxDelta;
    real_time_ += unscaled_delta_;
    game_time_ += delta_;
    ++frame_;
  }
  float scale_ = 1;
  float delta_ = 0;
  float unscaled_delta_ = 0;
  double game_time_ = 0;
  double real_time_ = 0;
  double fixed_accumulator_ = 0;
  int64_t frame_ = 0;
  int64_t fixed_steps_ = 0;
  bool in_fixed_step_ = false;
};

}  // namespace sky
