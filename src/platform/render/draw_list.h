#pragma once
// What the renderer is handed for one frame: a view, the sky, lights, meshes
// (in groups culled together), lines, particles and screen quads. Plain data
// with no scene objects in it: the RenderSystem fills it from the world's
// registered components, benchmarks and tools can fill it by hand. The lists
// are kept between frames so that filling them again allocates nothing.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/math.h"

namespace sky {

struct MeshData;
struct Material;

/// Where the frame is seen from.
struct RenderView {
  Vec3 eye{0, 8, -15};
  Vec3 forward{0, -0.470588f, 0.882353f};  ///< unit; the default looks at the origin
  Vec3 up{0, 1, 0};
  float field_of_view = 60;  ///< vertical, degrees
  float near_clip = 0.3f;
  float far_clip = 1000;
  Color background{0.2f, 0.3f, 0.45f, 1};  ///< cleared to where no sky is drawn
};

/// The matrices of a view for a `width` x `height` frame.
struct ViewMatrices {
  glm::mat4 view{1};
  glm::mat4 projection{1};
  glm::mat4 view_projection{1};  ///< world to clip space
  float far_clip = 1000;         ///< the one the projection uses (at least twice the near one)
};
ViewMatrices view_matrices(const RenderView& view, int width, int height);

/// The six planes of a view-projection, for culling boxes.
struct Frustum {
  std::array<Vec4, 6> planes;
  explicit Frustum(const glm::mat4& view_projection);
  /// Whether any of the box (centre, half size along the world axes) may be seen.
  bool sees(const Vec3& centre, const Vec3& extent) const;
};

/// The world-space box around `mesh`'s local bounds under `model`.
void world_bounds(const MeshData& mesh, const glm::mat4& model, Vec3& centre, Vec3& extent);

enum class LightKind : uint8_t { Directional, Point };

struct LightDraw {
  LightKind kind = LightKind::Directional;
  Vec3 position{0};                 ///< point lights
  Vec3 direction{0, -1, 0};         ///< directional lights: where the light travels (unit)
  Vec3 color{1};                    ///< linear colour, not yet scaled by intensity
  float intensity = 1;
  float range = 10;                 ///< point lights, metres
};

/// One sub-mesh with one material at a world transform. Draws that share mesh,
/// sub-mesh and material become one instanced draw call.
struct MeshDraw {
  const MeshData* mesh = nullptr;
  int submesh = 0;
  const Material* material = nullptr;  ///< lit or unlit (sky materials are not drawn as meshes)
  glm::mat4 model{1};
  bool cast_shadows = true;
  /// A skinned mesh (its MeshData has a skin): its joint matrices are DrawList::joints
  /// [joints_first, joints_first + joint_count), taking its rest pose to the world; `model`
  /// is then only where its bounds are placed for the shadow's culling.
  int joints_first = -1;
  int joint_count = 0;
};

/// A run of `meshes` that is one object on screen: culled as a whole by its
/// world box, counted once in the frame's statistics. A culled group's
/// shadow-casting meshes still cast into the view.
struct DrawGroup {
  Vec3 centre{0};
  Vec3 extent{0};
  uint32_t first = 0;  ///< index into DrawList::meshes
  uint32_t count = 0;
};

/// A camera-facing ribbon through `count` points of DrawList::line_points.
struct LineDraw {
  uint32_t first = 0;
  uint32_t count = 0;
  float width = 0.05f;  ///< metres
  Color color{1, 1, 1, 1};
};

/// A soft round camera-facing sprite in the world (sparks, dust, hit bursts).
struct ParticleDraw {
  Vec3 position{0};
  float size = 0.1f;  ///< metres across
  Color color{1, 1, 1, 1};
};

/// A flat rectangle over the finished 3D frame, under the overlays (a hit flash, a fade).
struct QuadDraw {
  Vec2 min{0};  ///< pixels from the top-left corner
  Vec2 max{0};
  Color color{1, 1, 1, 1};
};

struct DrawList {
  RenderView view;
  const Material* sky = nullptr;  ///< a sky material drawn behind everything, or none
  std::vector<LightDraw> lights;
  std::vector<MeshDraw> meshes;
  std::vector<DrawGroup> groups;  ///< every mesh belongs to exactly one group
  std::vector<Vec3> line_points;
  std::vector<LineDraw> lines;
  std::vector<ParticleDraw> particles;
  std::vector<QuadDraw> quads;
  std::vector<glm::mat4> joints;  ///< skinned meshes' joint matrices, world space

  /// Empties every list (keeping their storage) and resets the view and sky.
  void clear();
  /// Opens a group at the end of `meshes`; add its meshes, then close it with `end_group`.
  void begin_group(const Vec3& centre, const Vec3& extent);
  void end_group();
  /// A line through `points`.
  void add_line(const std::vector<Vec3>& points, float width, const Color& color);
};

}  // namespace sky
