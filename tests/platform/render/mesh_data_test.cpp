#include "platform/render/mesh_data.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <fstream>
#include <map>
#include <tuple>
#include <vector>

#include "support/fixture.h"

namespace sky::test {
namespace {

// One triangle, (0,0,0) (1,0,0) (0,2,0), positions and 16-bit indices in one embedded buffer.
const char* kTriangle = R"({"asset": {"version": "2.0"},
  "buffers": [{"byteLength": 44, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAAEAAAAAAAAABAAIAAAA="}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 2, 0]},
                {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}]})";

TEST(Meshes, BuiltInShapesAreAboutAMetreAcrossAndCentred) {
  const struct {
    const char* name;
    Vec3 min, max;
  } cases[] = {
      {"cube", Vec3(-0.5f), Vec3(0.5f)},
      {"sphere", Vec3(-0.5f), Vec3(0.5f)},
      {"capsule", Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f)},
      {"cylinder", Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f)},
      {"plane", Vec3(-0.5f, 0, -0.5f), Vec3(0.5f, 0, 0.5f)},
      {"quad", Vec3(-0.5f, -0.5f, 0), Vec3(0.5f, 0.5f, 0)},
  };
  for (const auto& c : cases) {
    auto mesh = builtin_mesh(c.name);
    ASSERT_NE(mesh, nullptr) << c.name;
    EXPECT_LT(glm::length(mesh->bounds_min - c.min), 1e-3f) << c.name;
    EXPECT_LT(glm::length(mesh->bounds_max - c.max), 1e-3f) << c.name;
    ASSERT_EQ(mesh->submeshes.size(), 1u);
    EXPECT_EQ(mesh->indices.size() % 3, 0u);
    for (uint32_t i : mesh->indices) ASSERT_LT(i, mesh->vertices.size()) << c.name;
    // Faces wind counter-clockwise seen from outside: each triangle's normal agrees with its vertices' normals.
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
      const MeshVertex& a = mesh->vertices[mesh->indices[t]];
      const MeshVertex& b = mesh->vertices[mesh->indices[t + 1]];
      const MeshVertex& d = mesh->vertices[mesh->indices[t + 2]];
      const Vec3 n = glm::cross(b.position - a.position, d.position - a.position);
      if (glm::length(n) < 1e-7f) continue;  // the degenerate triangles at a sphere's poles
      ASSERT_GT(glm::dot(n, a.normal + b.normal + d.normal), 0) << c.name << " triangle " << t / 3;
    }
  }
  EXPECT_EQ(builtin_mesh("teapot"), nullptr);
}

TEST(Meshes, GltfFilesLoadOnceAndBadOnesAreOneLine) {
  TempDir dir;
  std::ofstream(dir.path() / "tri.gltf") << kTriangle;
  std::ofstream(dir.path() / "broken.gltf") << "{\"asset\": ";
  LogCapture log;
  MeshCache cache(dir.path());
  auto tri = cache.get("tri.gltf");
  ASSERT_NE(tri, nullptr) << log.text();
  EXPECT_EQ(tri->vertices.size(), 3u);
  EXPECT_EQ(tri->indices, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(tri->bounds_max, Vec3(1, 2, 0));
  EXPECT_EQ(cache.get("tri.gltf"), tri) << "read once";
  for (const char* bad : {"broken.gltf", "missing.gltf", "../tri.gltf", "box.obj"}) {
    EXPECT_EQ(cache.get(bad), nullptr) << bad;
    EXPECT_EQ(cache.get(bad), nullptr) << bad;
  }
  EXPECT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 4) << log.text();
  EXPECT_NE(log.text().find("meshes/../tri.gltf: not a mesh name"), std::string::npos) << log.text();
}

// The same triangle with its bytes in a separate file named by `uri`.
std::string triangle_with_buffer(const std::string& uri) {
  return R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 44, "uri": ")" + uri + R"("}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 2, 0]},
                {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}]})";
}

