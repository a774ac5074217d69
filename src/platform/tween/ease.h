#pragma once
// Named ease curves for tweens: the Penner set (in, out, in-out of quad,
// cubic, quart, quint, sine, expo, circ, back, elastic, bounce) from tweeny,
// plus linear, spring and punch. Scene files name them ("easeInOutBack").
#include <string_view>

namespace sky {

enum class EaseType {
  easeInQuad, easeOutQuad, easeInOutQuad,
  easeInCubic, easeOutCubic, easeInOutCubic,
  easeInQuart, easeOutQuart, easeInOutQuart,
  easeInQuint, easeOutQuint, easeInOutQuint,
  easeInSine, easeOutSine, easeInOutSine,
  easeInExpo, easeOutExpo, easeInOutExpo,
  easeInCirc, easeOutCirc, easeInOutCirc,
  linear,
  spring,
  easeInBounce, easeOutBounce, easeInOutBounce,
  easeInBack, easeOutBack, easeInOutBack,
  easeInElastic, easeOutElastic, easeInOutElastic,
  punch,
};

/// How far along a move is (0 at the start, 1 at the target) at `progress`
/// (0..1, clamped) of its duration. Back, elastic and spring overshoot on the
/// way; every curve but punch ends exactly at 1. Punch is a kick towards the
/// target that dies away: it starts and ends at 0.
float ease_value(EaseType ease, float progress);

/// The curve's name as scene files write it; "?" for a value out of range.
std::string_view ease_name(EaseType ease);
/// Reads a name; false when there is no curve of that name.
bool ease_from_name(std::string_view name, EaseType& out);

/// Number of named curves.
inline constexpr int kEaseCount = static_cast<int>(EaseType::punch) + 1;

/// Registers the ease names for scene files (fields of type EaseType).
void register_ease_type();

}  // namespace sky
