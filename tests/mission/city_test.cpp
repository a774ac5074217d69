// The city of "GamePlay 2" as a player walks it: its doors lead into the
// scenes they name, and its street furniture is only to look at.
#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <set>

#include "gameplay_scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_data.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/ui_system.h"
#include "source_paths.h"

namespace sky::test {
namespace {

TEST(CityDoors, WalkingThroughADoorLoadsItsScene) {
  struct Case {
    const char* door;
    const char* scene;
  } const cases[] = {
      {"City/ShowroomDoor", "Showroom"}, {"City/GarageDoor", "Garage"}, {"City/YardGate", "Arena"},
      {"City/EngineRoomDoor", "Demo"},   {"City/AdBoothDoor", "AdsDemo"},   {"City/CinemaDoor", "Splash"},
      {"City/RooftopsStairs", "Rooftops"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.door);
    TestWorld tw;
    start_level(tw, 0);
    GameObject* door = tw.find(c.door);
    ASSERT_NE(door, nullptr);
    tw.step(5, kFrame);
    EXPECT_EQ(tw.world().scenes().active_name(), "GamePlay 2") << "nobody at the door yet";
    auto* body = tw.component<Rigidbody>("GameController/Player");
    ASSERT_NE(body, nullptr);
    body->MovePosition(door->transform().position() - Vec3(0, 1, 0));
    tw.step(5, kFrame);
    EXPECT_EQ(tw.world().scenes().active_name(), c.scene);
  }
}

// The scenes behind the city's corner doors are no dead ends: a player who
// walked in finds "Back to the city" on screen, and the back key does the same.
TEST(CityDoors, TheCornerScenesLeadBackToTheCity) {
  struct Case {
    const char* scene;
    bool back_key;  // press the phone's back key instead of the button
  } const cases[] = {{"Arena", false}, {"Demo", false}, {"AdsDemo", true}, {"Rooftops", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    TestWorld tw;
    tw.world().system<UiSystem>();  // the screens answer keys, as in a window
    ASSERT_TRUE(tw.load_scene(c.scene));
    tw.step(5, kFrame);
    auto* back = tw.component<Button>("BackToCity/Back");
    ASSERT_TRUE(back && back->is_active_and_enabled()) << "a way out on screen";
    EXPECT_EQ(text_of(tw, "BackToCity/Back/Label"), "Back to the city");
    if (c.back_key) {
      tw.press("Cancel");
    } else {
      ASSERT_TRUE(back->click());
    }
    tw.step(5, kFrame);
    EXPECT_EQ(tw.world().scenes().active_name(), "GamePlay 2");
  }
}

}  // namespace
}  // namespace sky::test


namespace sky::test {
namespace {

// What draws only: the city's street furniture and the street lights' poles.
std::vector<MeshRenderer*> furniture(TestWorld& tw) {
  std::vector<MeshRenderer*> out;
  for (const char* group : {"City/StreetFurniture", "City/StreetLights", "City/StreetLightGlow"}) {
    GameObject* root = tw.find(group);
    if (!root) continue;
    std::vector<Transform*> open{&root->transform()};
    while (!open.empty()) {
      Transform* t = open.back();
      open.pop_back();
      for (Transform* c : t->children())
        if (c) open.push_back(c);
      for (MeshRenderer* r : t->game_object().get_components<MeshRenderer>()) out.push_back(r);
    }
  }
  return out;
}

struct Rect {
  float x0, z0, x1, z1;
  bool holds(float x, float z) const { return x > x0 && x < x1 && z > z0 && z < z1; }
};

/// The footprint (x/z) of an object drawn as a unit mesh scaled by its transform (turned roads included).
Rect footprint(const Transform& t) {
  const Vec3 p = t.position(), s = t.lossy_scale() * 0.5f;
  const glm::mat3 r = glm::mat3_cast(t.rotation());
  const float hx = std::abs(r[0][0]) * s.x + std::abs(r[2][0]) * s.z;
  const float hz = std::abs(r[0][2]) * s.x + std::abs(r[2][2]) * s.z;
  return {p.x - hx, p.z - hz, p.x + hx, p.z + hz};
}

size_t load_triangles(const std::string& mesh) {
  std::string error;
  auto data = load_gltf_mesh(std::filesystem::path(SKY_SOURCE_CONTENT_DIR) / "meshes" / mesh, &error);
  return data ? data->indices.size() / 3 : 0;
}

/// A far model takes over exactly where its near one (its parent's renderer) stops: no gap where
/// the prop vanishes, no stretch drawn twice; it stands where the near one does and is coarser.
void expect_far_takes_over(const MeshRenderer& far) {
  const Transform* near_object = far.transform().parent();
  auto* near = near_object ? near_object->game_object().get_component<MeshRenderer>() : nullptr;
  ASSERT_NE(near, nullptr) << far.mesh.name << " has no near model";
  SCOPED_TRACE(near->mesh.name);
  EXPECT_GT(far.drawFrom, 0);
  EXPECT_EQ(far.drawFrom, near->drawDistance);
  if (far.drawDistance > 0) {
    EXPECT_GT(far.drawDistance, far.drawFrom);
  }
  EXPECT_LT(glm::distance(far.transform().position(), near_object->position()), 1e-4f);
  // In the near one's paints (the far street light leaves out the lens).
  for (size_t i = 0; i < far.materials.size(); ++i) {
    ASSERT_LT(i, near->materials.size());
    EXPECT_EQ(far.materials[i].name, near->materials[i].name) << "slot " << i;
  }
  EXPECT_LT(load_triangles(far.mesh.name), load_triangles(near->mesh.name)) << far.mesh.name << " is no coarser";
}

TEST(CityFurniture, StreetFurnitureStandsOnThePavementAndIsLookOnly) {
  TestWorld tw;
  tw.load_scene("GamePlay 2");
  tw.step(1, kFrame);
  std::vector<Rect> roads, buildings;
  for (Transform* t : tw.find("City")->transform().children()) {
    if (t && t->game_object().name().rfind("Road", 0) == 0) roads.push_back(footprint(*t));
  }
  for (Transform* t : tw.find("City/Buildings")->transform().children())
    if (t && t->game_object().get_component<Collider>()) buildings.push_back(footprint(*t));
  ASSERT_EQ(roads.size(), 10u) << "five streets each way";
  ASSERT_GT(buildings.size(), 40u);

  const std::vector<MeshRenderer*> props = furniture(tw);
  std::set<std::string> kinds;
  for (MeshRenderer* r : props) {
    const Transform& t = r->transform();
    const std::string name = t.game_object().name();
    kinds.insert(r->mesh.name);
    const Vec3 p = t.position();
    // A lamp's glowing lens hangs over the road from its arm; its pole stands on the pavement.
    if (name != "Lens") {
      for (const Rect& road : roads) EXPECT_FALSE(road.holds(p.x, p.z)) << name << " stands on a road at " << p.x << ", " << p.z;
    }
    for (const Rect& b : buildings) EXPECT_FALSE(b.holds(p.x, p.z)) << name << " stands inside a building at " << p.x << ", " << p.z;
    // Look only: nothing here may change where characters walk or what the rope catches (a street
    // light's pole keeps the collider on its parent that it always had).
    EXPECT_EQ(t.game_object().get_component<Collider>(), nullptr) << name << " has a collider";
    if (name == "Far") expect_far_takes_over(*r);
  }
  EXPECT_GE(kinds.size(), 8u) << "street lights, their glow, benches, bins, three trees and railings";
  EXPECT_GT(props.size(), 200u);
}

TEST(CityFurniture, EveryPropModelLoadsWithAMaterialPerPartAndStaysLowPoly) {
  TestWorld tw;
  tw.load_scene("GamePlay 2");
  tw.step(1, kFrame);
  std::vector<MeshRenderer*> drawn = furniture(tw);
  int far_cars = 0;
  for (Transform* car : tw.find("City/ParkedCars")->transform().children()) {
    GameObject* body = car ? tw.find("City/ParkedCars/" + car->game_object().name() + "/Body") : nullptr;
    ASSERT_NE(body, nullptr);
    drawn.push_back(body->get_component<MeshRenderer>());
    if (GameObject* far = tw.find("City/ParkedCars/" + car->game_object().name() + "/Body/Far")) {
      drawn.push_back(far->get_component<MeshRenderer>());
      expect_far_takes_over(*far->get_component<MeshRenderer>());
      ++far_cars;
    }
  }
  EXPECT_GT(far_cars, 20) << "the parked cars have far models";
  std::set<std::string> checked;
  int car_models = 0;
  for (MeshRenderer* r : drawn) {
    if (!checked.insert(r->mesh.name).second) continue;
    SCOPED_TRACE(r->mesh.name);
    std::string error;
    auto mesh = load_gltf_mesh(std::filesystem::path(SKY_SOURCE_CONTENT_DIR) / "meshes" / r->mesh.name, &error);
    ASSERT_NE(mesh, nullptr) << error;
    EXPECT_EQ(mesh->submeshes.size(), r->materials.size()) << "one material per part, so none takes another's";
    const size_t triangles = mesh->indices.size() / 3;
    // A phone's GPU draws hundreds of these in a street: a prop stays in the low hundreds.
    EXPECT_LE(triangles, r->mesh.name.rfind("car", 0) == 0 ? 600u : 300u);
    EXPECT_GE(mesh->bounds_min.y, -0.01f) << "stands on the ground, not in it";
    if (r->mesh.name.rfind("car", 0) == 0) ++car_models;
  }
  EXPECT_GE(car_models, 4) << "the parked cars come in several bodies";
}

}  // namespace
}  // namespace sky::test
