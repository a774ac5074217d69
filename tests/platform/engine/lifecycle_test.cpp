#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/clock.h"
#include "probe.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

class Lifecycle : public ::testing::Test {
protected:
  void SetUp() override {
    register_probe_types();
    Probe::trace().clear();
  }
  std::vector<std::string> take() {
    auto t = Probe::trace();
    Probe::trace().clear();
    return t;
  }
  TestWorld tw;
};

using Trace = std::vector<std::string>;

TEST_F(Lifecycle, FrameOrderOfCallbacks) {
  tw.load_scene_text(R"({"objects": [
    {"id": "a", "name": "A", "components": [{"type": "Probe"}]},
    {"id": "b", "name": "B", "active": false, "components": [{"type": "Probe"}]},
    {"id": "c", "name": "C", "components": [{"type": "Probe", "enabled": false}]}
  ]})");
  // Load: Awake/OnEnable for active objects; disabled behaviours wake but are not enabled.
  EXPECT_EQ(take(), (Trace{"A.Awake", "A.OnEnable", "C.Awake"}));

  // A frame of 0.02 s holds exactly one physics step: FixedUpdate waits for Start.
  tw.step(1, 0.02f);
  EXPECT_EQ(take(), (Trace{"A.Start", "A.Update", "A.LateUpdate"}));
  tw.step(1, 0.02f);
  EXPECT_EQ(take(), (Trace{"A.FixedUpdate", "A.Update", "A.LateUpdate"}));

  // Frames shorter than a step run no FixedUpdate; longer ones run several.
  tw.step(1, 0.01f);
  EXPECT_EQ(take(), (Trace{"A.Update", "A.LateUpdate"}));
  tw.step(1, 0.05f);  // 0.01 + 0.05 = three steps
  EXPECT_EQ(take(), (Trace{"A.FixedUpdate", "A.FixedUpdate", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));

  // Activation wakes an object once; enabling a behaviour calls OnEnable and Start next frame.
  tw.find("B")->set_active(true);
  tw.find("C")->get_component<Probe>()->set_enabled(true);
  EXPECT_EQ(take(), (Trace{"B.Awake", "B.OnEnable", "C.OnEnable"}));
  tw.find("B")->set_active(false);
  tw.find("B")->set_active(true);
  EXPECT_EQ(take(), (Trace{"B.OnDisable", "B.OnEnable"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtEndOfFrame) {
  tw.load_scene_text(R"({"objects": [
    {"id": "p", "name": "P", "components": [{"type": "Probe"}]},
    {"id": "k", "name": "K", "parent": "#p", "components": [{"type": "Probe"}]}
  ]})");
  tw.step(1, 0.005f);  // short frames: no physics step
  take();
  GameObject* p = tw.find("P");
  Ref<GameObject> pref(p);
  Ref<Probe> kid(tw.find("P/K")->get_component<Probe>());
  tw.world().destroy(*p);
  EXPECT_TRUE(pref) << "still there until the end of the frame";
  tw.step(1, 0.005f);  // short frames: no physics step
  EXPECT_FALSE(pref);
  EXPECT_FALSE(kid) << "children go with their parent";
  auto t = take();
  // The frame still ran for them, then OnDisable and OnDestroy, children first.
  EXPECT_EQ(t, (Trace{"P.Update", "K.Update", "P.LateUpdate", "K.LateUpdate", "K.OnDisable", "K.OnDestroy",
                      "P.OnDisable", "P.OnDestroy"}));
}

TEST_F(Lifecycle, DelayedDestroyCountsGameTime) {
  tw.load_scene_text(R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Counter"}]}]})");
  Ref<GameObject> a(tw.find("A"));
  tw.world().destroy(*a, 1.0f);
  tw.world().clock().set_time_scale(0);
  tw.step_seconds(3);
  EXPECT_TRUE(a) << "paused: no game time passes";
  tw.world().clock().set_time_scale(1);
  tw.step_seconds(0.9);
  EXPECT_TRUE(a);
  tw.step_seconds(0.2);
  EXPECT_FALSE(a);
}

TEST_F(Lifecycle, ComponentRemovalAtEndOfFrame) {
  tw.load_scene_text(R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Probe"}, {"type": "Counter"}]}]})");
  tw.step(1, 0.005f);  // short frames: no physics step
  take();
  Probe* probe = tw.find("A")->get_component<Probe>();
  Ref<Probe> r(probe);
  tw.world().destroy(*probe);
  tw.step(1, 0.005f);  // short frames: no physics step
  EXPECT_FALSE(r);
  EXPECT_EQ(tw.find("A")->get_component<Probe>(), nullptr);
  EXPECT_NE(tw.find("A")->get_component<Counter>(), nullptr);
  EXPECT_EQ(take(), (Trace{"A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
}

TEST_F(Lifecycle, HandlesToDestroyedThingsReadEmpty) {
  GameObject& g = tw.world().create_object("Temp");
  auto* c = g.add_component<Counter>();
  Ref<GameObject> go(&g);
  Ref<Counter> comp(c);
  Ref<Transform> tr(&g.transform());
  EXPECT_TRUE(go && comp && tr);
  tw.world().destroy(g);
  tw.step();
  EXPECT_FALSE(go);
  EXPECT_FALSE(comp);
  EXPECT_FALSE(tr);
  // A new object in the same slot is not reachable through the old handle.
  GameObject& again = tw.world().create_object("Again");
  EXPECT_FALSE(go);
  EXPECT_EQ(Ref<GameObject>(&again).get(), &again);
}

TEST_F(Lifecycle, TransformHierarchyAndConversions) {
  GameObject& parent = tw.world().create_object("Parent");
  GameObject& child = tw.world().create_object("Child", &parent.transform());
  parent.transform().set_position({10, 0, 0});
  parent.transform().set_euler_angles({0, 90, 0});
  child.transform().set_local_position({0, 0, 1});
  // Local +z of a parent turned 90 degrees about y points along world +x.
  EXPECT_NEAR(child.transform().position().x, 11, 1e-4);
  EXPECT_NEAR(child.transform().position().z, 0, 1e-4);
  EXPECT_NEAR(parent.transform().forward().x, 1, 1e-4);
  const Vec3 local = parent.transform().inverse_transform_point(child.transform().position());
  EXPECT_NEAR(local.z, 1, 1e-4);
  // Re-parenting keeps the world pose.
  child.transform().set_parent(nullptr);
  EXPECT_NEAR(child.transform().position().x, 11, 1e-4);
  EXPECT_NEAR(child.transform().euler_angles().y, 90, 1e-3);
  // Euler angles round-trip.
  for (Vec3 e : {Vec3{10, 20, 30}, Vec3{350, 0, 5}, Vec3{0, 270, 0}}) {
    const Vec3 back = euler_degrees_from_quat(quat_from_euler_degrees(e));
    const Quat a = quat_from_euler_degrees(e), b = quat_from_euler_degrees(back);
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1, 1e-5) << e.x << " " << e.y << " " << e.z;
  }
}

TEST_F(Lifecycle, InactiveParentHidesChildren) {
  tw.load_scene_text(R"({"objects": [
    {"id": "p", "name": "P", "active": false},
    {"id": "k", "name": "K", "parent": "#p", "components": [{"type": "Probe"}]}
  ]})");
  EXPECT_TRUE(take().empty()) << "a child of an inactive parent does not wake";
  tw.step();
  EXPECT_TRUE(take().empty());
  tw.find("P")->set_active(true);
  tw.step();
  EXPECT_EQ(take(), (Trace{"K.Awake", "K.OnEnable", "K.Start", "K.Update", "K.LateUpdate"}));
}

/// Looks the world over while it is being torn down, as managers' OnDestroy handlers do.
class Looker : public Behaviour {
public:
  static int& seen() {
    static int n = 0;
    return n;
  }
  void OnDestroy() override {
    seen() += static_cast<int>(world().find_objects_of_type<Counter>().size());
    if (world().find_object_of_type<Counter>()) ++seen();
    if (world().find_with_tag("Nothing")) ++seen();
  }
};

TEST_F(Lifecycle, OnDestroyMayLookAtTheWorld) {
  tw.load_scene_text(R"({"objects": [{"id": "keep", "name": "Keep", "components": [{"type": "Counter"}]}]})");
  for (int i = 0; i < 4; ++i) tw.world().create_object("L" + std::to_string(i)).add_component<Looker>();
  Looker::seen() = 0;
  for (GameObject* g : tw.world().roots())
    if (g->name() != "Keep") tw.world().destroy(*g);
  tw.step();
  EXPECT_EQ(Looker::seen(), 8) << "each of the four sees the one Counter, twice";
  // A scene change tears down everything at once.
  for (int i = 0; i < 4; ++i) tw.world().create_object("L" + std::to_string(i)).add_component<Looker>();
  tw.load_scene_text(R"({"objects": []})", "Empty");
  SUCCEED();
}


/// Switches its own object off in Awake (a pooled object parking itself).
class SelfOff : public Behaviour {
public:
  void Awake() override {
    Probe::trace().push_back(game_object().name() + ".SelfOff.Awake");
    game_object().set_active(false);
  }
  void OnEnable() override { Probe::trace().push_back(game_object().name() + ".SelfOff.OnEnable"); }
  void OnDisable() override { Probe::trace().push_back(game_object().name() + ".SelfOff.OnDisable"); }
};

TEST_F(Lifecycle, AwakeOncePerComponentEvenWhenTheObjectWasAwakeBefore) {
  // A component added while its (already awake) object is inactive wakes on activation;
  // one that never woke gets no OnDisable / OnDestroy.
  for (bool reactivate : {true, false}) {
    GameObject& g = tw.world().create_object("X");
    g.set_active(false);
    g.add_component<Probe>();
    if (reactivate) {
      g.set_active(true);
      EXPECT_EQ(take(), (Trace{"X.Awake", "X.OnEnable"}));
      tw.world().destroy(g);
      tw.step();
      take();
    } else {
      tw.world().destroy(g);
      tw.step();
      EXPECT_EQ(take(), Trace{});
    }
  }

  // The first component switches the object off in its Awake: the others
  // wake when it comes back; nobody is disabled who was never enabled.
  static bool registered = false;
  if (!registered) register_component<SelfOff>("SelfOff");
  registered = true;
  tw.load_scene_text(R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "SelfOff"}, {"type": "Probe"}]}]})");
  EXPECT_EQ(take(), (Trace{"A.SelfOff.Awake"}));
  tw.find("A")->set_active(true);
  EXPECT_EQ(take(), (Trace{"A.SelfOff.OnEnable", "A.Awake", "A.OnEnable"}));
  tw.find("A")->set_active(false);
  EXPECT_EQ(take(), (Trace{"A.SelfOff.OnDisable", "A.OnDisable"}));
}

