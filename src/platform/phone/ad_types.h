#pragma once
// Small value types of the simulated ads SDK.
#include <cstdint>
#include <string>

namespace sky {

/// A banner's size in density-independent pixels.
struct AdSize {
  int width = 320;
  int height = 50;
  static constexpr AdSize banner() { return {320, 50}; }
  static constexpr AdSize medium_rectangle() { return {300, 250}; }
  friend bool operator==(const AdSize&, const AdSize&) = default;
};

/// Where a banner is anchored on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

enum class ScreenOrientation { Portrait, Landscape };

/// A plain ad request; the simulation needs nothing in it.
struct AdRequest {};

/// Why a load or a presentation failed. Code 3 is "no fill".
struct AdError {
  int code = 0;
  std::string message;
  std::string get_message() const { return message; }
};

/// What a rewarded ad pays, as the SDK reports it.
struct Reward {
  double amount = 0;
  std::string type;
};

/// Revenue of one impression: currency code and value in micros (64-bit).
struct AdValue {
  std::string currency_code;
  std::int64_t value = 0;
};

/// The initialisation report (the game ignores it).
struct InitializationStatus {
  bool ready = true;
};

const char* to_string(AdPosition position);

}  // namespace sky
