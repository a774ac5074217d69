/*
 * Loads a settings file as a JSON object and reads typed values from such objects, with a fallback
 * for whatever is absent or of the wrong type. load_settings_file() returns an empty object on
 * failure, so callers need no error path. The typed getters of SettingsReader share find() and
 * report(): an absent key gives the fallback silently, a mistyped one also logs a line unless the
 * reader is quiet.
 */
#include "platform/services/settings_file.h"

#include "platform/engine/json_file.h"
#include "platform/base/log.h"

namespace sky {

nlohmann::json load_settings_file(const std::filesystem::path& file) {
  std::error_code ec;
  // A missing file is normal and not logged. With ec passed, a failed lookup does not throw and
  // counts as missing.
  if (!std::filesystem::exists(file, ec)) return nlohmann::json::object();
  nlohmann::json parsed;
  std::string error;
  const std::string label = "config/" + file.filename().string();
  if (!read_json_file(file, label, parsed, &error)) {
    debug_log("settings: " + error + "; using the default settings");
    return nlohmann::json::object();
  }
  if (!parsed.is_object()) {
    debug_log("settings: " + label + " is not a JSON object; using the default settings");
    return nlohmann::json::object();
  }
  return parsed;
}

SettingsReader::SettingsReader(const nlohmann::json& object, std::string source, bool quiet)
    : object_(object), source_(std::move(source)), quiet_(quiet) {}

const nlohmann::json* SettingsReader::find(std::string_view key) const {
  // For a JSON value that is not an object every key counts as absent, so the getters fall back
  // without a report.
  if (!object_.is_object()) return nullptr;
  auto it = object_.find(key);
  return it == object_.end() ? nullptr : &*it;
}

bool SettingsReader::has(std::string_view key) const { return find(key) != nullptr; }

void SettingsReader::report(std::string_view key, std::string_view expected) const {
  if (quiet_) return;
  debug_log("settings: \"" + std::string(key) + "\" in " + source_ + " should be " +
            std::string(expected) + "; using its default");
}

double SettingsReader::number(std::string_view key, double fallback) const {
  auto* v = find(key);
  if (!v) return fallback;
  // Integers pass as well: 3 is read as 3.0.
  if (v->is_number()) return v->get<double>();
  report(key, "a number");
  return fallback;
}

long long SettingsReader::integer(std::string_view key, long long fallback) const {
  auto* v = find(key);
  if (!v) return fallback;
  // The JSON type decides, not the value: 3 is accepted, while 3.0 is a float and gets the
  // fallback.
  if (v->is_number_integer()) return v->get<long long>();
  report(key, "an integer");
  return fallback;
}

bool SettingsReader::flag(std::string_view key, bool fallback) const {
  auto* v = find(key);
  if (!v) return fallback;
  // Numbers and texts are not converted, so 1 or "true" is reported.
  if (v->is_boolean()) return v->get<bool>();
  report(key, "true or false");
  return fallback;
}

std::string SettingsReader::text(std::string_view key, std::string_view fallback) const {
  auto* v = find(key);
  if (!v) return std::string(fallback);
  if (v->is_string()) return v->get<std::string>();
  report(key, "a text");
  return std::string(fallback);
}

nlohmann::json SettingsReader::object(std::string_view key) const {
  auto* v = find(key);
  if (!v) return nlohmann::json::object();
  // Returns a copy, and an empty object in the other cases, so the caller can loop over it without
  // a type check.
  if (v->is_object()) return *v;
  report(key, "an object");
  return nlohmann::json::object();
}

}  // namespace sky
