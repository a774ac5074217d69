/*
 * Checks how JSON content turns into render state: scene text fills mesh, line and character
 * components, which refer to materials and poses by name, and the world's libraries resolve those
 * names from files in the content folder. The tests build a TestWorld, some over a temporary
 * content folder, and then look at the components, at what find returns and at the world's log.
 * Log lines are counted as well as searched, so a bad file that is looked up twice must still be
 * reported once. The last test compares two routes from a pose to a point in the world, the
 * skinning matrices and the figure's parts, and expects them to agree.
 */
#include "platform/render/character_look.h"
#include "platform/render/material.h"
#include "platform/render/mesh_data.h"
#include "platform/render/mesh_renderer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

#include "support/fixture.h"
#include "texture_folder.h"

namespace sky::test {
namespace {

// A street corner: a building with two material slots, a hidden lamp, and the
// hero's two-point web line.
const char* kCorner = R"({"objects": [
  {"id": "b", "name": "Building", "scale": [10, 30, 10], "components": [{"type": "MeshRenderer",
    "mesh": "mesh:cube", "materials": ["material:building", "material:road"], "castShadows": false}]},
  {"id": "l", "name": "Lamp", "components": [{"type": "MeshRenderer", "enabled": false, "mesh": "mesh:sphere",
    "materials": ["material:web"]}]},
  {"id": "w", "name": "WebLine", "components": [{"type": "LineRenderer", "positions": [[0, 1, 0], [4, 9, 2]],
    "width": 0.08, "material": "material:web", "color": [1, 1, 1, 0.5]}]}
]})";

TEST(RenderComponents, SceneFileFieldsReachTheComponentsAndSurviveACopy) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(kCorner));
  auto* building = tw.component<MeshRenderer>("Building");
  ASSERT_NE(building, nullptr);
  EXPECT_EQ(building->mesh.name, "cube");
  // An assert rather than an expect, since the next check reads slot 1 and a shorter list would be
  // read past its end.
  ASSERT_EQ(building->materials.size(), 2u);
  EXPECT_EQ(building->materials[1].name, "road");
  EXPECT_FALSE(building->castShadows);
  EXPECT_FALSE(tw.component<MeshRenderer>("Lamp")->enabled());

  // The line is copied because its points can be reached both as a list and as a count. If a copy
  // carried the two over separately, the two points could turn into four or none.
  GameObject* copy = tw.world().instantiate(*tw.find("WebLine"), Vec3(0), Quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  auto* line = copy->get_component<LineRenderer>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->positionCount(), 2) << "positions and positionCount are one list; a copy must not double or drop it";
  EXPECT_EQ(line->GetPosition(1), Vec3(4, 9, 2));
  EXPECT_FLOAT_EQ(line->width, 0.08f);
  EXPECT_EQ(line->material.name, "web");
  EXPECT_FLOAT_EQ(line->color.a, 0.5f);
}

