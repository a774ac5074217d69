/*
 * Makes the triangle meshes the renderer draws, either from code or from glTF files, and thins
 * them into coarser copies. MeshCache::get tries the built-in shapes first, then load_gltf_mesh
 * reads a file's bytes for parse_gltf_mesh. That one limits nesting and file access before
 * tinygltf runs, then gathers the triangle primitives into one MeshData through checked_accessor.
 * The reading helpers throw, and parse_gltf_mesh turns this into an error text and a null result.
 * The skin is read before the primitives, whose weights are checked against its joints.
 */
#include "platform/render/mesh_data.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

#include "platform/engine/content_path.h"
#include "platform/base/log.h"
#include "platform/engine/json_file.h"
#include "platform/render/gltf_accessor.h"

namespace sky {

// An inverse bind matrix takes the mesh's rest pose into the joint's space, so the last column of
// its inverse is where the joint sits at rest. A matrix that only moves by (0, -1, 0) gives (0, 1,
// 0). An unknown joint gives the origin.
Vec3 MeshSkin::rest_position(size_t joint) const {
  if (joint >= inverse_binds.size()) return Vec3(0);
  return Vec3(glm::inverse(inverse_binds[joint])[3]);
}

void MeshData::compute_bounds() {
  if (vertices.empty()) {
    bounds_min = bounds_max = Vec3(0);
    return;
  }
  // Starting from a real vertex, not from zero, keeps the origin out of the box of a mesh that
  // lies away from it.
  bounds_min = bounds_max = vertices.front().position;
  for (const MeshVertex& v : vertices) {
    bounds_min = glm::min(bounds_min, v.position);
    bounds_max = glm::max(bounds_max, v.position);
  }
}

namespace {

constexpr float kPi = 3.14159265358979f;

// The corners run origin, +u, +u+v, +v and are split along the diagonal into 0 1 2 and 0 2 3. The
// winding therefore comes from u and v, not from `normal`: u cross v has to point the way the
// normal does.
void add_quad(MeshData& m, Vec3 origin, Vec3 u, Vec3 v, Vec3 normal, Vec2 uv_scale = Vec2(1)) {
  const auto base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({origin, normal, Vec2(0, 0)});
  m.vertices.push_back({origin + u, normal, Vec2(uv_scale.x, 0)});
  m.vertices.push_back({origin + u + v, normal, Vec2(uv_scale.x, uv_scale.y)});
  m.vertices.push_back({origin + v, normal, Vec2(0, uv_scale.y)});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

std::shared_ptr<MeshData> make_cube() {
  auto m = std::make_shared<MeshData>();
  const Vec3 axes[3] = {kRight, kUp, kForward};
  for (int a = 0; a < 3; ++a) {
    for (float s : {1.0f, -1.0f}) {
      const Vec3 n = axes[a] * s;
      // Flipping u together with the normal turns u cross v around too, so opposite faces both
      // wind outwards. Each face has its own four vertices, 24 in all, which keeps the edges hard.
      const Vec3 u = axes[(a + 1) % 3] * s;
      const Vec3 v = axes[(a + 2) % 3];
      add_quad(*m, n * 0.5f - u * 0.5f - v * 0.5f, u, v, n);
    }
  }
  return m;
}

std::shared_ptr<MeshData> make_plane(bool vertical) {
  auto m = std::make_shared<MeshData>();
  if (vertical) add_quad(*m, Vec3(-0.5f, -0.5f, 0), kRight, kUp, Vec3(0, 0, 1));
  else add_quad(*m, Vec3(-0.5f, 0, 0.5f), kRight, Vec3(0, 0, -1), kUp);
  return m;
}

/// A surface of revolution about y: `profile` gives (radius, height, normal.xz-scale, normal.y) per ring.
struct Ring {
  float radius, y, nr, ny, v;
};
// Rings must come in order from top to bottom along the outside, since that order decides which
// way the triangles face. Each ring's nr and ny must not both be zero, or normalizing would divide
// by zero.
void add_revolution(MeshData& m, const std::vector<Ring>& rings, int segments) {
  const auto base = static_cast<uint32_t>(m.vertices.size());
  for (const Ring& r : rings) {
    // The last vertex of a ring repeats the first one's position with texture coordinate 1 instead
    // of 0. Without it the final strip would run the whole texture backwards.
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const float cx = std::sin(a), cz = std::cos(a);
      m.vertices.push_back({Vec3(cx * r.radius, r.y, cz * r.radius), glm::normalize(Vec3(cx * r.nr, r.ny, cz * r.nr)),
                            Vec2(static_cast<float>(s) / static_cast<float>(segments), r.v)});
    }
  }
  const auto row = static_cast<uint32_t>(segments + 1);
  for (uint32_t i = 0; i + 1 < rings.size(); ++i)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      // With 20 segments a row has 21 vertices, so ring 1, segment 3 gives a = 24 and b = 45 from
      // base 0, and the triangles 24 45 46 and 24 46 25.
      const uint32_t a = base + i * row + s, b = a + row;
      for (uint32_t k : {a, b, b + 1, a, b + 1, a + 1}) m.indices.push_back(k);
    }
}

std::shared_ptr<MeshData> make_sphere_like(float half_body) {
  // A unit-diameter sphere, or a capsule two metres tall when half_body > 0 (radius 0.5).
  auto m = std::make_shared<MeshData>();
  std::vector<Ring> rings;
  const int stacks = 12;
  for (int i = 0; i <= stacks; ++i) {
    const float phi = kPi * static_cast<float>(i) / static_cast<float>(stacks);  // 0 at the top
    const float nr = std::sin(phi), ny = std::cos(phi);
    // The upper half, equator included, moves up by half_body and the rest moves down. With 0.5
    // the poles land at 1 and -1.
    const float offset = i <= stacks / 2 ? half_body : -half_body;
    rings.push_back({0.5f * nr, 0.5f * ny + offset, nr, ny, 1 - static_cast<float>(i) / stacks});
    // A capsule gets a second equator ring at the lower end of its straight side, so 14 rings
    // instead of 13. Both have sideways normals, which shades the side as a cylinder.
    if (half_body > 0 && i == stacks / 2) rings.push_back({0.5f, -half_body, 1, 0, 0.5f});
  }
  add_revolution(*m, rings, 20);
  return m;
}

std::shared_ptr<MeshData> make_cylinder() {
  // Two metres tall like the capsule, diameter one, with caps.
  auto m = std::make_shared<MeshData>();
  // Side and caps are separate surfaces, so the rim has one set of vertices with sideways normals
  // and another with vertical ones, giving a sharp edge. The top cap runs from centre to rim and
  // the bottom one from rim to centre, so that both face outwards.
  add_revolution(*m, {{0.5f, 1, 1, 0, 1}, {0.5f, -1, 1, 0, 0}}, 20);
  add_revolution(*m, {{0.0f, 1, 0, 1, 1}, {0.5f, 1, 0, 1, 0}}, 20);
  add_revolution(*m, {{0.5f, -1, 0, -1, 1}, {0.0f, -1, 0, -1, 0}}, 20);
  return m;
}

template <class V> void read_floats(const tinygltf::Model& model, int accessor, const char* what, std::vector<V>& out) {
  // The vector type sets the width asked of the accessor: reading into Vec3 refuses anything but
  // three floats per element.
  constexpr int n = V::length();
  const GltfElements e = checked_accessor(model, accessor, {TINYGLTF_COMPONENT_TYPE_FLOAT}, n, what);
  out.resize(e.count);
  for (size_t i = 0; i < e.count; ++i)
    for (int c = 0; c < n; ++c) out[i][c] = e.component(i, c);
}

/// The first skin's joints: node names and inverse bind matrices (identity where the file has none).
std::shared_ptr<MeshSkin> read_skin(const tinygltf::Model& model) {
  const tinygltf::Skin& gs = model.skins.front();
  auto skin = std::make_shared<MeshSkin>();
  // Joint numbers are stored in one byte each, and coarse_copy uses 255 for "no joint", so real
  // ones must stay within 0 to 254.
  if (gs.joints.empty() || gs.joints.size() > 255) throw std::runtime_error("a skin has 1 to 255 joints");
  for (int node : gs.joints) {
    if (node < 0 || static_cast<size_t>(node) >= model.nodes.size()) throw std::runtime_error("a skin joint is not a node");
    skin->joint_names.push_back(model.nodes[static_cast<size_t>(node)].name);
  }
  skin->inverse_binds.assign(gs.joints.size(), glm::mat4(1));
  if (gs.inverseBindMatrices >= 0) {
    const GltfElements e = checked_accessor(model, gs.inverseBindMatrices, {TINYGLTF_COMPONENT_TYPE_FLOAT}, 16, "inverse bind matrices");
    if (e.count != gs.joints.size()) throw std::runtime_error("a skin needs one inverse bind matrix per joint");
    // glTF and glm both store matrices column by column: component 13 goes to column 3, row 1, the
    // y of the translation.
    for (size_t j = 0; j < e.count; ++j)
      for (int c = 0; c < 16; ++c) skin->inverse_binds[j][c / 4][c % 4] = e.component(j, c);
  }
  return skin;
}

/// A primitive's JOINTS_0 and WEIGHTS_0 appended to `skin`, weights made to sum to 1.
void read_skin_weights(const tinygltf::Model& model, const tinygltf::Primitive& p, size_t vertices, MeshSkin& skin) {
  auto joints = p.attributes.find("JOINTS_0");
  auto weights = p.attributes.find("WEIGHTS_0");
  if (joints == p.attributes.end() || weights == p.attributes.end())
    throw std::runtime_error("a skinned mesh's primitive has no JOINTS_0 and WEIGHTS_0");
  const GltfElements j = checked_accessor(model, joints->second,
                                          {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}, 4, "JOINTS_0");
  const GltfElements w = checked_accessor(
      model, weights->second,
      {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}, 4, "WEIGHTS_0");
  // Each primitive appends exactly as many entries as it has vertices, which keeps the skin's
  // arrays parallel to the mesh's vertices.
  if (j.count != vertices || w.count != vertices) throw std::runtime_error("JOINTS_0 and WEIGHTS_0 need one entry per vertex");
  for (size_t i = 0; i < vertices; ++i) {
    glm::u8vec4 ids(0);
    Vec4 ws(0);
    for (int c = 0; c < 4; ++c) {
      const uint32_t id = j.unsigned_component(i, c);
      ws[c] = w.component(i, c);
      // Written as a negation so that NaN, which fails both comparisons, is refused too. The small
      // excess over 1 leaves room for rounding.
      if (!(ws[c] >= 0 && ws[c] <= 1.0001f)) throw std::runtime_error("a weight is not between 0 and 1");
      // Files may leave any number in a slot of weight zero. Such a slot is not refused but stored
      // as joint 0, which exists in every skin.
      if (ws[c] > 0 && id >= skin.joint_names.size()) throw std::runtime_error("a vertex names a joint the skin does not have");
      ids[c] = static_cast<uint8_t>(ws[c] > 0 ? id : 0);
    }
    const float sum = ws.x + ws.y + ws.z + ws.w;
    if (sum < 1e-4f) throw std::runtime_error("a vertex has no weight on any joint");
    skin.joints.push_back(ids);
    // Weights of 0.5, 0.25, 0.25, 0.25 add up to 1.25 and become 0.4, 0.2, 0.2, 0.2. The test
    // above keeps this from dividing by nearly nothing.
    skin.weights.push_back(ws / sum);
  }
}

// The JSON text of a .gltf, or the JSON chunk of a .glb (empty when the
// binary header is not one: tinygltf then says what is wrong).
std::string_view gltf_json_text(const std::string& bytes, bool binary) {
  if (!binary) return bytes;
  // A .glb starts with a 12-byte header, then the first chunk's length and type at 4 bytes each,
  // so its JSON begins at byte 20. The size test also keeps substr from throwing, and substr
  // itself cuts a length that runs past the end.
  if (bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0) return {};
  uint32_t chunk_length = 0;
  std::memcpy(&chunk_length, bytes.data() + 12, 4);
  return std::string_view(bytes).substr(20, chunk_length);
}

}  // namespace

