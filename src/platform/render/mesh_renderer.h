#pragma once
// What a window draws: meshes with materials, and lines (the web line).
// Both are plain scene data; headless runs load and change them the same
// way and simply draw nothing.
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/component.h"

namespace sky {

/// A mesh: a built-in shape ("mesh:cube", "mesh:sphere", "mesh:capsule",
/// "mesh:cylinder", "mesh:plane", "mesh:quad") or "mesh:<file>.gltf" under content/meshes/.
struct MeshRef : AssetRef {
  static constexpr const char* kKind = "mesh";
};

/// Draws `mesh` at the object's world transform (scale included), one
/// material per sub-mesh; a sub-mesh past the end of `materials` uses the last one.
class MeshRenderer : public Behaviour {
public:
  MeshRef mesh{{"cube"}};
  std::vector<MaterialRef> materials;
  bool castShadows = true;
  /// Metres from the camera past which it is not drawn (nor casts); 0 draws it at any distance.
  /// Small street furniture sets one: far off it covers a few pixels but costs its whole mesh.
  float drawDistance = 0;
  /// Metres from the camera under which it is not drawn: a prop's coarse far model takes over
  /// from its near one (whose drawDistance is the same) at this distance.
  float drawFrom = 0;
  void OnEnable() override;
  void OnDisable() override;

  /// Slot `i`'s material (the mirror job swaps slots); grows the list when needed.
  void set_material(int slot, const MaterialRef& material);
  /// Slot 0, or an unset ref when there is none.
  MaterialRef material() const { return materials.empty() ? MaterialRef{} : materials.front(); }
};

/// A camera-facing ribbon through world-space points, `width` metres wide.
class LineRenderer : public Behaviour {
public:
  std::vector<Vec3> positions;  ///< world space
  float width = 0.05f;
  MaterialRef material;
  Color color{1, 1, 1, 1};      ///< multiplies the material's colour (flat lines)
  /// Drawn as a lit round tube `width` across (a rope, a web) instead of a
  /// flat camera-facing band; the material's own colour and shading then.
  bool tube = false;
  void OnEnable() override;
  void OnDisable() override;

  int positionCount() const { return static_cast<int>(positions.size()); }
  /// Resizes the list; new points start at the origin. Negative counts read as 0.
  void set_positionCount(int count);
  /// Sets point `index`; an index outside 0..positionCount-1 does nothing.
  void SetPosition(int index, const Vec3& position);
  /// Point `index`, or the origin outside the list.
  Vec3 GetPosition(int index) const;
};

void register_mesh_renderer_types();

}  // namespace sky
