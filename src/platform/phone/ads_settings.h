#pragma once
// How the simulated ads behave: content/config/ads.json, changed at run time
// by apply(). Every key of AdUnitSettings can be set for all units at the top
// level and overridden for one unit id under "units": {"<unit id>": {...}}.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

/// The behaviour of one ad unit (keys in ads.json in parentheses).
struct AdUnitSettings {
  bool fill = true;                ///< ("fill") an ad is served; false answers "no fill"
  double load_latency = 0.5;       ///< ("load_latency") real seconds until a load answers
  bool present_fails = false;      ///< ("present_fails") showing a loaded full-screen ad fails
  double auto_close_after = 5;     ///< ("auto_close_after") real seconds a shown full-screen ad stays; < 0: until closed by the user
  bool earn_reward = true;         ///< ("earn_reward") a rewarded ad pays when it closes
  double reward_amount = 1;        ///< ("reward_amount")
  std::string reward_type = "Reward";  ///< ("reward_type")
  std::string paid_currency = "USD";   ///< ("paid_currency")
  std::int64_t paid_value = 0;         ///< ("paid_value") micros, 64-bit
  std::string no_fill_message = "No fill.";                          ///< ("no_fill_message")
  std::string present_fail_message = "The ad could not be presented.";  ///< ("present_fail_message")
  std::string click_url = "https://ads.skyrope.example/test-ad";  ///< ("click_url") the page a clicked banner opens
  std::string native_headline = "Skyrope";   ///< ("native": {"headline"})
  std::string native_body = "Swing through the city.";  ///< ("native": {"body"})
  std::string native_icon = "texture:ads/native_icon.png";  ///< ("native": {"icon"})
  std::vector<std::string> native_refused_views;  ///< ("native": {"refuse": ["icon","headline","body"]})
};

class AdsSettings {
public:
  /// Merges `document` (the shape of ads.json) over the current settings and
  /// reports bad values in it, one log line each, naming `source_name`.
  void apply(const nlohmann::json& document, const std::string& source_name);

  /// The settings of `unit_id`: its overrides over the defaults.
  AdUnitSettings for_unit(std::string_view unit_id) const;

  int device_memory_mb() const { return device_memory_mb_; }  ///< ("device_memory_mb")
  double init_latency() const { return init_latency_; }        ///< ("init_latency") real seconds

private:
  nlohmann::json defaults_ = nlohmann::json::object();
  nlohmann::json units_ = nlohmann::json::object();
  int device_memory_mb_ = 4096;
  double init_latency_ = 0.2;
};

}  // namespace sky
