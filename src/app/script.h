#pragma once
// The automation script of headless runs: timed entries that press buttons,
// click widgets, call operations, set and print fields and write the store.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sky {

class World;

/// Whether real time `now` has reached `at` (seconds). Real time is a sum of
/// float frame deltas, so 25 frames of 0.02 s land a hair below 0.5: a
/// tolerance far below any frame keeps "the first frame whose time >= at".
inline bool real_time_reached(double now, double at) { return now + 1e-6 * (at > 1 ? at : 1) >= at; }

class Script {
public:
  /// Reads a JSON array of entries, or one JSON object per line. Returns
  /// false with one message naming the file and the entry on a fault.
  bool load(const std::filesystem::path& file, std::string* error);
  bool parse(const std::string& text, const std::string& label, std::string* error);

  /// Runs every entry whose time has come (real seconds); call once a frame
  /// after input is polled. Sets `quit` when an entry asks to end the run.
  void run_due(World& world, double real_time);
  bool quit_requested() const { return quit_; }
  bool finished() const { return next_ >= entries_.size(); }

  /// Handles {"ads": {...}} entries (the phone services plug this in).
  std::function<void(const nlohmann::json&)> on_ads;

private:
  void run(World& world, const nlohmann::json& entry);
  std::vector<nlohmann::json> entries_;
  size_t next_ = 0;
  bool quit_ = false;
};

/// Writes a JSON object of keys into the store: whole numbers as ints,
/// numbers with a fraction as floats, strings as strings. Returns false
/// with a message for any other value.
bool write_store_values(class KeyValueStore& store, const nlohmann::json& values, std::string* error);

/// The whole store as one JSON object, keys sorted.
nlohmann::json store_as_json(const class KeyValueStore& store);

}  // namespace sky
