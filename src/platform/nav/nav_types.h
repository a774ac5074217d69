#pragma once

namespace sky {

/// Registers the navigation folder's component types (NavMeshAgent), once.
void register_nav_types();

}  // namespace sky
