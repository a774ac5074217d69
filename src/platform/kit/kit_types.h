#pragma once
// Registration of the city kit's component types.

namespace sky {

/// Registers every kit type once (input controller, follow camera, game interface, roaming character).
void register_kit_types();

}  // namespace sky