// Mesh names and the files a glTF names by uri are read only inside the
// meshes folder: an absolute path, a climb out or a symlink out is one line.
TEST(Meshes, OnlyFilesInsideTheMeshesFolderAreRead) {
  namespace fs = std::filesystem;
  TempDir root;
  const fs::path meshes = root.path() / "meshes";
  fs::create_directories(meshes / "props");
  auto write_buffer = [](const fs::path& p) {
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 2, 0};
    const uint16_t indices[4] = {0, 1, 2, 0};
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(positions), sizeof positions);
    f.write(reinterpret_cast<const char*>(indices), sizeof indices);
  };
  write_buffer(meshes / "tri.bin");
  write_buffer(root.path() / "outside.bin");
  std::ofstream(meshes / "beside.gltf") << triangle_with_buffer("tri.bin");
  std::ofstream(meshes / "props" / "shared.gltf") << triangle_with_buffer("../tri.bin");  // still in meshes/
  std::ofstream(meshes / "climbs.gltf") << triangle_with_buffer("../outside.bin");
  std::ofstream(meshes / "absolute.gltf") << triangle_with_buffer((root.path() / "outside.bin").string());
  std::ofstream(root.path() / "outside.gltf") << triangle_with_buffer("outside.bin");
  fs::create_symlink(root.path() / "outside.gltf", meshes / "escape.gltf");
  const struct {
    std::string name;
    bool loads;
    std::string says;
  } cases[] = {
      {"beside.gltf", true, ""},
      {"props/shared.gltf", true, ""},
      {"climbs.gltf", false, "meshes/climbs.gltf: "},
      {"absolute.gltf", false, "meshes/absolute.gltf: "},
      {"escape.gltf", false, "meshes/escape.gltf: not a mesh name (\"escape.gltf\" leads outside meshes/)"},
      {"../outside.gltf", false, "meshes/../outside.gltf: not a mesh name"},
      {(root.path() / "outside.gltf").string(), false, "is an absolute path"},
  };
  LogCapture log;
  MeshCache cache(meshes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = cache.get(c.name);
    EXPECT_EQ(mesh != nullptr, c.loads) << log.text();
    if (mesh) {
      EXPECT_EQ(mesh->bounds_max, Vec3(1, 2, 0));
    }
    if (!c.says.empty()) {
      EXPECT_NE(log.text().find(c.says), std::string::npos) << log.text();
    }
  }
  EXPECT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 5) << log.text();
}

// Offsets and counts in a glTF are numbers anyone can write: each row edits
// the good triangle so that a sum wraps, a view leaves its buffer or an
// element sits off its component size. Each is one line and no mesh, never
// a read outside the buffer (the sanitizer pass would stop on one).
TEST(Meshes, GltfOffsetsThatWrapOrMisalignAreRefused) {
  const uint64_t top = UINT64_MAX;
  const struct {
    const char* pointer;  // JSON pointer into the triangle
    nlohmann::json value;
    const char* says;
  } cases[] = {
      {"/accessors/0/byteOffset", top - 11, "POSITION accessor"},
      {"/bufferViews/0/byteOffset", top - 35, "POSITION accessor"},
      {"/bufferViews/1/byteOffset", top - 1, "indices accessor"},
      {"/bufferViews/1/byteOffset", 37, "indices accessor is not aligned to its 2-byte components"},
      {"/bufferViews/0/byteLength", top, "POSITION accessor"},
      {"/accessors/0/count", top / 2, "POSITION accessor"},
      {"/accessors/1/count", top / 2 + 2, "indices accessor"},
      {"/accessors/1/count", 4, "indices accessor runs past its buffer view"},
      {"/bufferViews/0/byteStride", 8, "POSITION accessor has a stride"},
      {"/bufferViews/0/byteStride", 256, "byteStride"},
      {"/accessors/0/type", "VEC2", "POSITION accessor has 2 components per element, not 3"},
      {"/accessors/0/bufferView", 9, "POSITION accessor names no buffer view"},
      {"/accessors/1/componentType", 5126, "indices accessor has a component type"},
      {"/meshes/0/primitives/0/indices", 7, "indices accessor"},
  };
  TempDir dir;
  LogCapture log;
  MeshCache cache(dir.path());
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pointer) + " = " + c.value.dump());
    nlohmann::json doc = nlohmann::json::parse(kTriangle);
    doc[nlohmann::json::json_pointer(c.pointer)] = c.value;
    const std::string name = "bad" + std::to_string(n++) + ".gltf";
    std::ofstream(dir.path() / name) << doc.dump();
    const size_t before = log.text().size();
    EXPECT_EQ(cache.get(name), nullptr);
    const std::string said = log.text().substr(before);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("meshes/" + name + ": ", 0), 0u) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
}

