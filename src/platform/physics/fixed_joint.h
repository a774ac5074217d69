#pragma once
#include "platform/engine/component.h"

namespace sky {

class Rigidbody;

/// Locks this object's Rigidbody to `connectedBody` (or to the world when
/// unset) in their relative pose at the moment the joint is made. Made
/// before the next step after it is enabled or its connected body changes;
/// removing the component (or disabling its object) releases the bodies.
class FixedJoint : public Component {
public:
  Ref<Rigidbody> connectedBody;

  void on_enable() override;
  void on_disable() override;
};

}  // namespace sky
