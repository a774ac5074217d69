/*
 * Makes the rope end component known to the engine, with its transform reference as a field.
 */
#include "player/end_point.h"

#include "platform/engine/reflection.h"

namespace sky {

void register_end_point_type() { register_component<EndPoint>("EndPoint").field("endPoint", &EndPoint::endPoint, "the rope's lower end; its object has the Rigidbody the player is joined to"); }

}  // namespace sky
