#pragma once

namespace sky {

/// Registers every component and record of the front end (once).
void register_frontend_types();

}  // namespace sky
