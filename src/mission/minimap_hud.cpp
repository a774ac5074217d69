/*
 * Redraws the minimap every frame in two steps. First collect turns world positions into a list of
 * blips in frame pixels, then place_widgets shows the list with a pool of square widgets that is
 * kept between frames. The list's order is the drawing order: landmarks, mission targets, other
 * marked characters and the hero. Without a hero the list stays empty and every widget is hidden.
 */
#include "mission/minimap_hud.h"

#include <algorithm>
#include <cmath>

#include "combat/health_manager.h"
#include "mission/map_item.h"
#include "mission/objectives_handler.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace sky {

namespace {
constexpr float kEdgeMargin = 9;  // reference pixels kept between a blip and the frame's edge

struct Look {
  Color color;
  float size;
};

Look look_of(MinimapHud::Kind kind) {
  switch (kind) {
    case MinimapHud::Kind::Hero: return {{1, 1, 1, 1}, 14};
    case MinimapHud::Kind::Enemy: return {{0.95f, 0.25f, 0.2f, 1}, 10};
    case MinimapHud::Kind::Hostage: return {{0.3f, 0.95f, 0.4f, 1}, 12};
    case MinimapHud::Kind::Bomb: return {{1, 0.6f, 0.1f, 1}, 12};
    case MinimapHud::Kind::Zone: return {{0.35f, 0.65f, 1, 1}, 12};
    case MinimapHud::Kind::Landmark: return {{0.3f, 0.9f, 0.95f, 1}, 12};
  }
  // Reached only by a value outside the enum.
  return {{1, 1, 1, 1}, 10};
}

MinimapHud::Kind kind_of(ObjectiveTypes type) {
  switch (type) {
    case ObjectiveTypes::kill: return MinimapHud::Kind::Enemy;
    case ObjectiveTypes::rescue: return MinimapHud::Kind::Hostage;
    case ObjectiveTypes::secure: return MinimapHud::Kind::Zone;
    case ObjectiveTypes::Destroy: return MinimapHud::Kind::Bomb;
  }
  return MinimapHud::Kind::Enemy;
}
}  // namespace

void MinimapHud::Update() {
  collect();
  place_widgets();
}

void MinimapHud::collect() {
  blips_.clear();
  GameObject* hero = world().find_with_tag("Player");
  if (!hero) return;
  const Vec3 centre = hero->transform().position();
  // Up on the map is where the camera looks.
  Vec2 up{0, 1};
  if (const Camera* cam = Camera::main(world())) {
    const Vec3 f = cam->transform().forward();
    // A camera looking straight down has almost no ground direction to normalize, so up then stays
    // world +z.
    if (f.x * f.x + f.z * f.z > 1e-6f) up = glm::normalize(Vec2{f.x, f.z});
  }
  // This is up turned a quarter clockwise: up {0, 1} gives right {1, 0}.
  const Vec2 right{up.y, -up.x};
  float half = 80;
  if (auto* rect = get_component<RectTransform>()) half = std::min(rect->sizeDelta.x, rect->sizeDelta.y) * 0.5f;
  // At least 1, so a tiny frame can't make the scale zero or negative.
  const float reach = std::max(half - kEdgeMargin, 1.0f);
  // Pixels per metre: a 160 pixel frame has a reach of 80 - 9 = 71, and with Range 45 the scale is
  // about 1.58.
  const float scale = Range > 0 ? reach / Range : 1;

  // False when out of range and not pinned to the edge.
  auto add = [&](const Vec3& p, Kind kind, bool target) {
    // Height is dropped; the dot products then turn the offset into the camera's axes.
    const Vec2 d{p.x - centre.x, p.z - centre.z};
    Vec2 at = Vec2{glm::dot(d, right), glm::dot(d, up)} * scale;
    // The frame is square, so the larger of the two distances decides whether a blip fits.
    const float far = std::max(std::abs(at.x), std::abs(at.y));
    if (far > reach) {
      if (!target) return;
      // Both coordinates shrink by one factor, which keeps the direction: {142, 71} with reach 71
      // becomes {71, 35.5}.
      at *= reach / far;
    }
    blips_.push_back({at, kind, target});
  };

  for (const Ref<Transform>& l : Landmarks)
    if (const Transform* t = l.get()) add(t->position(), Kind::Landmark, false);

  // The mission's targets, the current objective's last so they draw on top.
  std::vector<const GameObject*> shown;
  if (const ObjectivesHandler* objectives = ObjectivesHandler::instance.get(); objectives && objectives->mission()) {
    const Mission& m = *objectives->mission();
    const int current = objectives->current_objective();
    // The first pass adds the later objectives' targets, the second the current one's; objectives
    // before the current one are left out.
    for (int pass = 0; pass < 2; ++pass)
      for (int i = current; i < static_cast<int>(m.Objectives.size()); ++i) {
        const bool is_current = i == current;
        if (is_current != (pass == 1)) continue;
        for (GameObject* g : objectives->open_targets(i)) {
          add(g->transform().position(), kind_of(m.Objectives[static_cast<size_t>(i)].ObjectiveType), is_current);
          // Remembered even when out of range, so that the marker loop below doesn't add a hostage
          // again as an enemy.
          shown.push_back(g);
        }
      }
  }
  // The other characters with a map marker: enemies not in the mission's lists.
  for (MapItem* item : world().find_objects_of_type<MapItem>()) {
    GameObject& g = item->game_object();
    if (&g == hero || std::find(shown.begin(), shown.end(), &g) != shown.end()) continue;
    // A marked object without a HealthManager is still shown.
    if (auto* health = g.get_component<HealthManager>(); health && health->Dead) continue;
    add(g.transform().position(), Kind::Enemy, false);
  }
  blips_.push_back({{0, 0}, Kind::Hero, false});
}

GameObject& MinimapHud::widget(size_t index) {
  // Grows the pool until the index exists, and refills in place a slot whose object is gone.
  while (widgets_.size() <= index || !widgets_[index]) {
    GameObject& g = world().create_object("Blip", &transform());
    auto* rect = g.add_component<RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = Vec2{0.5f, 0.5f};
    g.add_component<Image>()->raycastTarget = false;
    if (widgets_.size() <= index) {
      widgets_.push_back(&g);
    } else {
      widgets_[index] = &g;
    }
  }
  return *widgets_[index];
}

void MinimapHud::place_widgets() {
  // A target gets a yellow ring: a larger square under its own.
  size_t n = 0;
  auto show = [&](Vec2 at, float size, const Color& color) {
    GameObject& g = widget(n++);
    g.set_active(true);
    auto* rect = g.get_component<RectTransform>();
    rect->sizeDelta = Vec2{size, size};
    rect->set_anchoredPosition(at);
    g.get_component<Image>()->color = color;
  };
  for (const Blip& b : blips_) {
    const Look l = look_of(b.kind);
    // The ring goes first so that the blip's own square covers its middle: an enemy of size 10
    // gets a ring of 16, 3 pixels on each side.
    if (b.target) show(b.at, l.size + 6, {1, 0.9f, 0.2f, 1});
    show(b.at, l.size, l.color);
  }
  // Widgets left over from a fuller frame are hidden, not destroyed, and serve again when the list
  // grows.
  for (size_t i = n; i < widgets_.size(); ++i)
    if (GameObject* g = widgets_[i].get()) g->set_active(false);
}

void register_minimap_hud() {
  register_component<MinimapHud>("MinimapHud")
      .field("Range", &MinimapHud::Range, "metres from the centre to the frame's edge")
      .field("Landmarks", &MinimapHud::Landmarks, "entrances, drawn as squares");
}

}  // namespace sky
