/*
 * Keeps the ads settings as raw JSON and turns them into plain values on demand. apply() merges a
 * document into two stored objects, the defaults and the overrides by unit id, and for_unit()
 * parses both again on every call, so a lookup made after an apply() sees its changes. read_unit()
 * serves both sides: apply() runs it for its reports of bad values, for_unit() runs it quietly for
 * its result.
 */
#include "platform/phone/ads_settings.h"

#include "platform/phone/ad_types.h"
#include "platform/services/settings_file.h"

namespace sky {

const char* to_string(AdPosition position) {
  switch (position) {
    case AdPosition::Top: return "top";
    case AdPosition::Bottom: return "bottom";
    case AdPosition::TopLeft: return "top_left";
    case AdPosition::TopRight: return "top_right";
    case AdPosition::BottomLeft: return "bottom_left";
    case AdPosition::BottomRight: return "bottom_right";
    case AdPosition::Center: return "center";
  }
  return "?";
}

namespace {
// Top-level keys that are not unit settings. apply() strips them before merging the rest into the
// defaults, so a new global key has to be listed here too.
const char* const global_keys[] = {"units", "device_memory_mb", "init_latency"};

// Lays `object` over `s`: the current value is passed as the fallback of every read, so calls can
// be stacked from general to specific.
void read_unit(const nlohmann::json& object, const std::string& source, bool quiet, AdUnitSettings& s) {
  SettingsReader read(object, source, quiet);
  s.fill = read.flag("fill", s.fill);
  s.load_latency = read.number("load_latency", s.load_latency);
  s.present_fails = read.flag("present_fails", s.present_fails);
  s.auto_close_after = read.number("auto_close_after", s.auto_close_after);
  s.earn_reward = read.flag("earn_reward", s.earn_reward);
  s.reward_amount = read.number("reward_amount", s.reward_amount);
  s.reward_type = read.text("reward_type", s.reward_type);
  s.paid_currency = read.text("paid_currency", s.paid_currency);
  s.paid_value = read.integer("paid_value", s.paid_value);
  s.no_fill_message = read.text("no_fill_message", s.no_fill_message);
  s.present_fail_message = read.text("present_fail_message", s.present_fail_message);
  s.click_url = read.text("click_url", s.click_url);
  auto native = read.object("native");
  SettingsReader read_native(native, source + " native", quiet);
  s.native_headline = read_native.text("headline", s.native_headline);
  s.native_body = read_native.text("body", s.native_body);
  s.native_icon = read_native.text("icon", s.native_icon);
  if (native.contains("refuse")) {
    const auto& list = native["refuse"];
    if (list.is_array()) {
      // A list replaces the earlier one instead of adding to it: ["icon"] in the defaults and
      // ["body"] for the unit gives ["body"], and [] refuses nothing.
      s.native_refused_views.clear();
      for (const auto& v : list)
        if (v.is_string()) s.native_refused_views.push_back(v.get<std::string>());
    } else {
      read_native.report("refuse", "a list of \"icon\", \"headline\", \"body\"");
    }
  }
}
}  // namespace

void AdsSettings::apply(const nlohmann::json& document, const std::string& source_name) {
  if (!document.is_object()) return;
  SettingsReader read(document, source_name);
  device_memory_mb_ = static_cast<int>(read.integer("device_memory_mb", device_memory_mb_));
  init_latency_ = read.number("init_latency", init_latency_);
  nlohmann::json unit_part = document;
  for (const char* key : global_keys) unit_part.erase(key);
  // merge_patch joins objects key by key, but a null deletes the key, which brings back the
  // built-in value of AdUnitSettings.
  defaults_.merge_patch(unit_part);
  AdUnitSettings check;
  read_unit(unit_part, source_name, false, check);  // reports the bad values once, here
  const nlohmann::json units = read.object("units");
  for (auto& [unit, overrides] : units.items()) {
    // merge_patch with a non-object would replace everything stored for the unit, so such an entry
    // is skipped.
    if (!overrides.is_object()) {
      read.report("units/" + unit, "an object");
      continue;
    }
    units_[unit].merge_patch(overrides);
    read_unit(overrides, source_name + " unit " + unit, false, check);
  }
}

// Three layers, the last one winning: built-in values, defaults, the unit's overrides. With
// load_latency 0.5 built in, 2 in the defaults and 1 for the unit, the result is 1; an unknown id
// gets 2.
AdUnitSettings AdsSettings::for_unit(std::string_view unit_id) const {
  AdUnitSettings settings;
  read_unit(defaults_, "", true, settings);
  auto it = units_.find(unit_id);
  if (it != units_.end()) read_unit(*it, "", true, settings);
  return settings;
}

}  // namespace sky
