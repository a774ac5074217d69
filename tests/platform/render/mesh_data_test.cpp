#include "platform/render/mesh_data.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>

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
