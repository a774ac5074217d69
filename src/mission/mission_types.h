#pragma once

namespace sky {

/// Registers every component and record of the mission folder (once).
void register_mission_types();

}  // namespace sky
