/*
 * Finds a short decimal text that reads back as the same float or double, with std::to_chars where
 * the library offers it and otherwise by trying digit counts one by one.
 */
#include "platform/engine/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace sky {

namespace {

template <class T> T parse(const char* text) {
  if constexpr (std::is_same_v<T, float>) return std::strtof(text, nullptr);
  else return std::strtod(text, nullptr);
}

template <class T> std::string by_digits(T value) {
  char buffer[64];
  // NaN never equals itself, so the loop below could not match it.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // max_digits10 digits (9 for float, 17 for double) are enough to read back exactly, so the last
  // round matches at the latest. For 0.8f the first round already gives "0.8".
  for (int digits = 1; digits <= std::numeric_limits<T>::max_digits10; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
    if (parse<T>(buffer) == value) break;
  }
  return buffer;
}

template <class T> std::string shortest(T value) {
#if defined(__cpp_lib_to_chars)
  char buffer[64];
  if (auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value); error == std::errc())
    return std::string(buffer, end);
#endif
  return by_digits(value);
}

}  // namespace

std::string shortest_decimal(float value) { return shortest(value); }
std::string shortest_decimal(double value) { return shortest(value); }
std::string shortest_decimal_by_digits(float value) { return by_digits(value); }
std::string shortest_decimal_by_digits(double value) { return by_digits(value); }

}  // namespace sky