std::shared_ptr<const MeshData> builtin_mesh(std::string_view name) {
  // Built once, on the first call, and shared from then on. An unknown name gives null, which
  // tells MeshCache::get to look for a file.
  static const std::map<std::string, std::shared_ptr<const MeshData>, std::less<>> shapes = [] {
    std::map<std::string, std::shared_ptr<const MeshData>, std::less<>> out;
    auto finish = [&](std::string n, std::shared_ptr<MeshData> m) {
      m->name = n;
      m->submeshes = {SubMesh{0, static_cast<uint32_t>(m->indices.size())}};
      m->compute_bounds();
      out.emplace(std::move(n), std::move(m));
    };
    finish("cube", make_cube());
    finish("sphere", make_sphere_like(0));
    finish("capsule", make_sphere_like(0.5f));
    finish("cylinder", make_cylinder());
    finish("plane", make_plane(false));
    finish("quad", make_plane(true));
    return out;
  }();
  auto it = shapes.find(name);
  return it == shapes.end() ? nullptr : it->second;
}

std::shared_ptr<const MeshData> load_gltf_mesh(const std::filesystem::path& path, std::string* error,
                                               const std::filesystem::path& within) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    if (error) *error = "no such mesh file";
    return nullptr;
  }
  std::string bytes;
  if (!read_text_file(path, "", bytes, error)) {
    if (error) error->erase(0, 2);  // the caller names the file
    return nullptr;
  }
  // Without a `within` folder, the files a mesh refers to must lie in the mesh's own folder.
  return parse_gltf_mesh(bytes, path.extension() == ".glb", path.filename().string(), path.parent_path(),
                         within.empty() ? path.parent_path() : within, error);
}