/// Spawns a few objects from its OnDestroy (debris on death).
class Spawner : public Behaviour {
public:
  static int& destroyed() {
    static int n = 0;
    return n;
  }
  void OnDestroy() override {
    ++destroyed();
    for (int i = 0; i < 20; ++i) world().create_object("Debris");
  }
};

TEST_F(Lifecycle, TearDownReachesEveryObjectWhileOnDestroySpawns) {
  Spawner::destroyed() = 0;
  {
    TestWorld w;
    for (int i = 0; i < 5; ++i) w.world().create_object("S").add_component<Spawner>();
  }
  EXPECT_EQ(Spawner::destroyed(), 5);
}

/// Systems that an engine pass brings into being on first use (as AudioSource::Play does).
struct CountingSystem : System {
  explicit CountingSystem(World&) {}
  int updates = 0;
  void after_update() override { ++updates; }
};
template <int N> struct Extra : CountingSystem {
  using CountingSystem::CountingSystem;
};
struct MakerSystem : System {
  explicit MakerSystem(World& w) : world(w) {}
  World& world;
  void after_update() override {
    world.system<Extra<1>>();
    world.system<Extra<2>>();
    world.system<Extra<3>>();
  }
};

// Behaviours with only some of the per-frame hooks of their own: the passes
// learn which ones a behaviour lacks, and must go on calling the others, also
// after destroyed behaviours before them have been cleared out of the list.
class NoHooks : public Behaviour {};
class OnlyLate : public Behaviour {
public:
  void LateUpdate() override { Probe::trace().push_back(game_object().name() + ".LateUpdate"); }
};

