#include "mission/objective_marker.h"

#include <algorithm>
#include <array>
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

// Eight arrows, counter-clockwise from pointing right.
const std::array<const char*, 8> kArrows{"\u25BA", "\u25E5", "\u25B2", "\u25E4", "\u25C4", "\u25E3", "\u25BC", "\u25E2"};

const char* arrow_toward(Vec2 d) {
  const float a = std::atan2(d.y, d.x);
  const int octant = (static_cast<int>(std::lround(a / (3.14159265f / 4))) + 8) % 8;
  return kArrows[static_cast<size_t>(octant)];
}
}  // namespace

void ObjectiveMarker::show(bool on) {
  showing_ = on;
  if (Text* a = Arrow.get()) a->game_object().set_active(on);
  if (Text* d = Distance.get()) d->game_object().set_active(on);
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
  RenderView view;
  view.eye = cam->transform().position();
  view.forward = cam->transform().forward();
  view.up = cam->transform().up();
  view.field_of_view = cam->fieldOfView;
  view.near_clip = cam->nearClipPlane;
  view.far_clip = cam->farClipPlane;
  const ViewMatrices m = view_matrices(view, static_cast<int>(screen.x), static_cast<int>(screen.y));
  const Vec4 clip = m.view_projection * Vec4(nearest->transform().position() + Vec3{0, kAboveTarget, 0}, 1);
  const bool in_front = clip.w > 1e-4f;
  Vec2 ndc = in_front ? Vec2{clip.x, clip.y} / clip.w : Vec2{clip.x, clip.y} * -1.0f;
  const bool on_screen = in_front && std::abs(ndc.x) < kOnScreen && std::abs(ndc.y) < kOnScreen;
  if (on_screen && best < HideWithin) return show(false);

  // Reference pixels: the canvas fits the reference height to the screen's height.
  const Vec2 half{kReferenceHeight * screen.x / std::max(screen.y, 1.0f) * 0.5f, kReferenceHeight * 0.5f};
  Vec2 at = ndc * half;
  const char* glyph = "\u25BC";  // over the target, pointing down at it
  if (!on_screen) {
    // Pushed out to the edge along the way to the target.
    const Vec2 box = half - kEdgeInset;
    const Vec2 dir = glm::length(at) > 1e-3f ? at : Vec2{0, -1};
    const float k = std::min(box.x / std::max(std::abs(dir.x), 1e-3f), box.y / std::max(std::abs(dir.y), 1e-3f));
    at = dir * k;
    glyph = arrow_toward(dir);
  }
  at_ = at;
  show(true);
  if (auto* rect = get_component<RectTransform>()) rect->set_anchoredPosition(at);
  if (Text* a = Arrow.get()) a->text = glyph;
  if (Text* d = Distance.get()) d->text = std::to_string(static_cast<int>(std::lround(best))) + " m";
}

void register_objective_marker() {
  register_component<ObjectiveMarker>("ObjectiveMarker")
      .field("Arrow", &ObjectiveMarker::Arrow)
      .field("Distance", &ObjectiveMarker::Distance)
      .field("HideWithin", &ObjectiveMarker::HideWithin);
}

}  // namespace sky
