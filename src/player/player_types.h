#pragma once
// Registration of the player folder's component types.

namespace sky {

/// Registers every type of the player's movement and rope actions, once.
void register_player_types();

}  // namespace sky