// tinygltf recurses once per level of JSON: a deep "extras" in a .gltf, or in
// the JSON chunk of a .glb, is refused by the game's depth limit before it parses.
TEST(Meshes, GltfNestedTooDeepIsOneLineNotAStackOverflow) {
  const std::string deep = std::string(15000, '[') + std::string(15000, ']');
  std::string text = kTriangle;
  text.insert(text.find("\"asset\": {") + 10, "\"extras\": " + deep + ", ");
  std::string glb = "glTF";
  auto u32 = [&](uint32_t v) { glb.append(reinterpret_cast<const char*>(&v), 4); };
  u32(2);
  u32(static_cast<uint32_t>(20 + text.size()));
  u32(static_cast<uint32_t>(text.size()));
  u32(0x4E4F534A);  // "JSON"
  glb += text;
  TempDir dir;
  std::ofstream(dir.path() / "deep.gltf") << text;
  std::ofstream(dir.path() / "deep.glb", std::ios::binary) << glb;
  LogCapture log;
  MeshCache cache(dir.path());
  EXPECT_EQ(cache.get("deep.gltf"), nullptr);
  EXPECT_EQ(cache.get("deep.glb"), nullptr);
  EXPECT_NE(log.text().find("meshes/deep.gltf: nested deeper than 200 levels at byte"), std::string::npos) << log.text();
  EXPECT_NE(log.text().find("meshes/deep.glb: nested deeper than 200 levels at byte"), std::string::npos) << log.text();
  EXPECT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 2) << log.text();
}

}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

// A skinned triangle: two joints ("Pelvis", "Spine") whose rest positions are y = 1 and
// y = 2, the first vertex on the pelvis, the second shared half and half (weights given
// as 0.3 + 0.3, which the reader makes sum to 1), the third on the spine.
struct SkinnedFile {
  std::string joints_accessor = R"("JOINTS_0": 2, "WEIGHTS_0": 3)";
  int vertex_joint = 1;  // the joint the third vertex names
  int inverse_binds = 2;  // matrices in the file
};

