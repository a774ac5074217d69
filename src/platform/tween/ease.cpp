/*
 * Turns a curve and a progress into an eased fraction, and maps curves to and from their names.
 * ease_value() clamps the progress, then runs a tweeny curve or one of the two local formulas. The
 * name lookups and the registration share one table indexed by the enum's numeric value.
 */
#include "platform/tween/ease.h"

#include <cmath>
#include <cstdint>  // tweeny uses the fixed-width types without including them
#include <tweeny/tweeny.h>

#include "platform/engine/reflection.h"

namespace sky {

namespace {

// Entry i names the enumerator of value i, so a new curve goes in at the same place in both lists.
// A forgotten name still compiles: the names after it shift and the last entry is left empty.
constexpr std::string_view kNames[kEaseCount] = {
    "easeInQuad",    "easeOutQuad",    "easeInOutQuad",    "easeInCubic",   "easeOutCubic",   "easeInOutCubic",
    "easeInQuart",   "easeOutQuart",   "easeInOutQuart",   "easeInQuint",   "easeOutQuint",   "easeInOutQuint",
    "easeInSine",    "easeOutSine",    "easeInOutSine",    "easeInExpo",    "easeOutExpo",    "easeInOutExpo",
    "easeInCirc",    "easeOutCirc",    "easeInOutCirc",    "linear",        "spring",         "easeInBounce",
    "easeOutBounce", "easeInOutBounce", "easeInBack",      "easeOutBack",   "easeInOutBack",  "easeInElastic",
    "easeOutElastic", "easeInOutElastic", "punch"};

template <class Curve> float run(const Curve& curve, float t) { return curve.run(t, 0.0f, 1.0f); }

// A damped oscillation around the target: four and a half half-waves, so the
// cosine is exactly 0 at the end and the move lands on the target.
float spring_curve(float t) { return 1.0f - std::cos(4.5f * static_cast<float>(M_PI) * t) * std::exp(-6.0f * t); }

// Out towards the target and back, shaking less each time; sin is 0 at both ends.
float punch_curve(float t) { return std::sin(6.0f * static_cast<float>(M_PI) * t) * std::exp(-4.0f * t); }

}  // namespace

float ease_value(EaseType ease, float t) {
  // The negated test is what catches NaN: every ordered comparison with NaN is false, so `t < 0`
  // would let it through.
  if (!(t > 0)) t = 0;  // NaN too
  if (t > 1) t = 1;
  using E = tweeny::easing;
  switch (ease) {
    case EaseType::easeInQuad: return run(E::quadraticIn, t);
    case EaseType::easeOutQuad: return run(E::quadraticOut, t);
    case EaseType::easeInOutQuad: return run(E::quadraticInOut, t);
    case EaseType::easeInCubic: return run(E::cubicIn, t);
    case EaseType::easeOutCubic: return run(E::cubicOut, t);
    case EaseType::easeInOutCubic: return run(E::cubicInOut, t);
    case EaseType::easeInQuart: return run(E::quarticIn, t);
    case EaseType::easeOutQuart: return run(E::quarticOut, t);
    case EaseType::easeInOutQuart: return run(E::quarticInOut, t);
    case EaseType::easeInQuint: return run(E::quinticIn, t);
    case EaseType::easeOutQuint: return run(E::quinticOut, t);
    case EaseType::easeInOutQuint: return run(E::quinticInOut, t);
    case EaseType::easeInSine: return run(E::sinusoidalIn, t);
    case EaseType::easeOutSine: return run(E::sinusoidalOut, t);
    case EaseType::easeInOutSine: return run(E::sinusoidalInOut, t);
    // tweeny's exponential curves stop short of the ends (2^-10); the ends are exact here.
    case EaseType::easeInExpo: return t >= 1 ? 1.0f : (t <= 0 ? 0.0f : run(E::exponentialIn, t));
    // Only the far end needs a guard: at 0 this curve is 1 - 2^0, already 0.
    case EaseType::easeOutExpo: return t >= 1 ? 1.0f : run(E::exponentialOut, t);
    case EaseType::easeInOutExpo: return t >= 1 ? 1.0f : (t <= 0 ? 0.0f : run(E::exponentialInOut, t));
    case EaseType::easeInCirc: return run(E::circularIn, t);
    case EaseType::easeOutCirc: return run(E::circularOut, t);
    case EaseType::easeInOutCirc: return run(E::circularInOut, t);
    case EaseType::linear: return run(E::linear, t);
    // Before the end the result may pass 1: t = 0.2 gives 1 - cos(0.9 pi) * e^-1.2, about 1.29.
    case EaseType::spring: return t >= 1 ? 1.0f : spring_curve(t);
    case EaseType::easeInBounce: return run(E::bounceIn, t);
    case EaseType::easeOutBounce: return run(E::bounceOut, t);
    case EaseType::easeInOutBounce: return run(E::bounceInOut, t);
    case EaseType::easeInBack: return run(E::backIn, t);
    case EaseType::easeOutBack: return run(E::backOut, t);
    case EaseType::easeInOutBack: return run(E::backInOut, t);
    // An exact 1 matters to TweenSystem::apply(), which compares the eased value with 1 to use the
    // target itself instead of an interpolated point.
    case EaseType::easeInElastic: return t >= 1 ? 1.0f : run(E::elasticIn, t);
    case EaseType::easeOutElastic: return t >= 1 ? 1.0f : run(E::elasticOut, t);
    case EaseType::easeInOutElastic: return t >= 1 ? 1.0f : run(E::elasticInOut, t);
    // sin(6 pi) in floats is not quite 0, so the end is set by hand; a move on this curve finishes
    // where it began.
    case EaseType::punch: return t >= 1 ? 0.0f : punch_curve(t);
  }
  // Reached only by a value outside the enumerators, which then behaves as linear.
  return t;
}

std::string_view ease_name(EaseType ease) {
  const int i = static_cast<int>(ease);
  return i >= 0 && i < kEaseCount ? kNames[i] : std::string_view("?");
}

bool ease_from_name(std::string_view name, EaseType& out) {
  // The match is exact, case included, and `out` keeps its old value when nothing matches.
  for (int i = 0; i < kEaseCount; ++i)
    if (kNames[i] == name) {
      out = static_cast<EaseType>(i);
      return true;
    }
  return false;
}

void register_ease_type() {
  auto& table = EnumTable<EaseType>::entries();
  // Clearing first lets a repeated call rebuild the table instead of listing each name twice.
  table.clear();
  for (int i = 0; i < kEaseCount; ++i)
    table.emplace_back(std::string(ease_name(static_cast<EaseType>(i))), static_cast<EaseType>(i));
}

}  // namespace sky
