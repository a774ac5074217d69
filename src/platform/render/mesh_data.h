#pragma once
// Mesh geometry on the CPU side: the built-in shapes and glTF files, with
// their local bounds. No GL here, so culling and bounds work headless too.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/type_precision.hpp>

#include "platform/engine/math.h"

namespace sky {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

/// A run of indices drawn with one material slot.
struct SubMesh {
  uint32_t first_index = 0;
  uint32_t index_count = 0;
};

/// How a skinned mesh bends: its joints (by the names of their glTF nodes) and, for every
/// vertex, up to four of them with weights. Joint indices count in `joint_names`.
struct MeshSkin {
  std::vector<std::string> joint_names;
  std::vector<glm::mat4> inverse_binds;  ///< per joint: mesh space to the joint's rest frame
  std::vector<glm::u8vec4> joints;       ///< per vertex
  std::vector<Vec4> weights;             ///< per vertex, summing to 1
  /// The joint's rest position in mesh space (where it turns).
  Vec3 rest_position(size_t joint) const;
};

struct MeshData {
  std::string name;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<SubMesh> submeshes;  ///< at least one
  std::shared_ptr<const MeshSkin> skin;  ///< null for a rigid mesh
  Vec3 bounds_min{0};
  Vec3 bounds_max{0};

  void compute_bounds();
};

/// The built-in shape `name` ("cube", "sphere", "capsule", "cylinder",
/// "plane", "quad"), each about one metre across centred on the origin
/// (the plane lies in x/z facing up, the quad in x/y facing +z). Null for other names.
std::shared_ptr<const MeshData> builtin_mesh(std::string_view name);

/// Reads the meshes of a glTF file (every primitive of every mesh becomes a
/// sub-mesh, in file order). A file with a skin keeps it (the first skin; its
/// primitives must all carry JOINTS_0 and WEIGHTS_0). Null and `error` set when the file cannot be used.
/// Buffers and images it names by uri are read only from inside `folder`
/// (default: the file's own folder).
std::shared_ptr<const MeshData> load_gltf_mesh(const std::filesystem::path& path, std::string* error,
                                               const std::filesystem::path& folder = {});

/// load_gltf_mesh on bytes already read: `binary` for .glb, `name` for the
/// mesh, uris resolved from `base_dir` and read only inside `folder`.
std::shared_ptr<const MeshData> parse_gltf_mesh(const std::string& bytes, bool binary, const std::string& name,
                                                const std::filesystem::path& base_dir,
                                                const std::filesystem::path& folder, std::string* error);

/// A coarser copy of `mesh` for where its detail cannot show (a skinned body's shadow, a body
/// far off): the vertices in each `cell`-metre cube of mesh space that mostly follow the same
/// joint become one (the one nearest the cube's centre, with its normal, texture coordinates and
/// weights), and triangles left without area go. The sub-meshes, skin and bounds stay.
std::shared_ptr<const MeshData> coarse_copy(const MeshData& mesh, float cell);

/// Meshes by asset name: built-ins, and "<file>.gltf" under `meshes_dir`,
/// each read once. A bad file is logged once and reads as null.
class MeshCache {
public:
  explicit MeshCache(std::filesystem::path meshes_dir) : dir_(std::move(meshes_dir)) {}
  std::shared_ptr<const MeshData> get(std::string_view name);

private:
  std::filesystem::path dir_;
  std::map<std::string, std::shared_ptr<const MeshData>, std::less<>> entries_;
};

}  // namespace sky
