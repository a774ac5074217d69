/*
 * Registers a component that only marks objects, under its class name.
 */
#include "player/actionfeatures.h"

#include "platform/engine/reflection.h"

namespace sky {

void register_actionfeatures_type() { register_component<Actionfeatures>("Actionfeatures"); }

}  // namespace sky
