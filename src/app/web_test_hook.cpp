/*
 * Answers a browser test's question about the running game with one JSON text. In test builds for
 * the web, install_web_test_hook remembers a world and the exported sky_test_state has state_of
 * gather a fresh snapshot from it on each call; other builds get an empty install function and no
 * export. The world must be installed first, or the answer is the JSON text null.
 */
#include "app/web_test_hook.h"

#if defined(__EMSCRIPTEN__) && defined(SKY_WEB_TEST_HOOK)
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "app/script.h"
#include "platform/phone/ad_overlay_system.h"
#include "platform/anim/animator.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/ui/joystick.h"
#include "platform/ui/touch_button.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"

namespace sky {

namespace {

// Not owned, and nothing here resets it: the world has to outlive the last call of sky_test_state.
World* hooked_world = nullptr;

// [left, bottom, right, top] in drawable pixels, y up.
nlohmann::json rect_json(const UiRect& r) { return {r.min.x, r.min.y, r.max.x, r.max.y}; }

// The first text under a widget: the label a player reads on it.
std::string label_of(const GameObject& object) {
  // The search includes children; a widget without any Text gets an empty label.
  const Text* text = object.get_component_in_children<Text>();
  return text ? text->text : "";
}

// The keys "camera", "hero", "hero_on_screen" and "animator" are left out when there is nothing to
// report, so a reader must test for them.
nlohmann::json state_of(World& world) {
  nlohmann::json out;
  out["scene"] = world.scenes().active_name();
  auto& ui = world.system<UiSystem>();
  out["screen"] = {ui.screen_size().x, ui.screen_size().y};
  out["store"] = store_as_json(world.store());

  // What a finger can land on, topmost layer first: the consent form, a full-screen ad, widgets.
  nlohmann::json targets = nlohmann::json::array();
  auto& overlay = world.system<AdOverlaySystem>();
  if (const auto& form = overlay.consent_form())
    for (const auto& choice : form->choices)
      targets.push_back({{"kind", "consent"}, {"label", choice.label}, {"answer", choice.answer},
                         {"rect", rect_json(choice.rect)}});
  // The close button is listed while the countdown still runs; "ready" turns true once closable_in
  // has come down to 0.
  if (const auto& ad = overlay.full_screen())
    targets.push_back({{"kind", "ad close"}, {"label", "close"}, {"ready", ad->closable_in <= 0},
                       {"rect", rect_json(ad->close)}});
  for (const UiNode& node : ui.layout()) {
    if (!node.has_rect) continue;
    const char* kind = nullptr;
    std::string label;
    // The first match decides, so an object with both a usable Button and a TouchButton is listed
    // once, as "button". Buttons that are disabled or not interactable are not offered as such.
    if (const auto* b = node.object->get_component<Button>(); b && b->enabled() && b->interactable) {
      kind = "button";
      label = label_of(*node.object);
    } else if (const auto* t = node.object->get_component<TouchButton>(); t && t->enabled()) {
      kind = "touch";
      label = t->buttonName;
    } else if (const auto* j = node.object->get_component<Joystick>(); j && j->enabled()) {
      kind = "stick";
    }
    // A null kind means the node is nothing to tap. A stick is listed with an empty label.
    if (kind)
      targets.push_back({{"kind", kind}, {"name", node.object->name()}, {"label", label}, {"rect", rect_json(node.rect)}});
  }
  out["targets"] = std::move(targets);

  const Camera* cam = Camera::main(world);
  if (cam) {
    const Vec3 at = cam->transform().position(), ahead = cam->transform().forward();
    out["camera"] = {{"name", cam->game_object().name()}, {"at", {at.x, at.y, at.z}}, {"forward", {ahead.x, ahead.y, ahead.z}}};
  }
  if (GameObject* hero = world.find_with_tag("Player")) {
    const Vec3 p = hero->transform().position();
    out["hero"] = {p.x, p.y, p.z};
    // Where the hero's chest shows, in 0..1 of the screen from its bottom left (null when behind the camera).
    if (cam) {
      const RenderView view = cam->view();
      const Vec2 screen = ui.screen_size();
      const Vec4 clip = view_matrices(view, static_cast<int>(screen.x), static_cast<int>(screen.y)).view_projection *
                        Vec4(p + Vec3(0, 1.2f, 0), 1);
      out["hero_on_screen"] = nullptr;
      // Dividing by w gives -1..1 across the screen, which is then moved to 0..1: an x/w of 0.5
      // becomes 0.75. A hero in front of the camera but outside its view gives values beyond that
      // range. The bound on w also keeps the division away from zero.
      if (clip.w > 1e-4f) out["hero_on_screen"] = {0.5f + 0.5f * clip.x / clip.w, 0.5f + 0.5f * clip.y / clip.w};
    }
    if (Animator* animator = hero->get_component_in_children<Animator>()) {
      nlohmann::json layers = nlohmann::json::object();
      for (const char* layer : {"Base Layer", "Actions", "Reactions"}) {
        const int index = animator->GetLayerIndex(layer);
        // A controller lacking one of these layers just has no entry for it. Each entry is the
        // pair of current and next state names.
        if (index < 0) continue;
        layers[layer] = {animator->GetCurrentAnimatorStateInfo(index).name,
                         animator->GetNextAnimatorStateInfo(index).name};
      }
      out["animator"] = std::move(layers);
    }
  }
  return out;
}

}  // namespace

// Keeps one world only: a second call replaces the first.
void install_web_test_hook(World& world) { hooked_world = &world; }

}  // namespace sky

// The caller frees the returned text (Module._free).
extern "C" EMSCRIPTEN_KEEPALIVE char* sky_test_state() {
  std::string text = "null";
  try {
    if (sky::hooked_world) text = sky::state_of(*sky::hooked_world).dump();
  } catch (const std::exception& e) {
    // A failure becomes an "error" object, so the test can read the reason instead of having a C++
    // exception leave an extern "C" function.
    text = nlohmann::json{{"error", e.what()}}.dump();
  }
  // Taken from malloc to match the caller's free, as the string itself dies on return. The extra
  // byte carries the terminating zero.
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

#else

namespace sky {
// Lets callers install the hook without a build check of their own.
void install_web_test_hook(World&) {}
}  // namespace sky

#endif
