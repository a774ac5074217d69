#pragma once

namespace sky {

/// Registers the app's own component types (the demo behaviours), once.
void register_app_types();

/// Registers every component, record and enumeration type of the engine and
/// the game: each folder's register_<folder>_types(). Safe to call again.
void register_all_types();

}  // namespace sky
