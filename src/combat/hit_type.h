#pragma once
// The kinds of hit, shared by the attack tables, the hit capsules, the
// reaction tables and the player's punch and kick actions.
#include <cstdint>

namespace sky {

/// Stored as a 32-bit integer; scene files name it or give its number.
enum class HitType : int32_t {
  None = 0,
  RightJab = 1,
  LeftJab = 2,
  RightKick = 3,
  LeftKick = 4,
  FireBall = 5,
  ElectricShock = 6,
};

/// Registers the names of HitType (once).
void register_hit_type();

}  // namespace sky
