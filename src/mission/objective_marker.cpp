#include "mission/objective_marker.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "mission/objectives_handler.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace sky {

namespace {
constexpr float kReferenceHeight = 720;
constexpr float kAboveTarget = 2.2f;  // metres: the marker over a target sits at about head height
constexpr float kOnScreen = 0.85f;    // of the half screen, in normalized device units

// The widgets' font holds Latin-1 only: chevrons for the four ways.
const char* arrow_toward(Vec2 d) {
  if (std::abs(d.x) > std::abs(d.y)) return d.x > 0 ? "\u00BB" : "\u00AB";
  return d.y > 0 ? "^" : "v";
}
}  // namespace

void ObjectiveMarker::show(bool on) {
  showing_ = on;
  if (Text* a = Arrow.get()) a->game_object().set_active(on);
  if (Text* d = Distance.get()) d->game_object().set_active(on);
}

// A widget's rectangle on screen, grown by the marker's own half size, in
// reference pixels from the screen's centre, y up; false when it is not on screen.
bool ObjectiveMarker::bounds(const GameObject* widget, const Vec2& screen, Vec2& lo, Vec2& hi) {
  UiRect r;
  if (!widget || !widget->active_in_hierarchy() || !world().system<UiSystem>().screen_rect(*widget, r)) return false;
  const float scale = screen.y / kReferenceHeight;
  Vec2 margin{70, 50};
  if (auto* rect = get_component<RectTransform>()) margin = rect->sizeDelta * 0.5f;
  // Screen pixels are y up too.
  lo = (r.min - screen * 0.5f) / scale - margin;
  hi = (r.max - screen * 0.5f) / scale + margin;
  return true;
}

// Out of an avoided widget's rectangle, by the shorter way.
Vec2 ObjectiveMarker::out_of(const GameObject* avoid, Vec2 at, const Vec2& screen) {
  Vec2 lo, hi;
  if (!bounds(avoid, screen, lo, hi)) return at;
  if (at.x <= lo.x || at.x >= hi.x || at.y <= lo.y || at.y >= hi.y) return at;
  const float moves[4] = {at.x - lo.x, hi.x - at.x, at.y - lo.y, hi.y - at.y};
  const int best = static_cast<int>(std::min_element(moves, moves + 4) - moves);
  if (best == 0) at.x = lo.x;
  if (best == 1) at.x = hi.x;
  if (best == 2) at.y = lo.y;
  if (best == 3) at.y = hi.y;
  return at;
}

bool ObjectiveMarker::under(const GameObject* panel, Vec2 at, const Vec2& screen) {
  Vec2 lo, hi;
  return bounds(panel, screen, lo, hi) && at.x > lo.x && at.x < hi.x && at.y > lo.y && at.y < hi.y;
}

void ObjectiveMarker::LateUpdate() {
  const ObjectivesHandler* objectives = ObjectivesHandler::instance.get();
  GameObject* hero = world().find_with_tag("Player");
  const Camera* cam = Camera::main(world());
  if (!objectives || !hero || !cam) return show(false);
  const Vec3 from = hero->transform().position();
  GameObject* nearest = nullptr;
  float best = 0;
  for (GameObject* g : objectives->open_targets(objectives->current_objective())) {
    const float d = glm::distance(g->transform().position(), from);
    if (!nearest || d < best) {
      nearest = g;
      best = d;
    }
  }
  if (!nearest) return show(false);

  const Vec2 screen = world().system<UiSystem>().screen_size();
  const RenderView view = cam->view();
  const ViewMatrices m = view_matrices(view, static_cast<int>(screen.x), static_cast<int>(screen.y));
  const Vec4 clip = m.view_projection * Vec4(nearest->transform().position() + Vec3{0, kAboveTarget, 0}, 1);
  const bool in_front = clip.w > 1e-4f;
  Vec2 ndc = in_front ? Vec2{clip.x, clip.y} / clip.w : Vec2{clip.x, clip.y} * -1.0f;
  const bool on_screen = in_front && std::abs(ndc.x) < kOnScreen && std::abs(ndc.y) < kOnScreen;
  if (on_screen && best < HideWithin) return show(false);

  // Reference pixels: the canvas fits the reference height to the screen's height.
  const Vec2 half{kReferenceHeight * screen.x / std::max(screen.y, 1.0f) * 0.5f, kReferenceHeight * 0.5f};
  Vec2 at = ndc * half;
  const char* glyph = "v";  // over the target, pointing down at it
  if (!on_screen) {
    // Pushed out to the edge along the way to the target.
    const Vec2 box = half - kEdgeInset;
    const Vec2 dir = glm::length(at) > 1e-3f ? at : Vec2{0, -1};
    const float k = std::min(box.x / std::max(std::abs(dir.x), 1e-3f), box.y / std::max(std::abs(dir.y), 1e-3f));
    at = dir * k;
    glyph = arrow_toward(dir);
  }
  // Twice over: a push out of one widget may land on another (the counter sits below the screen's top edge).
  for (int pass = 0; pass < 2; ++pass)
    for (const Ref<GameObject>& avoid : Avoid) at = out_of(avoid.get(), at, screen);
  // Pushed out of a panel the marker would point at nothing: a question over the
  // play is answered in a moment, and the marker comes back when it goes.
  for (const Ref<GameObject>& panel : HideUnder)
    if (under(panel.get(), at, screen)) return show(false);
  at_ = at;
  show(true);
  if (auto* rect = get_component<RectTransform>()) rect->set_anchoredPosition(at);
  if (Text* a = Arrow.get()) a->text = glyph;
  if (Text* d = Distance.get()) d->text = std::to_string(static_cast<int>(std::lround(best))) + " m";
}

void register_objective_marker() {
  register_component<ObjectiveMarker>("ObjectiveMarker")
      .field("Arrow", &ObjectiveMarker::Arrow, "a chevron toward the target (down at it when over it)")
      .field("Distance", &ObjectiveMarker::Distance, "\"42 m\"")
      .field("HideWithin", &ObjectiveMarker::HideWithin, "metres: a target on screen and this close needs no marker")
      .field("Avoid", &ObjectiveMarker::Avoid, "HUD widgets the marker never sits on (the minimap, the target counter)")
      .field("HideUnder", &ObjectiveMarker::HideUnder,
             "panels over the HUD (the day or night question): the marker hides while it would sit under one");
}

}  // namespace sky
