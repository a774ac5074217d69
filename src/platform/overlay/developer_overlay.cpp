/*
 * Shows debugging information over the running game: an ImGui panel with frame statistics and a
 * scene tree, and wireframes of colliders and the navmesh. The constructor starts ImGui and
 * registers two render passes, one for the wires and one for the panel. handle feeds window events
 * to ImGui, while after_input flips the two switches and stores the world that both passes read.
 * Until after_input has run once there is no world, and neither pass draws.
 */
#include "platform/overlay/developer_overlay.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cmath>

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/input/virtual_inputs.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/collider.h"
#include "platform/render/render_window.h"
#include "platform/render/renderer.h"

namespace sky {

DeveloperOverlay::DeveloperOverlay(RenderWindow& window, Renderer& renderer) : window_(window), renderer_(renderer) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  // Without a file name ImGui neither loads nor saves its window layout, so the panel starts from
  // its default place on each run.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  // The flag is true only when both back ends started; handle, draw and the destructor test it
  // before touching them. The shader version has to match the kind of context, OpenGL ES or
  // desktop.
  imgui_ready_ = ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window.sdl_window()), window.gl_context()) &&
                 ImGui_ImplOpenGL3_Init(window.gles() ? "#version 300 es" : "#version 330");
  // Wireframes sit under the widgets; the overlay's panels above everything.
  wire_pass_ = renderer_.add_overlay(-100, [this](const OverlayFrame& f) { draw_colliders(f); });
  pass_ = renderer_.add_overlay(1000, [this](const OverlayFrame& f) { draw(f); });
}

DeveloperOverlay::~DeveloperOverlay() {
  // The passes hold this object's address, so they go first; then the back ends stop in the
  // reverse of their starting order, and the context goes last.
  renderer_.remove_overlay(pass_);
  renderer_.remove_overlay(wire_pass_);
  if (imgui_ready_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
  }
  ImGui::DestroyContext();
}

// While the panel is hidden ImGui gets no events at all; while it shows, ImGui gets them whether
// or not the result lets the game see them too.
bool DeveloperOverlay::handle(const SDL_Event& event) {
  if (!visible_ || !imgui_ready_) return false;
  ImGui_ImplSDL2_ProcessEvent(&event);
  const ImGuiIO& io = ImGui::GetIO();
  const bool mouse = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEWHEEL ||
                     event.type == SDL_MOUSEMOTION;
  const bool keys = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
  // Text input is excluded before the key is read, because event.key is the valid union member
  // only for key presses and releases.
  if (keys && event.type != SDL_TEXTINPUT && (event.key.keysym.sym == SDLK_F1 || event.key.keysym.sym == SDLK_F2))
    return false;  // the toggles always reach the game's bindings
  // ImGui updates these two flags when a frame begins, so the answer reflects the panel as of the
  // last drawn frame.
  return (mouse && io.WantCaptureMouse) || (keys && io.WantCaptureKeyboard);
}

void DeveloperOverlay::after_input(World& world) {
  world_ = &world;
  if (world.input().get_button_down(virtual_input::kDeveloperOverlay)) visible_ = !visible_;
  if (world.input().get_button_down(virtual_input::kDebugColliders)) colliders_ = !colliders_;
  // Unscaled time, so slowing or pausing the game does not distort the reading; converted from
  // seconds to milliseconds.
  const float dt = world.clock().unscaled_delta_time() * 1000;
  // A running average that takes a tenth of each new frame: from 16 ms, a 36 ms frame moves it to
  // 18. The first value is taken whole instead of climbing slowly from zero.
  frame_ms_ = frame_ms_ <= 0 ? dt : frame_ms_ * 0.9f + dt * 0.1f;
}