TEST_F(Lifecycle, BehavioursKeepTheirOwnHooksWhenOthersLackThem) {
  World& w = tw.world();
  auto make = [&](const std::string& name, auto add) -> GameObject& {
    GameObject& g = w.create_object(name);
    add(g);
    return g;
  };
  GameObject& quiet = make("Q", [](GameObject& g) { g.add_component<NoHooks>(); });
  GameObject& first = make("A", [](GameObject& g) { g.add_component<Probe>(); });
  make("L", [](GameObject& g) { g.add_component<OnlyLate>(); });
  make("Q2", [](GameObject& g) { g.add_component<NoHooks>(); });
  make("B", [](GameObject& g) { g.add_component<Probe>(); });
  tw.step(1, 0.02f);
  take();

  struct Case {
    const char* what;
    std::function<void()> before_frame;
    Trace expected;
  };
  const std::vector<Case> cases = {
      {"once the lacking hooks were seen", [] {},
       {"A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update", "A.LateUpdate", "L.LateUpdate", "B.LateUpdate"}},
      {"destroying two of the first behaviours",
       [&] {
         w.destroy(quiet);
         w.destroy(first);
       },
       {"A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update", "A.LateUpdate", "L.LateUpdate", "B.LateUpdate",
        "A.OnDisable", "A.OnDestroy"}},
      {"after the list closed up over them", [] {},
       {"B.FixedUpdate", "B.Update", "L.LateUpdate", "B.LateUpdate"}},
      {"a behaviour added after that",
       [&] { make("C", [](GameObject& g) { g.add_component<Probe>(); }); },
       {"C.Awake", "C.OnEnable", "B.FixedUpdate", "C.Start", "B.Update", "C.Update", "L.LateUpdate", "B.LateUpdate",
        "C.LateUpdate"}},
      {"the frame after", [] {},
       {"B.FixedUpdate", "C.FixedUpdate", "B.Update", "C.Update", "L.LateUpdate", "B.LateUpdate", "C.LateUpdate"}},
      // The quiet one's hooks are seen to be empty during the frame, while D is already listed after it.
      {"a quiet behaviour and one with hooks added together, one removed",
       [&] {
         make("Q3", [](GameObject& g) { g.add_component<NoHooks>(); });
         make("D", [](GameObject& g) { g.add_component<Probe>(); });
         w.destroy(*w.find("L"));
       },
       {"D.Awake", "D.OnEnable", "B.FixedUpdate", "C.FixedUpdate", "D.Start", "B.Update", "C.Update", "D.Update",
        "L.LateUpdate", "B.LateUpdate", "C.LateUpdate", "D.LateUpdate"}},
      {"the frame after that", [] {},
       {"B.FixedUpdate", "C.FixedUpdate", "D.FixedUpdate", "B.Update", "C.Update", "D.Update", "B.LateUpdate",
        "C.LateUpdate", "D.LateUpdate"}},
  };
  for (const Case& c : cases) {
    c.before_frame();
    tw.step(1, 0.02f);
    EXPECT_EQ(take(), c.expected) << c.what;
  }
}

TEST_F(Lifecycle, SystemCreatedDuringAPassDoesNotBreakIt) {
  World& w = tw.world();
  w.system<MakerSystem>();
  auto& later = w.system<Extra<0>>();
  const int before = later.updates;
  tw.step();
  EXPECT_EQ(later.updates, before + 1);
  tw.step();
  EXPECT_EQ(later.updates, before + 2);
  EXPECT_GE(w.system<Extra<3>>().updates, 1);
}

}  // namespace
}  // namespace sky::test
