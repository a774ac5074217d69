#pragma once
// Screens: lays out every screen canvas for the current screen size and
// routes pointers (mouse, fingers) to the topmost widget under them. A
// pointer that lands on a widget is taken: the world never reads it.
#include <functional>
#include <map>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace sky {

class PointerHandler;

/// One object of a screen canvas, laid out. Rectangles are screen pixels, y up.
struct UiNode {
  GameObject* object = nullptr;
  const Canvas* canvas = nullptr;  ///< the root canvas it belongs to
  UiRect rect;                     ///< its rectangle on screen (its scale included)
  Vec2 scale{1, 1};                ///< screen pixels per reference pixel here (canvas scale times local scales)
  bool has_rect = false;           ///< it has a RectTransform (objects without one only group their children)
  int parent = -1;                 ///< index of its parent node, -1 for the canvas itself
};

class UiSystem : public System {
public:
  explicit UiSystem(World& world) : world_(world) {}

  /// The screen in pixels; headless runs keep the default 1280 x 720.
  void set_screen_size(const Vec2& pixels) { screen_ = pixels; }
  const Vec2& screen_size() const { return screen_; }

  /// Every object of the enabled screen canvases that is active, in drawing
  /// order: canvases by sortingOrder (then hierarchy order), each in hierarchy order.
  const std::vector<UiNode>& layout();
  /// Lays out a world canvas (a health bar over a character) whose centre
  /// shows at `centre` (screen pixels, y up), `pixels_per_unit` screen pixels
  /// per reference pixel; its RectTransform gives its size (100 x 100 without one).
  std::vector<UiNode> lay_out_world_canvas(GameObject& canvas, const Vec2& centre, float pixels_per_unit);
  /// The screen rectangle of a widget object, if it is on screen now.
  bool screen_rect(const GameObject& object, UiRect& out);

  /// The topmost node under `p` that catches pointers (a graphic that is a
  /// raycast target, or a widget that handles pointers); -1 when none.
  int hit(const Vec2& p);

  /// A layer above every canvas (full-screen ads, the consent form): it is
  /// asked first about each event and returns true when it takes the pointer.
  /// `back` is asked first about the back key and returns true when it took it.
  /// `keys` is asked before the focus moves; true: the overlay has the keys of
  /// screens this frame (a modal dialog), so the focus under it stays put.
  /// `covers` tells, without taking anything, whether the overlay lies over a
  /// screen point, so a resting mouse there hovers no widget under it.
  using Overlay = std::function<bool(const PointerEvent&)>;
  void set_overlay(Overlay overlay, std::function<bool()> back = {}, std::function<bool()> keys = {},
                   std::function<bool(const Vec2&)> covers = {}) {
    overlay_ = std::move(overlay);
    overlay_back_ = std::move(back);
    overlay_keys_ = std::move(keys);
    overlay_covers_ = std::move(covers);
  }

  /// Routes this frame's pointer events, marks the button the mouse hovers
  /// (the topmost widget under it, when that is a button), then the keys of screens: arrows
  /// ("UiUp", "UiDown", "UiLeft", "UiRight") move the focus between buttons,
  /// "Submit" clicks the focused one, "Cancel" is the phone's back key.
  void after_input() override;
  void before_scene_unload() override {
    captures_.clear();
    focused_.reset();
    hovered_.reset();
  }

  /// The button that keys press, if any.
  Button* focused() const { return focused_.get(); }
  /// The button under the resting mouse, if any.
  Button* hovered() const { return hovered_.get(); }

private:
  void route(const PointerEvent& e);
  void navigate();
  void update_hover();
  bool handle_back();
  PointerHandler* handler_at(int node, Component*& owner);
  bool node_rect_of(const Component& c, UiRect& rect, Vec2& scale);
  void lay_out_children(int node_index, const UiRect& local, const Vec2& offset, const Vec2& factor);

  World& world_;
  Vec2 screen_{1280, 720};
  std::vector<UiNode> nodes_;
  Overlay overlay_;
  std::function<bool()> overlay_back_;
  std::function<bool()> overlay_keys_;
  std::function<bool(const Vec2&)> overlay_covers_;
  struct Capture {
    Ref<Component> handler;
    bool overlay = false;
  };
  std::map<int, Capture> captures_;  // by pointer id: who holds it until it goes up
  Ref<Button> focused_;
  Ref<Button> hovered_;
};

}  // namespace sky
