#pragma once

namespace sky {

/// Registers the engine's own component types (Transform), once; every world does.
void register_engine_types();

}  // namespace sky
