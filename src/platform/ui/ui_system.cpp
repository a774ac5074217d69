/*
 * Lays out the active objects of the screen canvases as a flat list in drawing order, and uses it
 * to decide which widget receives a pointer, the hover, the back key or the key focus. after_input
 * drives the frame: pointer events first, then hover, back key and navigation. hit, handler_at and
 * node_rect_of read the shared nodes_ as it stands, so layout has to run before them and again
 * after a callback that may change widgets. A press stores its receiver in captures_, and later
 * events of that pointer go there wherever it moves.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include <optional>

#include "platform/input/virtual_inputs.h"
#include "platform/ui/joystick.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/widget_parts.h"
#include "platform/ui/widgets.h"

namespace sky {
namespace {

bool is_screen_canvas(const Canvas* c) { return c && c->renderMode == RenderMode::ScreenSpaceOverlay; }

/// A canvas under another canvas belongs to the outer one's screen.
bool under_canvas(const GameObject& g) {
  for (const Transform* t = g.transform().parent(); t; t = t->parent())
    if (t->game_object().get_component<Canvas>()) return true;
  return false;
}

// One enabled component is enough. A graphic counts only with raycastTarget set, while a
// PointerHandler counts without any graphic, so a button with no image can still be hit.
bool catches_pointers(const GameObject& g) {
  for (auto& c : g.components()) {
    if (!c->is_active_and_enabled()) continue;
    if (auto* i = dynamic_cast<const Image*>(c.get()); i && i->raycastTarget) return true;
    if (auto* r = dynamic_cast<const RawImage*>(c.get()); r && r->raycastTarget) return true;
    if (auto* t = dynamic_cast<const Text*>(c.get()); t && t->raycastTarget) return true;
    if (dynamic_cast<const PointerHandler*>(c.get())) return true;
  }
  return false;
}

}  // namespace

const std::vector<UiNode>& UiSystem::layout() {
  nodes_.clear();
  std::vector<std::pair<int, GameObject*>> canvases;  // (sortingOrder, object), hierarchy order
  for (GameObject* g : world_.all_objects()) {
    if (!g->active_in_hierarchy()) continue;
    const Canvas* c = WidgetParts(*g).canvas;
    // Nested canvases are left to their outer canvas, where lay_out_children meets them as plain
    // children; making them roots as well would list their widgets twice.
    if (!is_screen_canvas(c) || !c->enabled() || under_canvas(*g)) continue;
    canvases.emplace_back(c->sortingOrder, g);
  }
  // Orders 0, 5, 0 for canvases A, B, C give A, C, B: the stable sort keeps A before C, and B,
  // last in the list, is the first that hit tries.
  std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [order, g] : canvases) {
    const Canvas* c = g->get_component<Canvas>();
    const float s = canvas_scale(screen_, c->referenceResolution);
    UiNode root;
    root.object = g;
    root.canvas = c;
    root.rect = {{0, 0}, screen_};
    root.scale = {s, s};
    root.has_rect = true;
    nodes_.push_back(root);
    lay_out_children(static_cast<int>(nodes_.size()) - 1, {{0, 0}, screen_ / s}, {0, 0}, {s, s});
  }
  return nodes_;
}

std::vector<UiNode> UiSystem::lay_out_world_canvas(GameObject& canvas, const Vec2& centre, float pixels_per_unit) {
  std::vector<UiNode> keep;
  // lay_out_children writes to nodes_, so the screen's list is set aside here and put back at the
  // end, which keeps hit testing on the screen canvases. Starting from an empty list also gives
  // the root index 0, which the call below relies on.
  keep.swap(nodes_);
  const RectTransform* rt = canvas.get_component<RectTransform>();
  const Vec2 size = rt ? rt->sizeDelta : Vec2{100, 100};
  const Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
  const UiRect local{{0, 0}, size};
  // screen = offset + k * local, with the pivot landing on the object's place.
  const Vec2 k{pixels_per_unit, pixels_per_unit};
  // Solves offset + k * (pivot * size) = centre. With size 100 x 100, pivot 0.5, k = 2 and centre
  // (400, 300), offset is (300, 200) and the canvas covers (300, 200) to (500, 400).
  const Vec2 offset = centre - k * (pivot * size);
  UiNode root;
  root.object = &canvas;
  root.canvas = canvas.get_component<Canvas>();
  root.rect = {offset, offset + k * size};
  root.scale = k;
  root.has_rect = true;
  nodes_.push_back(root);
  lay_out_children(0, local, offset, k);
  std::vector<UiNode> out;
  out.swap(nodes_);
  nodes_.swap(keep);
  return out;
}

// `local` is the node's own rectangle in its layout space; screen = offset + factor * local.
void UiSystem::lay_out_children(int node_index, const UiRect& local, const Vec2& offset, const Vec2& factor) {
  // Both pointers are copied out before the loop: the push_back below may move the nodes in
  // memory, so a reference to the parent's node would dangle.
  const GameObject* parent = nodes_[node_index].object;
  const Canvas* canvas = nodes_[node_index].canvas;
  for (Transform* child_t : parent->transform().children()) {
    GameObject& child = child_t->game_object();
    if (!child.active_in_hierarchy()) continue;
    const WidgetParts parts(child);
    if (parts.canvas && !parts.canvas->enabled()) continue;
    const RectTransform* rt = parts.rect;
    // An object without a RectTransform passes its parent's rectangle on, so its children anchor
    // as if it were not there, though its local scale still applies.
    const UiRect r = rt ? rt->rect_in(local) : local;
    // A scaled widget (a panel popping in) grows about its pivot, and so do its children.
    const Vec3 ls = child_t->local_scale();
    const Vec2 k{ls.x, ls.y};
    const Vec2 pivot_point = rt ? r.at(rt->pivot) : r.center();
    // This is pivot + k * (p - pivot) put through the parent's mapping. With offset 0, factor 2,
    // pivot point 100 and k = 0.5, the child gets offset 100 and factor 1, so the pivot stays at
    // 200 on screen, as it was unscaled.
    const Vec2 child_offset = offset + factor * pivot_point * (Vec2{1, 1} - k);
    const Vec2 child_factor = factor * k;
    UiNode n;
    n.object = &child;
    n.canvas = canvas;
    n.rect.min = child_offset + child_factor * r.min;
    n.rect.max = child_offset + child_factor * r.max;
    if (n.rect.min.x > n.rect.max.x) std::swap(n.rect.min.x, n.rect.max.x);
    if (n.rect.min.y > n.rect.max.y) std::swap(n.rect.min.y, n.rect.max.y);
    n.scale = child_factor;
    n.has_rect = rt != nullptr;
    n.parent = node_index;
    nodes_.push_back(n);
    lay_out_children(static_cast<int>(nodes_.size()) - 1, r, child_offset, child_factor);
  }
}

bool UiSystem::screen_rect(const GameObject& object, UiRect& out) {
  for (const UiNode& n : layout())
    if (n.object == &object) {
      out = n.rect;
      return true;
    }
  return false;
}

int UiSystem::hit(const Vec2& p) {
  for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
    const UiNode& n = nodes_[i];
    // Objects without a RectTransform only group widgets: they are not targets themselves. A
    // canvas's own graphic (a dim backdrop on the canvas object) takes the taps like any other.
    if (n.has_rect && n.rect.contains(p) && catches_pointers(*n.object)) return i;
  }
  return -1;
}

// Climbs from the hit node through the parent indices to the first enabled handler. `owner` is the
// same object seen as a Component, the form that a capture's Ref holds.
PointerHandler* UiSystem::handler_at(int node, Component*& owner) {
  // A tap on a button's label or icon belongs to the button.
  for (int i = node; i >= 0; i = nodes_[i].parent) {
    for (auto& c : nodes_[i].object->components()) {
      if (!c->is_active_and_enabled()) continue;
      if (auto* h = dynamic_cast<PointerHandler*>(c.get())) {
        owner = c.get();
        return h;
      }
    }
  }
  owner = nullptr;
  return nullptr;
}

bool UiSystem::node_rect_of(const Component& c, UiRect& rect, Vec2& scale) {
  for (const UiNode& n : nodes_)
    if (n.object == &c.game_object()) {
      rect = n.rect;
      scale = n.scale;
      return true;
    }
  return false;
}

void UiSystem::after_input() {
  Input& input = world_.input();
  input.apply_queued_pointers();
  if (!input.pointer_events().empty()) {
    layout();
    for (const PointerEvent& e : input.pointer_events()) route(e);
  }
  update_hover();
  if (input.get_button_down(virtual_input::kCancel) && handle_back()) input.consume(virtual_input::kCancel);
  if (overlay_keys_ && overlay_keys_()) return;
  navigate();
}

void UiSystem::update_hover() {
  Input& input = world_.input();
  Button* under = nullptr;
  float x = 0, y = 0;
  const Pointer* mouse = input.pointer(0);
  const bool mouse_down = mouse && !mouse->up;  // a held button shows pressed, not hovered
  if (input.mouse_hover(x, y) && !mouse_down && !(overlay_covers_ && overlay_covers_({x, y}))) {
    // Widgets move under a resting mouse too (panels sliding in), so this is asked every frame.
    const int node = (layout(), hit({x, y}));
    Component* owner = nullptr;
    // A handler that is not a Button, such as a slider, leaves `under` null, so it also shields a
    // button lying beneath it from the hover.
    if (node >= 0 && handler_at(node, owner)) under = dynamic_cast<Button*>(owner);
  }
  Button* before = hovered_.get();
  if (under == before) return;
  if (before) before->hovered = false;
  if (under) under->hovered = true;
  hovered_ = Ref<Button>(under);
}

bool UiSystem::handle_back() {
  if (overlay_back_ && overlay_back_()) return true;
  // The topmost back key on screen answers (a panel over the HUD before the HUD's pause).
  const auto& nodes = layout();
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    BackKey* key = it->object->get_component<BackKey>();
    if (key && key->is_active_and_enabled()) {
      // Returning straight after the press matters: its bindings may cause a new layout, which
      // would invalidate the iterator.
      key->press();
      return true;
    }
  }
  return false;
}

void UiSystem::navigate() {
  Input& input = world_.input();
  const struct {
    const char* button;
    Vec2 dir;
  } moves[] = {{"UiUp", {0, 1}}, {"UiDown", {0, -1}}, {"UiLeft", {-1, 0}}, {"UiRight", {1, 0}}};
  Vec2 dir{0, 0};
  // There is no break, so with several arrows pressed in one frame the last in the table wins: up
  // and right together move right.
  for (auto& m : moves)
    if (input.get_button_down(m.button)) dir = m.dir;
  const bool submit = input.get_button_down(virtual_input::kSubmit);
  Button* current = focused_.get();
  if (dir == Vec2{0, 0} && !submit) {
    if (current && !current->is_active_and_enabled()) focused_.reset();
    return;
  }
  // Candidates: interactable buttons of the topmost canvas that has any. While an
  // on-screen stick is up (a level's HUD), arrows steer the hero instead.
  const auto& nodes = layout();
  std::vector<std::pair<Button*, Vec2>> candidates;
  const Canvas* top = nullptr;
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (auto* j = it->object->get_component<Joystick>(); j && j->is_active_and_enabled()) return;
    Button* b = it->object->get_component<Button>();
    if (!b || !b->is_active_and_enabled() || !b->interactable || !it->has_rect) continue;
    // The first usable button met from the top fixes the canvas, so the focus cannot slip to a
    // canvas underneath.
    if (!top) top = it->canvas;
    if (it->canvas == top) candidates.emplace_back(b, it->rect.center());
  }
  if (candidates.empty()) return;
  auto centre_of = [&](Button* b) {
    for (auto& [c, p] : candidates)
      if (c == b) return std::optional<Vec2>(p);
    return std::optional<Vec2>();
  };
  // A focused button that is no longer a candidate gives no starting point, so the focus is placed
  // afresh. A submit in that frame only places it and clicks nothing.
  std::optional<Vec2> from = current ? centre_of(current) : std::nullopt;
  if (!from) {
    // The first key press picks the top-left button (the first thing one reads).
    auto first = std::min_element(candidates.begin(), candidates.end(), [](auto& a, auto& b) {
      // y points up, so the larger y is higher: of (300, 500), (100, 500) and (50, 400) the choice
      // is (100, 500).
      return a.second.y != b.second.y ? a.second.y > b.second.y : a.second.x < b.second.x;
    });
    focused_ = Ref<Button>(first->first);
  } else if (dir != Vec2{0, 0}) {
    // Nearest button in that direction, straying sideways counting double.
    Button* best = nullptr;
    float best_score = 0;
    for (auto& [b, p] : candidates) {
      const Vec2 d = p - *from;
      const float along = glm::dot(d, dir);
      if (b == current || along <= 1) continue;
      // Going right from (100, 100), a button at (200, 160) scores 100 + 2 * 60 = 220 and one at
      // (250, 100) scores 150, so the farther but straighter one wins.
      const float score = along + 2 * std::abs(d.x * dir.y - d.y * dir.x);
      if (!best || score < best_score) best = b, best_score = score;
    }
    if (best) focused_ = Ref<Button>(best);
  } else if (submit && current) {
    current->click();
    input.consume(virtual_input::kSubmit);
  }
  for (auto& [b, p] : candidates) b->highlighted = b == focused_.get();
}

void UiSystem::route(const PointerEvent& e) {
  Input& input = world_.input();
  const Vec2 at{e.x, e.y};
  if (e.phase == PointerPhase::Down) {
    captures_.erase(e.pointer);
    if (overlay_ && overlay_(e)) {
      captures_[e.pointer] = Capture{{}, true};
      input.take_pointer(e.pointer);
      return;
    }
    const int node = hit(at);
    if (node < 0) return;  // the world's
    input.take_pointer(e.pointer);
    Component* owner = nullptr;
    PointerHandler* h = handler_at(node, owner);
    if (!h) return;  // a panel's background: taken, but nothing to tell
    // Held by Ref because the widget may go away before the pointer lifts; the lookup on a later
    // event then yields null and the event is dropped.
    captures_[e.pointer] = Capture{Ref<Component>(owner), false};
    PointerContext ctx{e.pointer, at, {}, 1};
    Vec2 scale{1, 1};
    node_rect_of(*owner, ctx.rect, scale);
    ctx.scale = scale.y;
    h->pointer_down(ctx);
    layout();  // the press may have opened or closed widgets
    return;
  }
  auto it = captures_.find(e.pointer);
  if (it == captures_.end()) return;
  if (it->second.overlay) {
    if (overlay_) overlay_(e);
    if (e.phase == PointerPhase::Up) captures_.erase(it);
    return;
  }
  Component* owner = it->second.handler.get();
  // The capture goes before the handler runs: bindings that lead to before_scene_unload clear
  // captures_, and `it` would no longer be valid.
  if (e.phase == PointerPhase::Up) captures_.erase(it);
  if (!owner) return;
  auto* h = dynamic_cast<PointerHandler*>(owner);
  PointerContext ctx{e.pointer, at, {}, 1};
  Vec2 scale{1, 1};
  const bool on_screen = owner->is_active_and_enabled() && node_rect_of(*owner, ctx.rect, scale);
  ctx.scale = scale.y;
  // A widget hidden during a press gets a cancel in place of the release, so a button closed under
  // the finger does not click.
  if (!on_screen) {
    h->pointer_cancel(e.pointer);
    return;
  }
  if (e.phase == PointerPhase::Move) {
    h->pointer_drag(ctx);
  } else {
    h->pointer_up(ctx, ctx.rect.contains(at));
    layout();
  }
}

}  // namespace sky
