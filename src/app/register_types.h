#pragma once

namespace sky {
/// Registers every component, record and enumeration type of the engine and
/// the game (each folder's own register function). Safe to call again.
void register_all_types();
}  // namespace sky