void write_skinned(const std::filesystem::path& dir, const std::string& name, const SkinnedFile& f) {
  std::vector<unsigned char> bytes(232, 0);
  auto put = [&](size_t at, const void* data, size_t n) { std::memcpy(bytes.data() + at, data, n); };
  const float positions[9] = {0, 1, 0, 1, 1.5f, 0, 0, 2.5f, 0};
  const uint16_t indices[3] = {0, 1, 2};
  const uint8_t joints[12] = {0, 0, 0, 0, 0, 1, 0, 0, static_cast<uint8_t>(f.vertex_joint), 0, 0, 0};
  const float weights[12] = {1, 0, 0, 0, 0.3f, 0.3f, 0, 0, 1, 0, 0, 0};
  glm::mat4 binds[2] = {glm::translate(glm::mat4(1), Vec3(0, -1, 0)), glm::translate(glm::mat4(1), Vec3(0, -2, 0))};
  put(0, positions, sizeof positions);
  put(36, indices, sizeof indices);
  put(44, joints, sizeof joints);
  put(56, weights, sizeof weights);
  put(104, binds, sizeof binds);
  std::ofstream(dir / (name + ".bin"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 232);
  std::ofstream(dir / (name + ".gltf")) << R"({"asset": {"version": "2.0"},
  "buffers": [{"byteLength": 232, "uri": ")" + name + R"(.bin"}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6},
                  {"buffer": 0, "byteOffset": 44, "byteLength": 12}, {"buffer": 0, "byteOffset": 56, "byteLength": 48},
                  {"buffer": 0, "byteOffset": 104, "byteLength": 128}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 1, 0], "max": [1, 2.5, 0]},
                {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
                {"bufferView": 2, "componentType": 5121, "count": 3, "type": "VEC4"},
                {"bufferView": 3, "componentType": 5126, "count": 3, "type": "VEC4"},
                {"bufferView": 4, "componentType": 5126, "count": )" + std::to_string(f.inverse_binds) + R"(, "type": "MAT4"}],
  "nodes": [{"name": "Pelvis", "translation": [0, 1, 0], "children": [1]}, {"name": "Spine", "translation": [0, 1, 0]},
            {"name": "Body", "mesh": 0, "skin": 0}],
  "skins": [{"joints": [0, 1], "inverseBindMatrices": 4}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, )" + f.joints_accessor + R"(}, "indices": 1}]}]})";
}

TEST(Meshes, ASkinnedMeshKeepsItsJointsAndWeightsAndABadSkinIsOneLineNamingTheFile) {
  TempDir dir;
  write_skinned(dir.path(), "good", {});
  write_skinned(dir.path(), "no_weights", {.joints_accessor = R"("JOINTS_0": 2)"});
  write_skinned(dir.path(), "joint_past_end", {.vertex_joint = 7});
  write_skinned(dir.path(), "one_bind", {.inverse_binds = 1});
  LogCapture log;
  MeshCache cache(dir.path());
  auto mesh = cache.get("good.gltf");
  ASSERT_NE(mesh, nullptr) << log.text();
  ASSERT_NE(mesh->skin, nullptr);
  const MeshSkin& skin = *mesh->skin;
  EXPECT_EQ(skin.joint_names, (std::vector<std::string>{"Pelvis", "Spine"}));
  ASSERT_EQ(skin.joints.size(), 3u);
  ASSERT_EQ(skin.weights.size(), 3u);
  EXPECT_EQ(skin.joints[1], glm::u8vec4(0, 1, 0, 0));
  EXPECT_LT(glm::length(skin.weights[1] - Vec4(0.5f, 0.5f, 0, 0)), 1e-6f) << "weights are made to sum to 1";
  EXPECT_EQ(skin.joints[2].x, 1);
  EXPECT_LT(glm::length(skin.rest_position(1) - Vec3(0, 2, 0)), 1e-6f) << "the spine turns where its bind matrix puts it";
  EXPECT_EQ(log.text(), "");

  const struct {
    const char* file;
    const char* says;
  } bad[] = {
      {"no_weights.gltf", "meshes/no_weights.gltf: a skinned mesh's primitive has no JOINTS_0 and WEIGHTS_0"},
      {"joint_past_end.gltf", "meshes/joint_past_end.gltf: a vertex names a joint the skin does not have"},
      {"one_bind.gltf", "meshes/one_bind.gltf: a skin needs one inverse bind matrix per joint"},
  };
  for (const auto& c : bad) {
    LogCapture one;
    EXPECT_EQ(cache.get(c.file), nullptr) << c.file;
    EXPECT_EQ(cache.get(c.file), nullptr) << c.file << ", asked again";
    EXPECT_NE(one.text().find(c.says), std::string::npos) << one.text();
    EXPECT_EQ(std::count(one.text().begin(), one.text().end(), '\n'), 1) << one.text();
  }
}

