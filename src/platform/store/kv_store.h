#pragma once
// The persistent key-value store: integers, floats and strings under
// case-sensitive keys. Reads are in-memory lookups; writes change memory at
// once and are made durable in a SQLite database (WAL journal) at save(),
// at close(), and by tick() within a second of any write.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace sky {

/// a + b, held at the ends of the int range.
int saturating_add(int a, int b);

class KeyValueStore {
public:
  using Value = std::variant<int, float, std::string>;

  KeyValueStore();
  ~KeyValueStore();  ///< closes (and so flushes) the database
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  /// Opens or creates the database file and loads every key into memory.
  /// A damaged file is moved aside under a dated name, one log line says so,
  /// and the store starts empty. Returns false when no database can be
  /// written (the store then works in memory only, and says so once); a file
  /// that can be read but not written still has its keys loaded.
  bool open(const std::filesystem::path& db_file);
  /// Flushes and closes; the store keeps working in memory. False when the
  /// last writes could not be saved.
  bool close();
  bool is_open() const;
  /// Another program held the database locked at open: play goes on in
  /// memory and tick() opens it once the lock is gone (keeping this run's
  /// writes over the file's values).
  bool waiting_for_lock() const;
  /// How many times the store has waited (a few milliseconds each) for a
  /// lock held by another program. Only opening and closing wait: a save
  /// during play that finds the database locked tries again later instead.
  uint64_t lock_waits() const;

  int get_int(std::string_view key, int fallback = 0) const;        ///< fallback when absent or not an int
  float get_float(std::string_view key, float fallback = 0) const;  ///< fallback when absent or not a float
  std::string get_string(std::string_view key, std::string_view fallback = "") const;
  bool has_key(std::string_view key) const;

  void set_int(std::string_view key, int value);
  void set_float(std::string_view key, float value);
  void set_string(std::string_view key, std::string_view value);
  void delete_key(std::string_view key);
  /// Adds `amount` to the int under `key` (`fallback` when absent) and
  /// returns the sum written. Counters stop at the ends of the int range
  /// instead of wrapping: a purse at the top stays full, never negative.
  int add_int(std::string_view key, int amount, int fallback = 0);

  /// Makes every write so far durable now, without waiting for another
  /// program's lock. False when that failed (the writes stay pending for the
  /// next save); see last_save_error().
  bool save();
  const std::string& last_save_error() const;
  /// Called once a frame with real time in seconds: saves when the oldest
  /// unsaved write is at least `max_delay` seconds old.
  void tick(double real_time, double max_delay = 1.0);

  /// Every key and value, sorted by key (for printing and tests).
  const std::map<std::string, Value, std::less<>>& entries() const;

private:
  struct Impl;
  Impl* impl_;
};

}  // namespace sky
