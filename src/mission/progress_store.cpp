#include "mission/progress_store.h"

#include <charconv>

namespace sky::progress {

std::string skin_key(int index) { return std::string(keys::SkinPrefix) + std::to_string(index); }

std::string level_key(int id) { return std::string(keys::LevelPrefix) + std::to_string(id); }

std::string vehicle_key(int number) { return std::string(keys::VehiclePrefix) + std::to_string(number); }

namespace {
// Only the exact text the key helpers produce counts: "skin01" or "skin+1"
// are not keys the game ever writes.
bool is_canonical_int(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::to_string(value) == text;
}
}  // namespace

const KeySpec* find_key_spec(std::string_view key) {
  for (const KeySpec& row : key_table)
    if (!row.numbered && row.key == key) return &row;
  for (const KeySpec& row : key_table)
    if (row.numbered && key.starts_with(row.key) && is_canonical_int(key.substr(row.key.size()))) return &row;
  return nullptr;
}

}  // namespace sky::progress
