// Numbers as text: the shortest decimal that reads back, and the same found
// without floating-point to_chars (the web build's way), which must read back
// as the same number wherever it runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/engine/number_text.h"

namespace sky {
namespace {

TEST(NumberText, AuthoredValuesReadAsWritten) {
  struct Row {
    float value;
    const char* text;
  };
  const Row rows[] = {{0.8f, "0.8"},   {1.5f, "1.5"},   {-3.25f, "-3.25"}, {0.02f, "0.02"},
                      {100.0f, "100"}, {0.0f, "0"},     {9.81f, "9.81"},   {1.0f / 3, "0.33333334"},
                      {16777216.0f, "16777216"}};
  for (const Row& row : rows) {
    EXPECT_EQ(shortest_decimal(row.value), row.text) << row.text;
    // The same digits, maybe spelled another way ("1e+02" for 100).
    EXPECT_EQ(std::strtod(shortest_decimal_by_digits(row.value).c_str(), nullptr), std::strtod(row.text, nullptr))
        << row.text;
  }
  EXPECT_EQ(shortest_decimal_by_digits(std::numeric_limits<float>::infinity()), "inf");
  EXPECT_EQ(shortest_decimal_by_digits(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(shortest_decimal_by_digits(std::nanf("")), "nan");
}

// Every bit pattern class: tiny, huge, subnormal, and plenty in between.
TEST(NumberText, BothWaysReadBackAsTheSameNumber) {
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t bits = random();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isfinite(f)) continue;
    const std::string a = shortest_decimal(f), b = shortest_decimal_by_digits(f);
    ASSERT_EQ(std::strtof(a.c_str(), nullptr), f) << a;
    ASSERT_EQ(std::strtof(b.c_str(), nullptr), f) << b;
  }
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = (std::uint64_t{random()} << 32) | random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isfinite(d)) continue;
    const std::string a = shortest_decimal(d), b = shortest_decimal_by_digits(d);
    ASSERT_EQ(std::strtod(a.c_str(), nullptr), d) << a;
    ASSERT_EQ(std::strtod(b.c_str(), nullptr), d) << b;
    ASSERT_LE(b.size(), a.size() + 4) << a << " vs " << b;  // as short but for the spelling of an exponent
  }
}

}  // namespace
}  // namespace sky
