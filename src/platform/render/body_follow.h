#pragma once
// Handing a character's skinned body to a ragdoll, for code that cannot see
// character_look.h (its Joint enum shares a name with the physics joints).
#include <array>

#include "platform/engine/component.h"
#include "platform/engine/transform.h"

namespace sky {

/// The parts that carry a body, in the figure's joint order: pelvis, spine, head, left
/// shoulder and elbow, right shoulder and elbow, left hip and knee, right hip and knee.
using BodyCarriers = std::array<Ref<Transform>, 11>;

/// Whether `c` is an enabled CharacterLook drawing a skinned body.
bool draws_skinned_body(const Component& c);
/// Makes `look` (a CharacterLook) follow `carriers` from now on (see CharacterLook::follow);
/// false, doing nothing, when it is not a look with a body.
bool follow_carriers(Component& look, const BodyCarriers& carriers);

}  // namespace sky
