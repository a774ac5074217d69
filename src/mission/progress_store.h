#pragma once
// Every key the game keeps in the progress store, with its type and the
// default its readers pass. Keys are case-sensitive and spelled exactly as
// players' saved progress has them: "coins" and "Coins" are two entries, and
// "rewadads" and "rvedio" are two different flags. Components read and write
// the store directly with these names; there is no cache in between.
#include <array>
#include <string>
#include <string_view>
#include <variant>

namespace sky::progress {

namespace keys {
inline constexpr std::string_view CurrentLevel = "CurrentLevel";  ///< int, 0-based level to play next
inline constexpr std::string_view Unlocked = "Unlocked";          ///< int, highest usable level button
inline constexpr std::string_view LevelOpen = "LevelOpen";        ///< int, +2 per mission success
inline constexpr std::string_view coins = "coins";                ///< int, coin purse of the skin shop
inline constexpr std::string_view coinsR = "coinsR";              ///< int flag, 1 = coin reward pending
inline constexpr std::string_view rewadads = "rewadads";          ///< int flag, 1 = revive pending
inline constexpr std::string_view TotalCoins = "TotalCoins";      ///< int, main-menu coin label
inline constexpr std::string_view TotalEarning = "TotalEarning";  ///< int, showroom earnings (dollars)
inline constexpr std::string_view Vehicle1 = "Vehicle1";          ///< int flag, 1 = car 1 owned
inline constexpr std::string_view Vehicle2 = "Vehicle2";
inline constexpr std::string_view Vehicle3 = "Vehicle3";
inline constexpr std::string_view Vehicle4 = "Vehicle4";
inline constexpr std::string_view Vehicle5 = "Vehicle5";
inline constexpr std::string_view Vehicle6 = "Vehicle6";
inline constexpr std::string_view Vehicle = "Vehicle";            ///< int, car chosen to drive (never read)
inline constexpr std::string_view Coins = "Coins";                ///< int, 500 when the car screen starts (never read)
inline constexpr std::string_view CurrentSkin = "CurrentSkin";    ///< int, skin chosen in the shop (never read)
inline constexpr std::string_view RemoveAds = "RemoveAds";        ///< int flag, non-zero = ads removed
inline constexpr std::string_view Volume = "Volume";              ///< float 0..1, read only after has_key
inline constexpr std::string_view panel = "panel";                ///< int, 0 = show TPanel when play starts
inline constexpr std::string_view lvl = "lvl";                    ///< int, 1..5 = level object to activate
inline constexpr std::string_view rvedio = "rvedio";              ///< int, 1 after certain mission intros (never read)
inline constexpr std::string_view MY_REWARD_KEY = "MY_REWARD_KEY";  ///< int, total of claimed timed rewards

/// Prefixes of the numbered keys: the prefix followed by a number in decimal.
inline constexpr std::string_view SkinPrefix = "skin";    ///< string, "Unlocked" once skin i is owned
inline constexpr std::string_view LevelPrefix = "Level";  ///< int, 1 = level-selection entry unlocked
inline constexpr std::string_view VehiclePrefix = "Vehicle";
}  // namespace keys

/// The values the skin keys hold.
inline constexpr std::string_view SkinLocked = "Locked";      ///< what an absent skin key reads as
inline constexpr std::string_view SkinUnlocked = "Unlocked";  ///< written once the skin is owned

/// Number of showroom cars; their flags are "Vehicle1" .. "Vehicle6" (1-based).
inline constexpr int VehicleCount = 6;
/// "LevelOpen" is the one int key whose readers default to something other than 0.
inline constexpr int LevelOpenDefault = 1;

std::string skin_key(int index);      ///< "skin" + index, e.g. "skin0"
std::string level_key(int id);        ///< "Level" + a level entry's Id, e.g. "Level3"
std::string vehicle_key(int number);  ///< "Vehicle" + 1-based car number, e.g. "Vehicle2"

enum class KeyType { Int, Float, String };

/// What a read of an absent key returns; monostate where no reader passes a
/// default (the key is never read, or read only after a presence test).
using KeyDefault = std::variant<std::monostate, int, float, std::string_view>;

/// One row of the key table. A numbered row's `key` is its prefix.
struct KeySpec {
  std::string_view key;
  KeyType type;
  KeyDefault fallback;
  bool numbered = false;
};

inline constexpr std::array<KeySpec, 25> key_table{{
    {keys::CurrentLevel, KeyType::Int, 0},
    {keys::Unlocked, KeyType::Int, 0},
    {keys::LevelOpen, KeyType::Int, LevelOpenDefault},
    {keys::coins, KeyType::Int, 0},
    {keys::coinsR, KeyType::Int, 0},
    {keys::rewadads, KeyType::Int, 0},
    {keys::TotalCoins, KeyType::Int, 0},
    {keys::TotalEarning, KeyType::Int, 0},
    {keys::Vehicle1, KeyType::Int, 0},
    {keys::Vehicle2, KeyType::Int, 0},
    {keys::Vehicle3, KeyType::Int, 0},
    {keys::Vehicle4, KeyType::Int, 0},
    {keys::Vehicle5, KeyType::Int, 0},
    {keys::Vehicle6, KeyType::Int, 0},
    {keys::Vehicle, KeyType::Int, std::monostate{}},
    {keys::Coins, KeyType::Int, std::monostate{}},
    {keys::SkinPrefix, KeyType::String, SkinLocked, true},
    {keys::CurrentSkin, KeyType::Int, std::monostate{}},
    {keys::RemoveAds, KeyType::Int, 0},
    {keys::Volume, KeyType::Float, std::monostate{}},
    {keys::LevelPrefix, KeyType::Int, 0, true},
    {keys::panel, KeyType::Int, 0},
    {keys::lvl, KeyType::Int, 0},
    {keys::rvedio, KeyType::Int, std::monostate{}},
    {keys::MY_REWARD_KEY, KeyType::Int, 0},
}};

/// The table row a stored key belongs to: an exact key, or a prefix followed
/// by an int in the form std::to_string writes it ("Level-3", not "Level03").
/// Null for keys the game does not use.
const KeySpec* find_key_spec(std::string_view key);

}  // namespace sky::progress
