#pragma once
// The OpenGL renderer: draws the frame it is handed as a DrawList (sun
// shadows, sky, lit meshes, lines, particles, screen quads), then the overlay
// passes (widgets, ads, developer overlay). It knows no scene objects: the
// RenderSystem turns a world into draw lists. Needs a current GL context (a RenderWindow).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/math.h"
#include "platform/render/draw_list.h"

namespace sky {

struct MeshData;
struct Material;
class MeshCache;

/// What the last frame cost.
struct RenderStats {
  int draw_calls = 0;      ///< every glDraw* of the frame, shadow pass included
  int objects_drawn = 0;   ///< draw groups (renderers, figures) that passed culling
  int objects_culled = 0;  ///< those outside the view
  int batches = 0;         ///< instanced groups in the main pass
  int64_t triangles = 0;   ///< triangles submitted in the main pass (instances counted each)
  int shadow_casters = 0;  ///< meshes drawn into the sun's shadow map (the still ones only when their kept map is redrawn)
};

/// Handed to overlay passes: the frame's size and the view of the 3D scene,
/// so overlays can place things over world points.
struct OverlayFrame {
  int width = 0;
  int height = 0;
  glm::mat4 view_projection{1};  ///< of the 3D pass; identity when no camera drew
};

class Renderer {
public:
  explicit Renderer(std::filesystem::path content_dir);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Compiles shaders and makes the shadow map; false with one message. Needs a current context.
  bool init(std::string* error);

  /// Draws one whole frame of `list` into the current framebuffer (`width` x `height` pixels).
  void render(const DrawList& list, int width, int height);
  const RenderStats& stats() const { return stats_; }
  /// Only the CPU side of a frame: culls the list and sorts it into batches, drawing nothing (benchmarks).
  void cull_and_sort(const DrawList& list, int width, int height);
  /// The last frame's view-projection (world to clip space), for placing things over world points.
  const glm::mat4& view_projection() const { return view_projection_; }
  /// Pixel position (x right, y down from the top-left) of a world point in the last frame; false behind the camera.
  bool world_to_pixel(const Vec3& world, int width, int height, Vec2& pixel) const;

  /// Waits until the GPU has finished every command so far (benchmarks separate CPU from GPU time with it).
  void finish() const;

  /// The frame as RGBA bytes, top row first. Call after render, before the swap.
  std::vector<uint8_t> read_pixels(int width, int height) const;
  /// Writes the current frame as a PNG; false with one message.
  bool write_png(const std::filesystem::path& file, int width, int height, std::string* error) const;

  // ---- the second pass, drawn after the 3D scene
  /// Called every frame after the scene, in rising `order` (equal orders in the order added),
  /// with depth testing off, alpha blending on, the viewport on the whole frame and no
  /// program or vertex array bound. A pass may change GL state; the renderer resets what it needs.
  using OverlayPass = std::function<void(const OverlayFrame&)>;
  int add_overlay(int order, OverlayPass pass);
  /// Like an overlay, but drawn into the 3D pass itself, after the meshes and lines and
  /// before multisampling is resolved: the scene's depth buffer is bound with depth
  /// testing on (less or equal) and depth writes off, alpha blending on, no culling.
  /// For flat things that stand in the world (bars over characters), so walls hide them.
  int add_scene_overlay(int order, OverlayPass pass);
  /// Removes an overlay or a scene overlay.
  void remove_overlay(int id);

  /// Draws line segments (pairs of world points) over the frame in one colour; for overlay passes.
  void draw_debug_lines(const std::vector<Vec3>& segments, const Color& color, const glm::mat4& view_projection);

  /// The GL texture of `ref` (content/textures/<name>), loaded on first use;
  /// a white texel when it cannot be read (logged once). For widget drawing.
  unsigned texture(const TextureRef& ref);
  /// Pixel size of `ref`'s image, (1, 1) when it could not be read.
  glm::ivec2 texture_size(const TextureRef& ref);

  /// Meshes by asset name (shared with figures and tools).
  MeshCache& meshes() { return *meshes_; }

