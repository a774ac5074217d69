#pragma once
// The simulated remote configuration service: fetch, activate, read values.
// A fetch reads a JSON object from a file on the I/O worker (a phone would
// ask a server); activation makes the fetched values the ones get_value()
// answers. A missing or malformed document is a failed fetch, reported in one
// log line, and leaves the values as they were (empty until a fetch works).
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace sky {

class MainThreadDispatcher;
class WorkerThread;
class ServiceTrace;

/// One value as the service hands it out: its text and where it came from.
struct ConfigValue {
  enum class Source { Static, Default, Remote };  ///< Static: the key has no value (the empty value)
  std::string text;
  Source source = Source::Static;

  const std::string& string_value() const { return text; }
  /// "1", "true", "t", "yes", "y", "on" (any case) are true; everything else,
  /// the empty value included, is false.
  bool boolean_value() const;
};

class RemoteConfig {
public:
  struct Settings {
    std::filesystem::path source;  ///< the document; relative paths are under the content dir
    double fetch_latency = 0.5;    ///< real seconds until a fetch answers
    double activate_latency = 0;   ///< real seconds until an activation answers
    double cache_expiry = 43200;   ///< default: a fetch within this many seconds of a good one is served from cache
    /// ("defaults") values the service answers for keys the active values lack
    std::map<std::string, std::string, std::less<>> defaults;
  };
  enum class FetchStatus { None, Success, Failure };

  /// `content_dir` anchors a relative source path; an absolute one must lie
  /// in the content or the data folder. The references must outlive this.
  RemoteConfig(MainThreadDispatcher& dispatcher, WorkerThread& io, const ServiceTrace& trace,
               std::filesystem::path content_dir, std::filesystem::path data_dir = {});

  /// Changes the settings named in `section` (keys "source", "fetch_latency",
  /// "activate_latency", "cache_expiry"); `source_name` names it in messages.
  /// Any change forgets the cached fetch, so the next fetch reads the source.
  void apply_settings(const nlohmann::json& section, const std::string& source_name);
  const Settings& settings() const { return settings_; }
  std::filesystem::path source_path() const;
  /// The source as trace lines name it: relative to the content folder when inside it.
  std::string source_label() const;

  /// Fetches with the default cache expiry; `done(success)` runs at a pump.
  void fetch(std::function<void(bool success)> done);
  void fetch(double cache_expiry_seconds, std::function<void(bool success)> done);
  /// Makes the last fetched values active; `done(activated)` runs at a pump,
  /// with false when there was nothing new to activate.
  void activate(std::function<void(bool activated)> done);

  /// The active value of `key` (the empty value when it has none).
  ConfigValue get_value(std::string_view key) const;
  /// The same value without a trace line: for the simulated services themselves,
  /// which read their own settings often (the ads network's frequency cap).
  ConfigValue peek_value(std::string_view key) const;
  FetchStatus last_fetch_status() const { return last_status_; }

private:
  using Values = std::map<std::string, std::string, std::less<>>;
  bool allowed_source(std::filesystem::path& path, std::string& error) const;
  void finish_fetch(bool success, Values values, const std::string& error,
                    const std::function<void(bool)>& done);

  MainThreadDispatcher& dispatcher_;
  WorkerThread& io_;
  const ServiceTrace& trace_;
  std::filesystem::path content_dir_;
  std::filesystem::path data_dir_;
  Settings settings_;
  Values fetched_;
  Values active_;
  bool fetched_pending_ = false;  ///< fetched values not yet activated
  double last_success_time_ = -1;
  FetchStatus last_status_ = FetchStatus::None;
};

}  // namespace sky