// Each case breaks one field in its own way: a material without its prefix, a mesh with the wrong
// prefix, a point of two numbers instead of three, and text where a number belongs.
TEST(RenderComponents, BadRendererValuesAreRefusedNamingTheObjectAndField) {
  struct Case {
    const char* component;
    const char* expect;
  } cases[] = {
      {R"({"type": "MeshRenderer", "materials": ["hero"]})", "materials"},
      {R"({"type": "MeshRenderer", "mesh": "material:hero"})", "mesh"},
      {R"({"type": "LineRenderer", "positions": [[0, 1]]})", "positions"},
      {R"({"type": "LineRenderer", "width": "thin"})", "width"},
  };
  for (const Case& c : cases) {
    // A new world for each case keeps one failed load from affecting the next.
    TestWorld tw;
    std::string error;
    const std::string scene = std::string(R"({"objects": [{"id": "x", "name": "X", "components": [)") + c.component + "]}]}";
    EXPECT_FALSE(tw.world().scenes().load_text_now(scene, "Bad", &error)) << c.component;
    // The quotes are part of the search. A bare x would also be found inside ordinary words such
    // as "expected".
    EXPECT_NE(error.find("\"x\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
  }
}

TEST(RenderComponents, LinePointsOutsideTheListAreIgnored) {
  TestWorld tw;
  auto* line = tw.world().create_object("Web").add_component<LineRenderer>();
  // The list is still empty here, so even index 0 lies outside it.
  line->SetPosition(0, Vec3(1));
  EXPECT_EQ(line->positionCount(), 0) << "setting a point past the end must not grow the line";
  line->set_positionCount(2);
  line->SetPosition(1, Vec3(3, 4, 5));
  // With two points the valid indexes are 0 and 1, so 2 is the first one past the end and -1 the
  // last one before the start. Neither write may change a point or the count.
  line->SetPosition(2, Vec3(9));
  line->SetPosition(-1, Vec3(9));
  EXPECT_EQ(line->GetPosition(0), Vec3(0)) << "new points start at the origin";
  EXPECT_EQ(line->GetPosition(1), Vec3(3, 4, 5));
  // Reading outside the list gives the origin instead of failing, so a caller can't tell it from a
  // real point at the origin without checking the count.
  EXPECT_EQ(line->GetPosition(7), Vec3(0));
  // A negative count is taken as zero and empties the line.
  line->set_positionCount(-3);
  EXPECT_EQ(line->positionCount(), 0);
}

TEST(Materials, BaseMaterialsLoadWithTheirShader) {
  TestWorld tw;
  auto& library = tw.world().system<MaterialLibrary>();
  const std::pair<const char*, MaterialShader> cases[] = {
      {"hero", MaterialShader::Lit},     {"thug", MaterialShader::Lit},     {"building", MaterialShader::Lit},
      {"road", MaterialShader::Lit},     {"sky_day", MaterialShader::Sky},  {"sky_night", MaterialShader::Sky},
  };
  for (auto& [name, shader] : cases) {
    const Material* m = library.find(MaterialRef{{name}});
    ASSERT_NE(m, nullptr) << name << ": " << tw.log().text();
    EXPECT_EQ(m->shader, shader) << name;
    EXPECT_EQ(m->name, name);
  }
  const Material* day = library.find("sky_day");
  const Material* night = library.find("sky_night");
  // The difference is taken on the blue of the top colour, with a margin of 0.3, so small changes
  // to either sky don't break the test.
  EXPECT_GT(day->top.b - night->top.b, 0.3f) << "a night sky must be clearly darker than the day's";
  EXPECT_GT(night->stars, day->stars);
  // An empty reference names no material, and find answers null for it, so callers have to handle
  // null even when the content is complete.
  EXPECT_EQ(library.find(MaterialRef{}), nullptr);
}

TEST(Materials, EveryMaterialNamedByContentExists) {
  // A misspelt material in a scene or template would only show as an untextured object in a window.
  TestWorld tw;
  auto& library = tw.world().system<MaterialLibrary>();
  // The group captures what stands between the prefix and the closing quote, so "material:road"
  // yields road. The files are searched as plain text, which finds a reference in whatever field
  // it appears.
  const std::regex ref("\"material:([^\"]+)\"");
  std::set<std::string> seen;
  for (const char* folder : {"scenes", "templates"}) {
    // The iterator doesn't go down into subfolders, so only files directly in these two folders
    // are searched.
    for (auto& entry : std::filesystem::directory_iterator(source_content_dir() / folder)) {
      std::ifstream in(entry.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // The matches point into text, which therefore has to stay a named variable for as long as
      // the loop runs. The default-built iterator marks the end.
      for (std::sregex_iterator it(text.begin(), text.end(), ref), end; it != end; ++it) {
        const std::string name = (*it)[1];
        // A name is looked up just the first time it is seen, so a missing material is reported
        // once, with the first file found to use it.
        if (seen.insert(name).second) {
          EXPECT_NE(library.find(name), nullptr) << entry.path().filename() << " names material:" << name;
        }
      }
    }
  }
}

TEST(Materials, BadOrMissingFilesAreReportedOnceNamingFileAndField) {
  TempDir content;
  std::filesystem::create_directories(content.path() / "materials");
  const std::pair<const char*, const char*> files[] = {
      {"typo", R"({"shader": "lit", "colour": [1, 0, 0]})"},
      {"shader", R"({"shader": "glossy"})"},
      {"broken", R"({"shader": )"},
      {"colour", R"({"color": [1, 0]})"},
  };
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // on disk before the world below looks for them.
  for (auto& [name, text] : files) std::ofstream(content.path() / "materials" / (std::string(name) + ".json")) << text;
  TestWorld tw(TestWorld::Options{content.path()});
  auto& library = tw.world().system<MaterialLibrary>();
  // The last two names have no file written for them: one is simply absent, the other tries to
  // climb out of the materials folder and is refused for its name.
  const std::pair<const char*, const char*> expect[] = {
      {"typo", "materials/typo.json: field \"colour\": unknown field \"colour\" of Material"},
      {"shader", "materials/shader.json: field \"shader\": "},
      {"broken", "materials/broken.json: bad JSON at byte"},
      {"colour", "materials/colour.json: field \"color\": "},
      {"absent", "materials/absent.json: no such material"},
      {"../scenes/Arena", "materials/../scenes/Arena.json: not a material name"},
  };
  for (auto& [name, message] : expect) {
    EXPECT_EQ(library.find(name), nullptr) << name;
    // The second lookup must give the same null without logging again. Were the failure not
    // remembered, the six names would leave twelve lines and the count below would fail.
    EXPECT_EQ(library.find(name), nullptr) << name;
    EXPECT_NE(tw.log().text().find(message), std::string::npos) << "want: " << message << "\ngot:\n" << tw.log().text();
  }
  EXPECT_EQ(std::count(tw.log().text().begin(), tw.log().text().end(), '\n'), 6) << "one line per bad file:\n"
                                                                                  << tw.log().text();
}

TEST(Materials, AMainTextureSetAtRunTimeIsSeenByEveryRendererSharingTheMaterial) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": [
    {"id": "a", "name": "Hero", "components": [{"type": "MeshRenderer", "materials": ["material:hero"]}]},
    {"id": "b", "name": "Mirror", "components": [{"type": "MeshRenderer", "materials": ["material:hero"]}]}]})"));
  auto& library = tw.world().system<MaterialLibrary>();
  Material* before = find_material(tw.world(), tw.component<MeshRenderer>("Hero")->material());
  ASSERT_NE(before, nullptr);
  // The number is copied out now, because the pointer leads to the live material, whose version
  // moves on when the texture is changed.
  const uint64_t version = before->version;
  EXPECT_TRUE(library.set_main_texture(MaterialRef{{"hero"}}, TextureRef{{"skins/blue.png"}}));
  // The change was made through the library by name, and this looks the material up through the
  // other object's renderer, so it shows that both share one material.
  Material* other = find_material(tw.world(), tw.component<MeshRenderer>("Mirror")->material());
  EXPECT_EQ(other->texture.name, "skins/blue.png");
  EXPECT_GT(other->version, version) << "a change must be visible to renderers that cache uploads";
  EXPECT_FALSE(library.set_main_texture(MaterialRef{{"nothing"}}, TextureRef{{"skins/blue.png"}}));

  // A second world starts from the files again: skins do not leak between runs or tests.
  TestWorld fresh;
  EXPECT_EQ(fresh.world().system<MaterialLibrary>().main_texture(MaterialRef{{"hero"}}).name, "skins/crimson.png")
      << "the file's own skin";
}