std::shared_ptr<const MeshData> parse_gltf_mesh(const std::string& bytes, bool binary, const std::string& name,
                                                const std::filesystem::path& base_dir,
                                                const std::filesystem::path& folder, std::string* error) {
  // tinygltf takes the length as an unsigned int, so a larger size would be cut short by the casts
  // below.
  if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
    if (error) *error = "too large for a mesh file";
    return nullptr;
  }
  tinygltf::Model model;
  tinygltf::TinyGLTF loader;
  // The buffers and images a .gltf names by uri are files too: only those
  // in the meshes folder, and nothing is ever written.
  tinygltf::FsCallbacks files{};
  // The error_code form keeps a failing file test from throwing through tinygltf; it counts as
  // "not there".
  files.FileExists = [](const std::string& file, void* dir) {
    std::error_code ec;
    return is_inside(*static_cast<const std::filesystem::path*>(dir), file) && std::filesystem::is_regular_file(file, ec);
  };
  // Paths are passed on unchanged, so a tilde or a variable in a uri stays plain text.
  files.ExpandFilePath = [](const std::string& file, void*) { return file; };
  files.ReadWholeFile = [](std::vector<unsigned char>* out, std::string* err, const std::string& file, void* dir) {
    std::error_code ec;
    // Tests the path again instead of relying on FileExists having been asked first, and names
    // only the last part of each path in the message.
    if (!is_inside(*static_cast<const std::filesystem::path*>(dir), file) || !std::filesystem::is_regular_file(file, ec)) {
      if (err) *err += "\"" + std::filesystem::path(file).filename().string() + "\" is not a file in " + static_cast<const std::filesystem::path*>(dir)->filename().string() + "/";
      return false;
    }
    return tinygltf::ReadWholeFile(out, err, file, nullptr);
  };
  files.WriteWholeFile = [](std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "meshes are never written";
    return false;
  };
  // The callbacks get this pointer back and read it as const. The folder belongs to the caller and
  // outlives the loader, which is local.
  files.user_data = const_cast<std::filesystem::path*>(&folder);
  loader.SetFsCallbacks(files);
  // Textures come from materials: a glTF's own images are never decoded.
  loader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                           void*) { return true; },
                        nullptr);
  std::string err, warn;
  // tinygltf recurses once per level of nesting without a limit (a deep
  // "extras" overflows the stack): the game's JSON limit applies first.
  if (const size_t at = json_too_deep_at(gltf_json_text(bytes, binary)); at != std::string_view::npos) {
    // The position found counts from 0, the message from 1.
    if (error) *error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at byte " + std::to_string(at + 1);
    return nullptr;
  }
  const bool ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                                       static_cast<unsigned int>(bytes.size()), base_dir.string())
                         : loader.LoadASCIIFromString(&model, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()),
                                                      base_dir.string());
  if (!ok) {
    // One line: tinygltf ends its messages with newlines.
    while (!err.empty() && std::isspace(static_cast<unsigned char>(err.back()))) err.pop_back();
    for (char& c : err)
      if (c == '\n') c = ' ';
    if (error) *error = err.empty() ? "cannot read the file" : err;
    return nullptr;
  }
  auto mesh = std::make_shared<MeshData>();
  mesh->name = name;
  std::shared_ptr<MeshSkin> skin;
  try {
    if (!model.skins.empty()) skin = read_skin(model);
    // Goes through meshes, not nodes: node transforms are not applied, and a mesh that several
    // nodes use is added once.
    for (const tinygltf::Mesh& gm : model.meshes) {
      for (const tinygltf::Primitive& p : gm.primitives) {
        // tinygltf marks an unset mode with -1, and the format's default is triangles. Strips,
        // fans, lines and points are skipped.
        if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) continue;
        auto pos = p.attributes.find("POSITION");
        if (pos == p.attributes.end()) continue;
        std::vector<Vec3> positions, normals;
        std::vector<Vec2> uvs;
        read_floats(model, pos->second, "POSITION", positions);
        if (auto n = p.attributes.find("NORMAL"); n != p.attributes.end()) read_floats(model, n->second, "NORMAL", normals);
        if (auto t = p.attributes.find("TEXCOORD_0"); t != p.attributes.end()) read_floats(model, t->second, "TEXCOORD_0", uvs);
        // A file's indices start at 0 in each primitive, so they are shifted by the vertices
        // already gathered: after 24 of them, index 3 becomes 27. This has to be taken before the
        // new vertices are added.
        const auto base = static_cast<uint32_t>(mesh->vertices.size());
        if (skin) read_skin_weights(model, p, positions.size(), *skin);
        // Missing normals point up and missing texture coordinates are zero, also for the tail
        // when either list is shorter than the positions.
        for (size_t i = 0; i < positions.size(); ++i)
          mesh->vertices.push_back({positions[i], i < normals.size() ? normals[i] : kUp, i < uvs.size() ? uvs[i] : Vec2(0)});
        SubMesh sub{static_cast<uint32_t>(mesh->indices.size()), 0};
        if (p.indices >= 0) {
          const GltfElements e = checked_accessor(model, p.indices,
                                                  {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                                   TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                                                  1, "indices");
          for (size_t i = 0; i < e.count; ++i) {
            const uint32_t index = e.unsigned_component(i, 0);
            // Compared with this primitive's own vertices, since a larger index could otherwise
            // land on another primitive's after the shift.
            if (index >= positions.size()) throw std::runtime_error("an index points past the vertices");
            mesh->indices.push_back(base + index);
          }
        } else {
          // Without indices the vertices are already in triangle order, three at a time.
          for (uint32_t i = 0; i < positions.size(); ++i) mesh->indices.push_back(base + i);
        }
        sub.index_count = static_cast<uint32_t>(mesh->indices.size()) - sub.first_index;
        mesh->submeshes.push_back(sub);
      }
    }
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
  // Skipped primitives can leave nothing to draw, which counts as a failure and not as an empty
  // mesh.
  if (mesh->submeshes.empty()) {
    if (error) *error = "no triangle meshes in the file";
    return nullptr;
  }
  mesh->skin = std::move(skin);
  mesh->compute_bounds();
  return mesh;
}

