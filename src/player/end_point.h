#pragma once
// On the root of the swing rope: which of its objects the player hangs from.
#include "platform/engine/component.h"
#include "platform/engine/transform.h"

namespace sky {

class EndPoint : public Component {
public:
  Ref<Transform> endPoint;  ///< the rope's lower end; its object has the Rigidbody the player is joined to
};

void register_end_point_type();

}  // namespace sky