  /// Shadow map size in texels (square); 0 turns shadows off. Default 2048, 1024 on a software rasteriser.
  void set_shadow_map_size(int texels);
  /// Samples per pixel of the 3D pass (smooth edges); 1 turns multisampling off. Default 4, 1 on a
  /// software rasteriser (Mesa's llvmpipe, SwiftShader), where each sample costs as much as a pixel.
  void set_multisampling(int samples) { samples_ = samples < 1 ? 1 : samples; }
  /// Whether frames follow one another without the caller waiting for each (a window's run:
  /// draw, swap, draw). A frame that is waited for (a screenshot, a test) is flushed to a CPU
  /// rasteriser after its depth pass, so its threads start while this one goes on; frames that
  /// overlap are not, as the rasteriser keeps only a few parts of frames in flight and the
  /// extra part made each frame wait for the whole of the last.
  void set_frames_overlap(bool overlap) { frames_overlap_ = overlap; }
  int multisampling() const { return samples_; }

private:
  struct Gpu;
  struct GpuMesh;
  struct LitProgram;
  struct Texture;
  static void sort_items(std::vector<const MeshDraw*>& items, bool shadow_pass);
  GpuMesh* gpu_mesh(const MeshData& mesh);
  /// The lit shader built for `features` (compiled on first use); null, with one message, when it does not build.
  LitProgram* lit_program(unsigned features, std::string* error);
  /// Makes `p` current, telling it this frame's camera, lights and fog if it has not heard them yet.
  void use_lit(LitProgram& p);
  Texture& load_texture(const TextureRef& ref);
  /// Culls the list's groups into the frame's visible and shadow-casting meshes (of a frame `height` pixels tall).
  void cull(const DrawList& list, const glm::mat4& view_proj, int height);
  /// The coarse copy of a skinned body (made on first use), for its shadow and for a body drawn small.
  const MeshData* coarse_body(const MeshData& mesh);
  void draw_batches(std::vector<const MeshDraw*>& items, bool shadow_pass);
  /// Puts the frame's joint matrices into the joint texture and binds it for the skinned draws.
  void upload_joints(const std::vector<glm::mat4>& joints);
  /// Drops all but the skinned casters nearest `eye` (rigid casters all stay).
  static void keep_nearest_skinned_casters(std::vector<const MeshDraw*>& casters, const Vec3& eye);
  /// Fills the sun's shadow map for the casters in shadow_items_ (the still ones from a cached
  /// map); returns the texture the lit pass reads.
  unsigned draw_shadows(const glm::mat4& light_view_proj, const Vec3& eye);
  void draw_sky(const Material& sky, const glm::mat4& inv_view_proj, const Vec3& camera, const Vec3& sun_dir);
  void draw_lines(const DrawList& list, const glm::mat4& view_proj, const Vec3& camera);
  void draw_particles(const DrawList& list, const glm::mat4& view_proj, const glm::mat4& view);
  void draw_quads(const DrawList& list, int width, int height);
  /// Draws the sprite vertices gathered in sprite_vertices_, blended.
  void draw_sprites(const glm::mat4& to_clip, bool round);
  void run_overlays(const OverlayFrame& frame);
  void run_scene_overlays(const OverlayFrame& frame);
  /// Binds where the 3D pass draws: a multisampled target of the frame's size, or the window itself.
  bool bind_scene_target(int width, int height);

  std::filesystem::path content_dir_;
  std::unique_ptr<Gpu> gpu_;
  std::unique_ptr<MeshCache> meshes_;
  std::map<const MeshData*, std::unique_ptr<GpuMesh>> gpu_meshes_;
  std::map<const MeshData*, std::shared_ptr<const MeshData>> coarse_bodies_;
  std::vector<MeshDraw> coarse_draws_;  // this frame's skinned draws again, with their coarse copies
  std::map<std::string, std::unique_ptr<Texture>, std::less<>> textures_;
  std::vector<const MeshDraw*> items_;         // seen this frame
  std::vector<const MeshDraw*> depth_items_;   // the opaque items again, in the depth pass's order
  std::vector<const MeshDraw*> rest_items_;    // the opaque items left out of the depth pass
  std::vector<const MeshDraw*> shadow_items_;  // casting into this frame's shadow map
  std::vector<uint64_t> shadow_keys_;  // the still casters' keys, beside them
  std::vector<glm::mat4> models_;
  std::vector<float> joint_firsts_;  // per skinned instance of a pass
  std::vector<Vec4> joint_texels_;   // the frame's joint matrices as uploaded
  std::vector<Vec3> strip_;
  std::vector<float> sprite_vertices_;
  RenderStats stats_;
  glm::mat4 view_projection_{1};
  struct Overlay {
    int id;
    int order;
    OverlayPass pass;
  };
  std::vector<Overlay> overlays_;
  std::vector<Overlay> scene_overlays_;
  int next_overlay_id_ = 1;
  int shadow_size_ = -1;  ///< -1: chosen at init for the GPU
  bool frames_overlap_ = false;
  int samples_ = -1;
};

}  // namespace sky
