#include "combat/projectile.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"

namespace sky {

void Projectile::Start() {
  // Every copy ends: a lifetime of 0 or less, or not a number, ends it at the next frame.
  world().destroy(game_object(), lifetime > 0 ? lifetime : 0);
}

void Projectile::Update() {
  transform().set_position(transform().position() + transform().transform_direction(Vec3{0, 0, 1}) * (speed * time().delta_time()));
}

void Projectile::OnTriggerEnter(Collider& other) {
  if (hitLayers.contains(other.game_object().layer())) world().destroy(game_object());
}

void register_projectile() {
  register_component<Projectile>("Projectile")
      .field("speed", &Projectile::speed)
      .field("lifetime", &Projectile::lifetime)
      .field("hitLayers", &Projectile::hitLayers);
}

}  // namespace sky
