/*
 * Checks the link between stored key names and the rows of key_table, in both directions. Fixed
 * names must match exactly, numbered ones match as a prefix plus an integer, and the names built
 * by the helpers must be found again by the lookup.
 */
#include "mission/progress_store.h"

#include <gtest/gtest.h>

#include <set>

namespace sky::progress {
namespace {

// Which table row a stored key belongs to; look-alike keys must not match
// each other's rows.
TEST(ProgressKeys, StoredKeysFindTheirOwnRow) {
  struct Case {
    std::string_view stored;
    std::string_view row;  // empty: not a key of the game
  };
  // Case counts, and the number must be written in its plain form: Level-3 is found, while a
  // leading zero, a plus sign, trailing letters, no digits or a value too large for an int find
  // nothing.
  const Case cases[] = {
      {"coins", keys::coins},
      {"Coins", keys::Coins},
      {"COINS", ""},
      {"rewadads", keys::rewadads},
      {"rvedio", keys::rvedio},
      {"MY_REWARD_KEY", keys::MY_REWARD_KEY},
      {"LevelOpen", keys::LevelOpen},
      {"Level3", keys::LevelPrefix},
      {"Level-3", keys::LevelPrefix},
      {"Level0", keys::LevelPrefix},
      {"Level03", ""},
      {"Level+3", ""},
      {"Level3x", ""},
      {"Level", ""},
      {"Level99999999999", ""},
      {"Vehicle", keys::Vehicle},
      {"Vehicle6", keys::Vehicle6},
      {"Vehicle7", ""},
      {"skin0", keys::SkinPrefix},
      {"skin12", keys::SkinPrefix},
      {"skin", ""},
      {"Skin0", ""},
  };
  for (const Case& c : cases) {
    const KeySpec* row = find_key_spec(c.stored);
    if (c.row.empty()) {
      EXPECT_EQ(row, nullptr) << c.stored;
    } else {
      ASSERT_NE(row, nullptr) << c.stored;
      EXPECT_EQ(row->key, c.row) << c.stored;
    }
  }
}

TEST(ProgressKeys, HelpersWriteTheNumberedKeys) {
  EXPECT_EQ(skin_key(0), "skin0");
  EXPECT_EQ(level_key(3), "Level3");
  EXPECT_EQ(level_key(-3), "Level-3");
  EXPECT_EQ(vehicle_key(2), "Vehicle2");
  EXPECT_EQ(find_key_spec(skin_key(7))->fallback, KeyDefault(SkinLocked));
  // The smallest 32-bit int, spelled as a subtraction because 2147483648 does not fit in an int.
  EXPECT_EQ(find_key_spec(level_key(-2147483647 - 1))->type, KeyType::Int);
  for (int n = 1; n <= VehicleCount; ++n) {
    const KeySpec* row = find_key_spec(vehicle_key(n));
    ASSERT_NE(row, nullptr) << n;
    EXPECT_EQ(row->fallback, KeyDefault(0)) << n;
  }
}

TEST(ProgressKeys, EveryRowIsListedOnce) {
  std::set<std::pair<std::string_view, bool>> seen;
  // The numbered flag is part of the identity, so a fixed key and a prefix spelled alike may both
  // be listed.
  for (const KeySpec& row : key_table) EXPECT_TRUE(seen.insert({row.key, row.numbered}).second) << row.key;
}

}  // namespace
}  // namespace sky::progress
