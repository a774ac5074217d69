#pragma once
// Reading the services' settings from content/config/*.json. A missing file
// means "all defaults"; a malformed one is reported in one log line naming
// the file and then also means "all defaults". A value of the wrong kind is
// reported (naming where it came from and the key) when the settings are
// loaded or changed, and its default used.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace sky {

/// The JSON object in `file`, or an empty object (see above).
nlohmann::json load_settings_file(const std::filesystem::path& file);

/// Typed reads from one settings object, with fallbacks.
class SettingsReader {
public:
  /// `source` names the settings in messages (a file name or "run-time settings").
  /// A quiet reader reports nothing (for re-reading settings already checked).
  SettingsReader(const nlohmann::json& object, std::string source, bool quiet = false);

  double number(std::string_view key, double fallback) const;
  long long integer(std::string_view key, long long fallback) const;
  bool flag(std::string_view key, bool fallback) const;
  std::string text(std::string_view key, std::string_view fallback) const;
  /// The sub-object under `key` (empty when absent or not an object).
  nlohmann::json object(std::string_view key) const;
  bool has(std::string_view key) const;

  /// Reports a bad value of `key` in one log line (unless quiet).
  void report(std::string_view key, std::string_view expected) const;

private:
  const nlohmann::json* find(std::string_view key) const;
  const nlohmann::json& object_;
  std::string source_;
  bool quiet_;
};

}  // namespace sky
