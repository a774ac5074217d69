#pragma once

namespace sky {

/// Registers every component and record of the combat folder, once: health
/// and its bar, HitType, the attack table and hit capsules, projectiles,
/// reactions and the enemy brain.
void register_combat_types();

}  // namespace sky