// The people of the game: every body carries the figure's eleven joints where the
// figure has them, and every vertex is weighted.
TEST(Meshes, TheShippedBodiesAreSkinnedToTheFiguresJoints) {
  LogCapture log;
  MeshCache cache(source_content_dir() / "meshes");
  for (const char* name : {"body_slim.glb", "body_heavy.glb", "body_average.glb", "body_long.glb"}) {
    SCOPED_TRACE(name);
    auto mesh = cache.get(name);
    ASSERT_NE(mesh, nullptr) << log.text();
    ASSERT_NE(mesh->skin, nullptr);
    const MeshSkin& skin = *mesh->skin;
    std::map<std::string, Vec3> rest;
    for (size_t j = 0; j < skin.joint_names.size(); ++j) rest[skin.joint_names[j]] = skin.rest_position(j);
    for (const char* joint : {"Pelvis", "Spine", "Head", "ShoulderL", "ElbowL", "ShoulderR", "ElbowR", "HipL", "KneeL", "HipR",
                              "KneeR"})
      EXPECT_EQ(rest.count(joint), 1u) << joint;
    EXPECT_LT(glm::length(rest["Pelvis"] - Vec3(0, 0.95f, 0)), 0.01f);
    EXPECT_LT(rest["ShoulderL"].x, -0.2f) << "the left side is at -x, as the figure's";
    EXPECT_GT(rest["KneeR"].x, 0.05f);
    EXPECT_NEAR(mesh->bounds_max.y, 1.8f, 0.06f) << "as tall as the figure";
    EXPECT_GT(mesh->bounds_max.z, 0.1f) << "the toes point along +z";
    ASSERT_EQ(skin.weights.size(), mesh->vertices.size());
    for (size_t v = 0; v < skin.weights.size(); ++v) {
      const Vec4 w = skin.weights[v];
      ASSERT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-4f) << "vertex " << v;
      for (int c = 0; c < 4; ++c) ASSERT_LT(skin.joints[v][c], skin.joint_names.size());
    }
  }
}

// Round the shoulders the hero's faces are mapped, joint by joint, some to the torso's cell of the
// suit and some to the arm's: where one point of the body is in both cells the two must show the
// same cloth, or the shoulder breaks into patches of two colours. Every suit, at every such point
// above the armpit, within a small difference.
TEST(Meshes, EverySuitShowsOneClothWhereTheArmMeetsTheTorso) {
  LogCapture log;
  MeshCache cache(source_content_dir() / "meshes");
  auto mesh = cache.get("body_slim.glb");
  ASSERT_NE(mesh, nullptr) << log.text();
  // The atlas's cells, in texture coordinates (u across, v down the image as the game samples it).
  auto in_torso = [](Vec2 uv) { return uv.x <= 0.5f && uv.y > 0.5f; };  // its back seam is pinned to the edge
  auto in_arms = [](Vec2 uv) { return uv.x > 0.5f && uv.y > 0.75f; };
  // Each point of the body (its position to a tenth of a millimetre): its coordinates in either cell.
  std::map<std::tuple<int, int, int>, std::pair<std::vector<Vec2>, std::vector<Vec2>>> points;
  for (const MeshVertex& v : mesh->vertices) {
    if (v.position.y < 1.3f) continue;  // the armpit and below are the arm's own
    const auto key = std::make_tuple(static_cast<int>(std::lround(v.position.x * 1e4f)), static_cast<int>(std::lround(v.position.y * 1e4f)),
                                     static_cast<int>(std::lround(v.position.z * 1e4f)));
    if (in_torso(v.uv)) points[key].first.push_back(v.uv);
    if (in_arms(v.uv)) points[key].second.push_back(v.uv);
  }
  int shared = 0;
  for (const auto& [key, cells] : points) shared += !cells.first.empty() && !cells.second.empty();
  ASSERT_GT(shared, 8) << "the body has points on both cells at the shoulders";
  for (const char* suit : {"crimson", "midnight", "jungle", "gold", "frost"}) {
    SCOPED_TRACE(suit);
    const std::string file = (source_content_dir() / "textures" / "skins" / (std::string(suit) + ".png")).string();
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(pixels, nullptr) << file;
    auto texel = [&](Vec2 uv, bool torso) {
      const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(w)), torso ? 0 : w / 2, torso ? w / 2 - 1 : w - 1);
      const int y = std::clamp(static_cast<int>((1.0f - uv.y) * static_cast<float>(h)), 0, h - 1);
      const unsigned char* p = pixels + 3 * (y * w + x);
      return Vec3(p[0], p[1], p[2]) / 255.0f;
    };
    float worst = 0;
    for (const auto& [key, cells] : points)
      for (Vec2 a : cells.first)
        for (Vec2 b : cells.second) {
          const Vec3 d = glm::abs(texel(a, true) - texel(b, false));
          const float m = std::max(d.x, std::max(d.y, d.z));
          worst = std::max(worst, m);
        }
    stbi_image_free(pixels);
    EXPECT_LT(worst, 0.2f) << "the largest difference of a channel across the shoulder's seam";
  }
}