TEST(Materials, ATextureOutsideTheTexturesFolderIsRefusedNamingTheMaterial) {
  TextureFolder folder;
  const std::string abs = folder.outside.string();
  const struct {
    const char* material;
    std::string texture;
    // Whether the texture stays on the material. The material itself loads in either case.
    bool kept;
  } cases[] = {
      {"plain", "skins/red.png", true},
      {"alias", "alias.png", true},            // a symlink that stays inside
      {"climbs", "../../outside.png", false},
      {"absolute", abs, false},
      {"escapes", "escape.png", false},         // a symlink that leads out
  };
  for (auto& c : cases)
    std::ofstream(folder.content / "materials" / (std::string(c.material) + ".json"))
        << R"({"color": [0.5, 0.5, 0.5], "texture": "texture:)" + c.texture + R"("})";
  TestWorld tw(TestWorld::Options{folder.content});
  auto& library = tw.world().system<MaterialLibrary>();
  // Counted along the way so that the final check can ask for exactly one log line per refused
  // texture, which also means none for the two that are kept.
  int refused = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.material);
    Material* m = library.find(c.material);
    ASSERT_NE(m, nullptr) << "the material itself is fine: " << tw.log().text();
    EXPECT_EQ(m->color, (Color{0.5f, 0.5f, 0.5f, 1})) << "the rest of it is read";
    EXPECT_EQ(m->texture.name, c.kept ? c.texture : "") << "a refused texture leaves the plain colour";
    if (!c.kept) {
      ++refused;
      EXPECT_NE(tw.log().text().find("materials/" + std::string(c.material) + ".json: field \"texture\": \"" + c.texture + "\""),
                std::string::npos)
          << tw.log().text();
    }
  }
  EXPECT_EQ(std::count(tw.log().text().begin(), tw.log().text().end(), '\n'), refused) << tw.log().text();

  // The skin shop's run-time change goes through the same check.
  tw.log().clear();
  // The pointer is held across the calls below, so the checks read the library's own material and
  // not a copy.
  Material* shown = library.find("plain");
  for (const std::string& bad : {std::string("../../outside.png"), abs, std::string("escape.png")}) {
    SCOPED_TRACE(bad);
    const uint64_t version = shown->version;
    EXPECT_FALSE(library.set_main_texture(MaterialRef{{"plain"}}, TextureRef{{bad}}));
    EXPECT_EQ(shown->texture.name, "skins/red.png") << "unchanged";
    EXPECT_EQ(shown->version, version) << "renderers see no change";
  }
  // The log was cleared first, so these three lines come from the three refused changes alone.
  EXPECT_EQ(std::count(tw.log().text().begin(), tw.log().text().end(), '\n'), 3) << tw.log().text();
  EXPECT_NE(tw.log().text().find("material \"plain\": main texture \"escape.png\" leads outside textures/"), std::string::npos)
      << tw.log().text();
  EXPECT_TRUE(library.set_main_texture(MaterialRef{{"plain"}}, TextureRef{{"alias.png"}}));
  EXPECT_EQ(shown->texture.name, "alias.png");
}

