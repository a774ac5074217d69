#pragma once

namespace sky {

/// Registers the fighting side of the combat folder (once): HitType, the
/// attack table and hit capsules, reactions and the enemy brain.
void register_fighting_types();

}  // namespace sky
