#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <recastnavigation/DetourNavMesh.h>

#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_system.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

namespace fs = std::filesystem;

// A 20 x 20 floor and a wall across it at z = `wall_z`, from x = -10 to x = 4,
// and a walker at (0, 0, -5).
std::string walled_floor(float wall_z, const std::string& navigation = R"({"agentRadius": 0.4})") {
  return R"({"navigation": )" + navigation + R"(, "objects": [
    {"id": "floor", "name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"id": "wall", "name": "Wall", "position": [-3, 1, )" + std::to_string(wall_z) + R"(],
     "components": [{"type": "BoxCollider", "size": [14, 2, 0.5]}]},
    {"id": "walker", "name": "Walker", "position": [0, 0, -5], "components": [{"type": "NavMeshAgent", "speed": 4}]}]})";
}

// The tile a plain build of `scene` gives, with no bake anywhere.
std::vector<uint8_t> built_tile(const std::string& scene) {
  TestWorld fresh;
  fresh.load_scene_text(scene, "Street");
  return NavSystem::of(fresh.world()).nav().tile_data();
}

std::vector<char> read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_all(const fs::path& file, const std::vector<char>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The arrays of a packed Detour tile, found from its header as Detour finds them.
struct TileParts {
  explicit TileParts(std::vector<uint8_t>& tile) {
    auto part = [](size_t bytes) { return (bytes + 3) & ~size_t(3); };
    unsigned char* p = tile.data();
    header = reinterpret_cast<dtMeshHeader*>(p);
    p += part(sizeof(dtMeshHeader));
    verts = reinterpret_cast<float*>(p);
    p += part(sizeof(float) * 3 * size_t(header->vertCount));
    polys = reinterpret_cast<dtPoly*>(p);
    p += part(sizeof(dtPoly) * size_t(header->polyCount));
    p += part(sizeof(dtLink) * size_t(header->maxLinkCount));
    details = reinterpret_cast<dtPolyDetail*>(p);
    p += part(sizeof(dtPolyDetail) * size_t(header->detailMeshCount));
    p += part(sizeof(float) * 3 * size_t(header->detailVertCount));
    tris = p;
    p += part(4 * size_t(header->detailTriCount));
    nodes = reinterpret_cast<dtBVNode*>(p);
  }
  dtMeshHeader* header;
  float* verts;
  dtPoly* polys;
  dtPolyDetail* details;
  unsigned char* tris;
  dtBVNode* nodes;
};

// Public, so the table's spoiling steps can reach the bake.
class NavBake : public ::testing::Test {
public:
  void SetUp() override { nav().set_bake_dir(bake_dir()); }
  NavSystem& nav() { return NavSystem::of(tw.world()); }
  fs::path bake_dir() const { return tw.temp_dir() / "navmesh"; }
  fs::path bake_file() const { return bake_dir() / "Street.navmesh"; }
  void load(const std::string& scene) {
    tw.log().clear();
    tw.load_scene_text(scene, "Street");
  }
  // The lines the navigation wrote since the last load.
  int nav_lines() {
    int n = 0;
    for (size_t at = tw.log().text().find("navigation:"); at != std::string::npos;
         at = tw.log().text().find("navigation:", at + 1))
      ++n;
    return n;
  }
  TestWorld tw;
};

TEST_F(NavBake, FirstLoadBakesAndTheNextLoadsTheSameMeshFromTheBake) {
  const std::string scene = walled_floor(0);
  load(scene);
  EXPECT_FALSE(nav().loaded_from_bake());
  EXPECT_TRUE(fs::exists(bake_file()));
  EXPECT_EQ(nav_lines(), 0) << tw.log().text();

  load(scene);
  ASSERT_TRUE(nav().loaded_from_bake());
  EXPECT_EQ(nav_lines(), 0) << tw.log().text();
  EXPECT_EQ(nav().nav().tile_data(), built_tile(scene));
  // Agents walk on it as on a built one: round the wall's end to the far side.
  auto* agent = tw.component<NavMeshAgent>("Walker");
  ASSERT_TRUE(agent->SetDestination(Vec3(0, 0, 5)));
  tw.step(60 * 10, 1.0f / 60);
  const Vec3 at = tw.find("Walker")->transform().position();
  EXPECT_LT(glm::length(Vec2(at.x, at.z - 5)), 0.3f);
}

// A bake that does not match the scene, or does not read back whole, is never
// used: one line says why, the mesh is built from the scene, and the new bake
// serves the load after.
TEST_F(NavBake, StaleOrDamagedBakeIsBuiltAgainWithOneLine) {
  const std::string first = walled_floor(0);
  struct Case {
    const char* name;
    std::string scene;                         // what is loaded over the bake of `first`
    std::function<void(NavBake&)> spoil;       // done to the bake file before that load
    const char* line;
  };
  const std::string damaged = "navigation: the baked navmesh of \"Street\" is damaged; building it again";
  const std::string stale = "navigation: the baked navmesh of \"Street\" is out of date; building it again";
  // A bake with numbers Detour would follow out of the tile, written with the
  // right key and a checksum that matches: whole, but not sane.
  auto forged = [](std::function<void(TileParts&)> edit) {
    return [edit](NavBake& t) {
      std::vector<uint8_t> tile = t.nav().nav().tile_data();
      TileParts parts(tile);
      edit(parts);
      ASSERT_TRUE(write_nav_bake(t.bake_file(), nav_bake_key(t.nav().collect_geometry(), t.nav().scene_settings()), tile));
    };
  };
  auto damaged_because = [](const std::string& why) {
    return "navigation: the baked navmesh of \"Street\" is damaged (" + why + "); building it again";
  };
  const std::string fifo = "navigation: the baked navmesh of \"Street\" is not a regular file; building it again";
  const std::string short_tile = damaged_because("its size does not match its counts");
  const std::string vertex_ffff = damaged_because("polygon 0 names vertex 65535 of " + [&] {
    std::vector<uint8_t> tile = built_tile(first);
    return std::to_string(TileParts(tile).header->vertCount);
  }());
  const std::string neighbour = damaged_because("polygon 0 has a neighbour that is not a polygon");
  const std::string detail = damaged_because("polygon 0 has a detail triangle naming a vertex it does not have");
  const std::string detail_range = damaged_because("polygon 0 has detail triangles outside the tile");
  const std::string tree = damaged_because("its search tree leaves the tile");
  const std::string no_detail = damaged_because("polygon 0 has no detail triangles");
  const std::string no_boundary = damaged_because("polygon 0 has no detail edge on its boundary");
  const std::string far_neighbour = damaged_because("polygon 0 has a neighbour that does not share its edge");
  const std::string nan_vertex = damaged_because("a vertex is not finite or lies too far out");
  const std::string bounds = damaged_because("its bounds are not a box");
  const Case cases[] = {
      {"wall moved", walled_floor(3), [](NavBake&) {}, stale.c_str()},
      {"agent radius changed", walled_floor(0, R"({"agentRadius": 0.6})"), [](NavBake&) {}, stale.c_str()},
      {"cut short", first,
       [](NavBake& t) {
         auto bytes = read_all(t.bake_file());
         bytes.resize(bytes.size() / 2);
         write_all(t.bake_file(), bytes);
       },
       damaged.c_str()},
      {"one byte of the tile flipped", first,
       [](NavBake& t) {
         auto bytes = read_all(t.bake_file());
         bytes[bytes.size() - 100] ^= 0x10;
         write_all(t.bake_file(), bytes);
       },
       damaged.c_str()},
      {"not a bake at all", first, [](NavBake& t) { write_all(t.bake_file(), {'h', 'e', 'l', 'l', 'o'}); },
       damaged.c_str()},
      // Sound file, right key and checksum, but a tile shorter than its header
      // says: Detour would read past its end.
      {"tile shorter than its header", first,
       [](NavBake& t) {
         std::vector<uint8_t> tile = t.nav().nav().tile_data();
         tile.resize(tile.size() - 4);
         ASSERT_TRUE(write_nav_bake(t.bake_file(), nav_bake_key(t.nav().collect_geometry(), t.nav().scene_settings()),
                                    tile));
       },
       short_tile.c_str()},
      {"every polygon vertex index 0xFFFF", first,
       forged([](TileParts& p) {
         for (int i = 0; i < p.header->polyCount; ++i)
           for (unsigned short& v : p.polys[i].verts) v = 0xFFFF;
       }),
       vertex_ffff.c_str()},
      {"a neighbour past the polygons", first, forged([](TileParts& p) { p.polys[0].neis[0] = 0x7FFF; }), neighbour.c_str()},
      {"a detail triangle naming a vertex past its polygon", first,
       forged([](TileParts& p) { p.tris[4 * p.details[0].triBase] = 250; }), detail.c_str()},
      {"detail triangles past the tile", first, forged([](TileParts& p) { p.details[0].triBase = 0xFFFFFFF0u; }),
       detail_range.c_str()},
      // Found by fuzzing: an agent's height on a polygon without detail triangles read through a null pointer.
      {"a polygon without detail triangles", first, forged([](TileParts& p) { p.details[0].triCount = 0; }),
       no_detail.c_str()},
      // Found by fuzzing: a point beside a polygon whose detail triangles mark no boundary edge was read through a null pointer.
      {"a polygon whose detail edges mark no boundary", first,
       forged([](TileParts& p) {
         for (unsigned t = 0; t < p.details[0].triCount; ++t) p.tris[4 * (p.details[0].triBase + t) + 3] = 0;
       }),
       no_boundary.c_str()},
      // Found by fuzzing: a neighbour that is not across the edge sent a ray cast back and forth for ever.
      {"a neighbour that does not share the edge", first,
       forged([](TileParts& p) {
         for (int v = 0; v < p.polys[0].vertCount; ++v)
           if (p.polys[0].neis[v] != 0 && !(p.polys[0].neis[v] & 0x8000)) {
             p.polys[0].neis[v] = 1;  // itself
             return;
           }
         FAIL() << "polygon 0 has no neighbour inside the tile";
       }),
       far_neighbour.c_str()},
      {"a tree leaf past the polygons", first, forged([](TileParts& p) {
         for (int i = 0; i < p.header->bvNodeCount; ++i)
           if (p.nodes[i].i >= 0) p.nodes[i].i = 1 << 20;
       }),
       tree.c_str()},
      {"a tree escape past the end", first, forged([](TileParts& p) { p.nodes[0].i = -(1 << 20); }), tree.c_str()},
      {"a vertex that is not a number", first, forged([](TileParts& p) { p.verts[1] = std::nanf(""); }), nan_vertex.c_str()},
      // Found by fuzzing: finite vertices at 1e23 m made the crowd's wall distances NaN, which Detour's
      // sorted segment list placed one past its end.
      {"a vertex far past any level", first, forged([](TileParts& p) { p.verts[0] = 4.5e23f; }), nan_vertex.c_str()},
      {"bounds inside out", first, forged([](TileParts& p) { p.header->bmin[0] = p.header->bmax[0] + 1; }), bounds.c_str()},
      // A FIFO would block the load: it is never opened, and the new bake replaces it.
      {"a FIFO in place of the bake", first,
       [](NavBake& t) {
         fs::remove(t.bake_file());
         ASSERT_EQ(mkfifo(t.bake_file().c_str(), 0600), 0);
       },
       fifo.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(bake_dir());
    load(first);
    load(first);
    ASSERT_TRUE(nav().loaded_from_bake());
    c.spoil(*this);

    load(c.scene);
    EXPECT_FALSE(nav().loaded_from_bake());
    EXPECT_EQ(tw.log().count(c.line), 1) << tw.log().text();
    EXPECT_EQ(nav_lines(), 1) << tw.log().text();
    EXPECT_EQ(nav().nav().tile_data(), built_tile(c.scene));

    load(c.scene);
    EXPECT_TRUE(nav().loaded_from_bake());
    EXPECT_EQ(nav_lines(), 0) << tw.log().text();
  }
}

TEST_F(NavBake, UnwritableBakeFolderStillGivesAMesh) {
  write_all(tw.temp_dir() / "taken", {'x'});
  nav().set_bake_dir(tw.temp_dir() / "taken");  // a file where the folder should be
  load(walled_floor(0));
  EXPECT_TRUE(nav().nav().has_mesh());
  EXPECT_TRUE(tw.log().contains("navigation: could not write the baked navmesh of \"Street\"; it is built at every load"))
      << tw.log().text();
}

TEST(NavBakeFileName, SceneNamesStayInsideTheFolder) {
  const std::pair<const char*, const char*> names[] = {
      {"GamePlay 2", "GamePlay_2.navmesh"}, {"../../etc/passwd", "______etc_passwd.navmesh"},
      {"", "scene.navmesh"},                {"Main-Menu_1", "Main-Menu_1.navmesh"}};
  for (auto [scene, file] : names) EXPECT_EQ(nav_bake_file_name(scene), file) << scene;
}

}  // namespace
}  // namespace sky::test