TEST(Poses, PoseFilesAreReadOnlyFromInsideThePosesFolder) {
  namespace fs = std::filesystem;
  TempDir root;
  const fs::path poses = root.path() / "content" / "poses";
  fs::create_directories(poses);
  const fs::path real = source_content_dir() / "poses" / "character.json";
  fs::copy_file(real, poses / "figure.json");
  // This is a sound pose file with the same content as the accepted one, so a refusal can only
  // come from where it lies.
  fs::copy_file(real, root.path() / "outside.json");
  fs::create_symlink(poses / "figure.json", poses / "alias.json");
  fs::create_symlink(root.path() / "outside.json", poses / "escape.json");
  ::mkfifo((poses / "pipe.json").c_str(), 0600);
  // 1e400 is beyond the largest double, about 1.8e308, so the number can't be held and the file
  // must count as bad JSON.
  std::ofstream(poses / "huge.json") << R"({"clips": 1e400})";
  // For names that load, says is empty and the log isn't searched. The pipe has to be turned down
  // by its file type before it is opened for reading, because opening a pipe that has no writer
  // would block and hang the test.
  const struct {
    std::string name;
    bool loads;
    std::string says;
  } cases[] = {
      {"figure", true, ""},
      {"alias", true, ""},
      {"escape", false, "poses/escape.json: not a pose file name (\"escape.json\" leads outside poses/)"},
      {"../outside", false, "poses/../outside.json: not a pose file name"},
      {(root.path() / "outside").string(), false, "is an absolute path"},
      {"pipe", false, "poses/pipe.json: not a regular file"},
      {"huge", false, "poses/huge.json: bad JSON"},
      {"absent", false, "poses/absent.json: no such pose file"},
  };
  TestWorld tw(TestWorld::Options{root.path() / "content"});
  auto& library = tw.world().system<PoseLibrary>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(library.find(c.name) != nullptr, c.loads) << tw.log().text();
    EXPECT_EQ(library.find(c.name) != nullptr, c.loads) << "the same, once read";
    if (!c.says.empty()) {
      EXPECT_NE(tw.log().text().find(c.says), std::string::npos) << tw.log().text();
    }
  }
  // Six of the eight names fail. Each is looked up twice but may leave one line only.
  EXPECT_EQ(std::count(tw.log().text().begin(), tw.log().text().end(), '\n'), 6) << tw.log().text();
}

