#pragma once
// What the simulated SDKs remember between runs (the consent answer, the
// analytics session count). It lives in the progress database file, in its
// own table `sdk_state` keyed by (sdk, key), through its own connection, so
// it can never collide with the game's keys.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace sky {

class SdkStateStore {
public:
  /// Opens (or creates) the table in `db_file`. An empty path, or a file that
  /// cannot be opened, gives a store that only remembers in memory for this
  /// run; the latter is reported in one log line.
  explicit SdkStateStore(const std::filesystem::path& db_file);
  ~SdkStateStore();
  SdkStateStore(const SdkStateStore&) = delete;
  SdkStateStore& operator=(const SdkStateStore&) = delete;

  std::optional<std::string> get(std::string_view sdk, std::string_view key) const;
  /// Written to the database at once (WAL journal).
  void set(std::string_view sdk, std::string_view key, std::string_view value);
  void erase(std::string_view sdk, std::string_view key);


private:
  void report_failure(std::string_view what) const;

  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
  mutable bool reported_ = false;
  // In-memory fallback when there is no database.
  struct Memory;
  Memory* memory_;
};

}  // namespace sky
