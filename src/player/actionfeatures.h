#pragma once
#include "platform/engine/component.h"

namespace sky {

/// Marks the objects of the player's action features; it has no behaviour.
class Actionfeatures : public Behaviour {};

void register_actionfeatures_type();

}  // namespace sky