// A skinned body bends with the figure's joints: a vertex carried by one joint alone goes
// exactly where the figure's part on that joint goes, in every pose, wherever the
// character stands and however it is turned.
TEST(Poses, APoseCarriesASkinnedVertexWhereTheFiguresJointTakesIt) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": [{"id": "h", "name": "Hero", "position": [2, 0.5, 3], "rotation": [0, 90, 0],
    "components": [{"type": "CharacterLook", "body": "mesh:body_slim.glb", "suit": "material:hero"}]}]})"));
  const CharacterLook& look = *tw.component<CharacterLook>("Hero");
  MeshCache meshes(source_content_dir() / "meshes");
  auto body = meshes.get("body_slim.glb");
  ASSERT_NE(body, nullptr);
  ASSERT_NE(body->skin, nullptr);
  const MeshSkin& skin = *body->skin;
  // The vertex furthest from its joint among those carried by it alone (a fingertip, a heel).
  auto lone_vertex = [&](const std::string& joint) {
    const auto k = static_cast<size_t>(std::find(skin.joint_names.begin(), skin.joint_names.end(), joint) - skin.joint_names.begin());
    size_t best = 0;
    float reach = -1;
    // Just the first of a vertex's joint slots is examined: with more than 0.999 of the weight
    // there, other joints have practically no pull on it. The furthest such vertex is chosen
    // because a wrong angle moves it the most.
    for (size_t v = 0; v < skin.weights.size(); ++v)
      if (skin.joints[v].x == k && skin.weights[v].x > 0.999f) {
        const float d = glm::length(body->vertices[v].position - skin.rest_position(k));
        if (d > reach) reach = d, best = v;
      }
    EXPECT_GT(reach, 0.2f) << joint << " carries some vertex alone";
    return std::pair{k, best};
  };
  // Setting all the flags marks every joint as given by the pose. The two poses copied from it
  // inherit the flags, so only the rotations that differ need writing.
  Pose rest;
  rest.has.set();
  Pose reach = rest, kick = rest;
  // Shoulder and elbow turn together, so the forearm comes out right only if the parent's rotation
  // is passed down the chain. The kick does the same over pelvis, hip and knee.
  reach.rotation[static_cast<size_t>(Joint::ShoulderL)] = quat_from_euler_degrees(Vec3(-80, 10, -20));
  reach.rotation[static_cast<size_t>(Joint::ElbowL)] = quat_from_euler_degrees(Vec3(-60, 0, 0));
  kick.rotation[static_cast<size_t>(Joint::Pelvis)] = quat_from_euler_degrees(Vec3(10, 30, 0));
  kick.rotation[static_cast<size_t>(Joint::HipL)] = quat_from_euler_degrees(Vec3(-70, 0, 5));
  kick.rotation[static_cast<size_t>(Joint::KneeL)] = quat_from_euler_degrees(Vec3(50, 0, 0));
  // Lowers the body as well, so the test covers a shift of the figure and not rotations alone.
  kick.drop = 0.3f;
  const struct {
    const char* what;
    const Pose& pose;
    const char* joint;
    size_t part;  // the figure's part on that joint: 4 the left forearm, 7 the left shin
  } cases[] = {
      {"a fingertip, standing", rest, "ElbowL", 4},
      {"a fingertip, reaching forward", reach, "ElbowL", 4},
      {"a heel, kicking from a crouch", kick, "KneeL", 7},
  };
  const std::vector<FigurePart> rest_parts = look.parts(rest);
  ASSERT_EQ(rest_parts.size(), 15u);
  // Two separate lists, because the rest matrices are needed again in every case and after the
  // loop, while the other is refilled for each pose.
  std::vector<glm::mat4> rest_joints, joints;
  look.skin_matrices(rest, skin, rest_joints);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [k, v] = lone_vertex(c.joint);
    const Vec3 at_rest = Vec3(rest_joints[k] * Vec4(body->vertices[v].position, 1));
    // Undoing the part's rest placement and then applying its posed one leaves the pure movement
    // from rest to pose, in world space. The part's own size and offset cancel out, so the vertex
    // need not lie on the part. For the standing case this is the identity.
    const glm::mat4 moved = look.parts(c.pose)[c.part].model * glm::inverse(rest_parts[c.part].model);
    const Vec3 expected = Vec3(moved * Vec4(at_rest, 1));
    look.skin_matrices(c.pose, skin, joints);
    // Starts from the mesh's own vertex and not from at_rest, so the skinning matrix has to do the
    // whole way into the world by itself.
    const Vec3 skinned = Vec3(joints[k] * Vec4(body->vertices[v].position, 1));
    EXPECT_LT(glm::length(skinned - expected), 1e-3f)
        << "skinned " << skinned.x << " " << skinned.y << " " << skinned.z << ", the figure's part takes it to " << expected.x
        << " " << expected.y << " " << expected.z;
  }
  // The loop measures movement from rest, so a rest placement that was wrong in the skinning
  // matrices could pass there unnoticed. These last checks pin the resting hand to known world
  // coordinates.
  const Vec3 standing_tip = Vec3(rest_joints[lone_vertex("ElbowL").first] * Vec4(body->vertices[lone_vertex("ElbowL").second].position, 1));
  // 0.5 is the height at which the scene places the character, and 0.83 is the hand's height above
  // its feet.
  EXPECT_NEAR(standing_tip.y, 0.5f + 0.83f, 0.08f) << "at rest the hand hangs at the hip, above the character's feet";
  // The character stands at z = 3, and the quarter turn swings its left side from -x to +z, which
  // puts the hand 0.26 further along z.
  EXPECT_NEAR(standing_tip.z, 3.0f + 0.26f, 0.06f) << "turned 90 degrees, the left hand (-x) is on the +z side";
}

}  // namespace
}  // namespace sky::test