void DeveloperOverlay::draw_colliders(const OverlayFrame& frame) {
  if (!colliders_ || !world_) return;
  // Each two consecutive points in this list make one line. Clearing keeps the memory, so later
  // frames can reuse it.
  segments_.clear();
  // Draws 24 chords of 15 degrees in the plane of u and v, which must be perpendicular unit
  // vectors for a true circle.
  auto circle = [&](const Vec3& c, const Vec3& u, const Vec3& v, float r) {
    const int n = 24;
    for (int i = 0; i < n; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / n, b = 6.2831853f * static_cast<float>(i + 1) / n;
      segments_.push_back(c + (u * std::cos(a) + v * std::sin(a)) * r);
      segments_.push_back(c + (u * std::cos(b) + v * std::sin(b)) * r);
    }
  };
  for (Collider* col : world_->find_objects_of_type<Collider>()) {
    if (!col->enabled()) continue;
    const Transform& t = col->transform();
    // The scale goes in here, so only rotation and position are applied to the shape afterwards.
    const Shape s = col->shape(t.lossy_scale());
    const Quat q = t.rotation() * s.rotation;
    const Vec3 c = t.position() + t.rotation() * s.center;
    const Vec3 x = q * kRight, y = q * kUp, z = q * kForward;
    if (s.kind == ShapeKind::Box) {
      const Vec3 h = s.size * 0.5f;
      // Bits 0, 1 and 2 of a corner's number pick the positive side of x, y and z. An edge joins
      // corners that differ in one bit, and starting only where that bit is clear gives each of
      // the 12 edges once: corner 0 makes 0-1, 0-2 and 0-4, corner 5 only 5-7.
      for (int i = 0; i < 8; ++i)
        for (int axis = 0; axis < 3; ++axis) {
          if (i & (1 << axis)) continue;
          const int j = i | (1 << axis);
          auto corner = [&](int k) {
            return c + x * ((k & 1) ? h.x : -h.x) + y * ((k & 2) ? h.y : -h.y) + z * ((k & 4) ? h.z : -h.z);
          };
          segments_.push_back(corner(i));
          segments_.push_back(corner(j));
        }
    } else if (s.kind == ShapeKind::Sphere) {
      circle(c, x, y, s.radius);
      circle(c, y, z, s.radius);
      circle(c, x, z, s.radius);
    } else if (s.kind == ShapeKind::Capsule) {
      // Distance from the middle to the centre of each cap: height 2 and radius 0.5 give 0.5. A
      // height below twice the radius gives 0, and the capsule is drawn as a sphere.
      const float half = std::max(s.height * 0.5f - s.radius, 0.0f);
      circle(c + y * half, x, z, s.radius);
      circle(c - y * half, x, z, s.radius);
      for (const Vec3& side : {x, -x, z, -z}) {
        segments_.push_back(c + y * half + side * s.radius);
        segments_.push_back(c - y * half + side * s.radius);
      }
      circle(c + y * half, x, y, s.radius);
      circle(c - y * half, x, y, s.radius);
    }
  }
  renderer_.draw_debug_lines(segments_, Color(0.2f, 1, 0.3f, 1), frame.view_projection);
  // The navmesh a little above the ground it lies on, so it reads over the floor.
  if (NavSystem* nav = world_->find_system<NavSystem>()) {
    std::vector<Vec3> edges = nav->nav().polygon_edges();
    // The points are a local copy, so lifting them leaves the navmesh itself alone.
    for (Vec3& p : edges) p.y += 0.05f;
    renderer_.draw_debug_lines(edges, Color(0.2f, 0.6f, 1, 1), frame.view_projection);
  }
}

// Walks the scene from its roots, descending only into nodes that are open. It needs a current
// ImGui window and a non-null world_, both of which draw provides.
void DeveloperOverlay::inspector() {
  PathWriteContext ctx;
  std::function<void(GameObject&)> node = [&](GameObject& g) {
    // The label "##node" is the same for all objects, so the address is what tells them apart,
    // even when names repeat. PopID must run for closed nodes too, while TreePop belongs to open
    // ones only.
    ImGui::PushID(&g);
    const bool open = ImGui::TreeNodeEx("##node", g.transform().child_count() || !g.components().empty() ? 0 : ImGuiTreeNodeFlags_Leaf,
                                        "%s%s", g.name().c_str(), g.active_in_hierarchy() ? "" : "  (inactive)");
    if (open) {
      bool active = g.active_self();
      // The checkbox edits a local copy, and a change goes through set_active rather than straight
      // into the object.
      if (ImGui::Checkbox("active", &active)) g.set_active(active);
      ImGui::SameLine();
      ImGui::TextDisabled("tag %s, layer %d", g.tag().c_str(), g.layer());
      const Transform& t = g.transform();
      const Vec3 p = t.position();
      ImGui::Text("position %.2f %.2f %.2f", p.x, p.y, p.z);
      for (auto& c : g.components()) {
        const TypeInfo* type = c->type_info();
        if (!type || type->name == "Transform") continue;
        const bool enabled = c->is_enabled();
        if (ImGui::TreeNode(c.get(), "%s%s", type->name.c_str(), enabled ? "" : "  (disabled)")) {
          for (const FieldInfo* f : type->all_fields()) {
            std::string value = f->write(c.get(), ctx).dump();
            // Cuts to 157 bytes plus three dots, so a shown value takes at most 160.
            if (value.size() > 160) value = value.substr(0, 157) + "...";
            ImGui::TextWrapped("%s = %s", f->name.c_str(), value.c_str());
          }
          ImGui::TreePop();
        }
      }
      for (Transform* child : t.children()) node(child->game_object());
      ImGui::TreePop();
    }
    ImGui::PopID();
  };
  for (GameObject* root : world_->roots()) node(*root);
}

void DeveloperOverlay::draw(const OverlayFrame& frame) {
  if (!visible_ || !imgui_ready_ || !world_) return;
  // The back ends' new-frame calls come before ImGui's own, which uses the display size, time and
  // input they supply.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  const RenderStats& stats = renderer_.stats();
  // These defaults apply only on first use, so the panel can be moved and resized afterwards.
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(420, static_cast<float>(frame.height) * 0.8f), ImGuiCond_FirstUseEver);
  ImGui::Begin("Developer (F1)");
  ImGui::Text("frame %.2f ms (%.0f fps)", frame_ms_, frame_ms_ > 0 ? 1000 / frame_ms_ : 0.0f);
  ImGui::Text("draw calls %d, batches %d", stats.draw_calls, stats.batches);
  ImGui::Text("objects drawn %d, culled %d", stats.objects_drawn, stats.objects_culled);
  ImGui::Text("scene \"%s\", time %.2f s, scale %.2f", world_->scenes().active_name().c_str(), world_->clock().time(),
              world_->clock().time_scale());
  ImGui::Checkbox("collider and navmesh wireframes (F2)", &colliders_);
  ImGui::Separator();
  if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) inspector();
  ImGui::End();
  // Render closes the frame and builds the draw lists; GetDrawData is valid only after it.
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace sky