// A body's coarse copy (its shadow, a body far off): a fraction of the triangles, yet every
// vertex of the body has one of the copy's within a cube's diagonal, and each kept vertex is
// one of the body's with its joints and weights; the sub-meshes and bounds stay.
TEST(Meshes, ACoarseBodyKeepsItsShapeAndSkinWithAFractionOfTheTriangles) {
  LogCapture log;
  MeshCache cache(source_content_dir() / "meshes");
  constexpr float kCell = 0.09f;
  // The slim body is the finest (the hero, seen close); the others are already light.
  const struct {
    const char* name;
    double most;  ///< of the body's triangles
  } bodies[] = {{"body_slim.glb", 0.34}, {"body_heavy.glb", 0.55}, {"body_average.glb", 0.55}};
  for (const auto& [name, most] : bodies) {
    SCOPED_TRACE(name);
    auto mesh = cache.get(name);
    ASSERT_NE(mesh, nullptr) << log.text();
    auto coarse = coarse_copy(*mesh, kCell);
    ASSERT_NE(coarse->skin, nullptr);
    ASSERT_EQ(coarse->submeshes.size(), mesh->submeshes.size());
    EXPECT_EQ(coarse->bounds_min, mesh->bounds_min);
    EXPECT_EQ(coarse->bounds_max, mesh->bounds_max);
    EXPECT_LT(static_cast<double>(coarse->indices.size()), most * static_cast<double>(mesh->indices.size()))
        << coarse->indices.size() / 3 << " of " << mesh->indices.size() / 3;
    EXPECT_GT(coarse->indices.size() * 20, mesh->indices.size()) << "not a handful of triangles";
    const MeshSkin& skin = *mesh->skin;
    const MeshSkin& coarse_skin = *coarse->skin;
    ASSERT_EQ(coarse_skin.joints.size(), coarse->vertices.size());
    for (uint32_t i : coarse->indices) ASSERT_LT(i, coarse->vertices.size());
    // Each kept vertex is one of the body's, skin and all.
    for (size_t c = 0; c < coarse->vertices.size(); ++c) {
      bool found = false;
      for (size_t v = 0; v < mesh->vertices.size() && !found; ++v)
        found = mesh->vertices[v].position == coarse->vertices[c].position && skin.joints[v] == coarse_skin.joints[c] &&
                skin.weights[v] == coarse_skin.weights[c];
      ASSERT_TRUE(found) << "coarse vertex " << c << " is none of the body's";
    }
    // No part of the body is lost: every vertex has a kept one near.
    float worst = 0;
    for (const MeshVertex& v : mesh->vertices) {
      float nearest = 1e9f;
      for (const MeshVertex& c : coarse->vertices) nearest = std::min(nearest, glm::distance(v.position, c.position));
      worst = std::max(worst, nearest);
    }
    EXPECT_LT(worst, kCell * std::sqrt(3.0f)) << "a vertex " << worst << " m from the nearest kept one";
  }
}

}  // namespace
}  // namespace sky::test