// Merges all vertices that share a cell, a main joint and a facing into one of the originals, then
// drops the triangles that collapse. The bounds are the source's, so culling treats both alike,
// and each sub-mesh keeps its place even when it ends up empty, so sub-mesh numbers mean the same
// in both.
std::shared_ptr<const MeshData> coarse_copy(const MeshData& mesh, float cell) {
  auto out = std::make_shared<MeshData>();
  out->name = mesh.name + " (coarse)";
  out->bounds_min = mesh.bounds_min;
  out->bounds_max = mesh.bounds_max;
  const MeshSkin* skin = mesh.skin && mesh.skin->joints.size() == mesh.vertices.size() ? mesh.skin.get() : nullptr;
  // Keeps the divisions by `cell` away from zero and negative sizes.
  cell = std::max(cell, 1e-4f);
  // A vertex's cell, and the joint that moves it most: a hand's vertices never merge with
  // the hip's beside it, which would tear the hand along when the arm swings.
  auto key_of = [&](size_t v) {
    // floor, not truncation, keeps cells on both sides of zero apart: with a cell of 0.1, x = 0.25
    // falls in cell 2 and x = -0.05 in cell -1.
    const glm::ivec3 c = glm::ivec3(glm::floor(mesh.vertices[v].position / cell));
    int joint = 255;
    if (skin) {
      const Vec4& w = skin->weights[v];
      int most = 0;
      for (int k = 1; k < 4; ++k)
        if (w[k] > w[most]) most = k;
      joint = skin->joints[v][most];
    }
    // And the way it faces (the normal's largest axis and its sign): the two sides of a
    // limb thinner than a cube stay apart instead of folding into a flat strip.
    const Vec3 n = mesh.vertices[v].normal, a = glm::abs(n);
    const int axis = a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
    const int facing = axis * 2 + (n[axis] < 0 ? 1 : 0);
    // Facing is 0 to 5, so eight values per joint never overlap: joint 3 facing +y gives 3 * 8 + 2
    // = 26, and facing -y gives 27.
    return std::tuple(c.x, c.y, c.z, joint * 8 + facing);
  };
  std::map<std::tuple<int, int, int, int>, uint32_t> cluster_of;
  std::vector<uint32_t> cluster(mesh.vertices.size());
  std::vector<uint32_t> chosen;  // per cluster: the source vertex that stands for it
  for (size_t v = 0; v < mesh.vertices.size(); ++v) {
    // The number offered is used only if the key is new, so clusters are numbered in order of
    // first appearance. The same number is the vertex's index in the copy.
    const auto [it, added] = cluster_of.try_emplace(key_of(v), static_cast<uint32_t>(chosen.size()));
    if (added) chosen.push_back(static_cast<uint32_t>(v));
    cluster[v] = it->second;
    const auto centre = [&](uint32_t u) {
      return glm::distance(mesh.vertices[u].position, (glm::floor(mesh.vertices[u].position / cell) + 0.5f) * cell);
    };
    // The vertex nearest the cell's centre stands for the cluster, and on a tie the earlier one
    // stays. Taking a real vertex, not an average, keeps its normal, texture coordinates and
    // weights consistent.
    if (centre(static_cast<uint32_t>(v)) < centre(chosen[it->second])) chosen[it->second] = static_cast<uint32_t>(v);
  }
  out->vertices.reserve(chosen.size());
  for (uint32_t v : chosen) out->vertices.push_back(mesh.vertices[v]);
  if (skin) {
    auto s = std::make_shared<MeshSkin>();
    s->joint_names = skin->joint_names;
    s->inverse_binds = skin->inverse_binds;
    // Same order as the vertices above, so entry i of the skin still belongs to vertex i.
    for (uint32_t v : chosen) {
      s->joints.push_back(skin->joints[v]);
      s->weights.push_back(skin->weights[v]);
    }
    out->skin = std::move(s);
  }
  for (const SubMesh& sub : mesh.submeshes) {
    SubMesh kept{static_cast<uint32_t>(out->indices.size()), 0};
    // Added as size_t so that the sum cannot wrap at 32 bits, then cut to the indices that exist.
    const size_t end = std::min<size_t>(size_t(sub.first_index) + sub.index_count, mesh.indices.size());
    for (size_t i = sub.first_index; i + 2 < end; i += 3) {
      // Has to come before the lookups below, which use these indices unchecked.
      if (std::max({mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]}) >= mesh.vertices.size()) continue;
      const uint32_t a = cluster[mesh.indices[i]], b = cluster[mesh.indices[i + 1]], c = cluster[mesh.indices[i + 2]];
      // Two corners in one cluster leave a triangle without area.
      if (a == b || b == c || a == c) continue;
      out->indices.insert(out->indices.end(), {a, b, c});
    }
    kept.index_count = static_cast<uint32_t>(out->indices.size()) - kept.first_index;
    out->submeshes.push_back(kept);
  }
  return out;
}

// Built-in names win over files and need no disk. Failures are remembered as null, so a bad name
// is logged once and not tried again.
std::shared_ptr<const MeshData> MeshCache::get(std::string_view name) {
  if (auto it = entries_.find(name); it != entries_.end()) return it->second;
  std::shared_ptr<const MeshData> mesh = builtin_mesh(name);
  if (!mesh) {
    const std::string n(name);
    std::filesystem::path file;
    std::string why;
    const bool safe = resolve_inside(dir_, n, file, &why);
    // This text stands only if the path was refused; the branches below replace it for the other
    // failures.
    std::string error = "not a mesh name (" + why + ")";
    // The limit is the whole mesh folder, so a file in a sub-folder may use buffers that lie
    // elsewhere within it.
    if (safe && (n.ends_with(".gltf") || n.ends_with(".glb"))) mesh = load_gltf_mesh(file, &error, dir_);
    else if (safe) error = "not a built-in mesh and not a .gltf file";
    if (!mesh) debug_log("meshes/" + n + ": " + error);
  }
  entries_.emplace(std::string(name), mesh);
  return mesh;
}

}  // namespace sky
