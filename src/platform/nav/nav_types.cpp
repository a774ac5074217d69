/*
 * Passes register_once a callback, so repeated calls needn't register NavMeshAgent's type again.
 */
#include "platform/nav/nav_types.h"

#include "platform/engine/reflection.h"
#include "platform/nav/nav_mesh_agent.h"

namespace sky {

void register_nav_types() {
  register_once([] {
    register_nav_mesh_agent_type();
  });
}

}  // namespace sky
