#pragma once
// A thrown effect (the fighters' energy ball): it flies straight ahead and
// ends when it strikes something on its hit layers or when its lifetime is
// over, so no copy outlives its flight.
#include "platform/engine/component.h"
#include "platform/engine/reflection.h"

namespace sky {

class Collider;

class Projectile : public Behaviour {
public:
  float speed = 12;        ///< metres per game second along its forward axis
  float lifetime = 3;      ///< game seconds until it ends on its own
  LayerMask hitLayers;     ///< what ends it on contact (its trigger's enter notice)

  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
};

void register_projectile();

}  // namespace sky
