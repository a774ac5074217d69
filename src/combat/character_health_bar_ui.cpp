#include "combat/character_health_bar_ui.h"

#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/render/camera.h"

namespace sky {

void CharacterHealthBarUI::Start() {
  if (Target) return;
  follows_main_camera_ = true;
  if (Camera* cam = Camera::main(world())) Target = &cam->transform();
}

void CharacterHealthBarUI::Update() {
  // The level switches cameras (intro, gameplay, celebration): a bar that took
  // the main camera picks up the new one once the old one is gone or switched off.
  if (follows_main_camera_) {
    Transform* t = Target.get();
    if (!t || !t->game_object().active_in_hierarchy()) {
      Camera* cam = Camera::main(world());
      Target = cam ? &cam->transform() : nullptr;
    }
  }
  // Above the character's head in the world, also when the character lies on
  // a wall (crawling): turned with it, the bar would hang in front of the wall.
  if (Transform* parent = transform().parent(); parent && height_ < 0) height_ = transform().local_position().y;
  if (Transform* parent = transform().parent()) transform().set_position(parent->position() + Vec3(0, height_, 0));
  if (Transform* t = Target.get()) transform().look_at(t->position());
}

void register_character_health_bar_ui() {
  register_component<CharacterHealthBarUI>("CharacterHealthBarUI")
      .field("Target", &CharacterHealthBarUI::Target, "What the bar faces; when unset in the scene, the main camera")
      .field("Bar", &CharacterHealthBarUI::Bar, "The fill image that the character's HealthManager drives");
}

}  // namespace sky
