#pragma once

namespace sky {

/// Registers every component and record of the combat folder (once).
void register_combat_types();

}  // namespace sky
