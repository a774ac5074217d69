/*
 * Gives reflection a text name for each HitType value, so data can say "RightJab" where the code
 * has 1; a new enumerator needs its row here.
 */
#include "combat/hit_type.h"

#include "platform/engine/reflection.h"

namespace sky {

void register_hit_type() {
  register_enum<HitType>({{"None", HitType::None},
                          {"RightJab", HitType::RightJab},
                          {"LeftJab", HitType::LeftJab},
                          {"RightKick", HitType::RightKick},
                          {"LeftKick", HitType::LeftKick},
                          {"FireBall", HitType::FireBall},
                          {"ElectricShock", HitType::ElectricShock}});
}

}  // namespace sky
