// Scene loads: the switch happens at the end of a frame; the old scene's
// objects go with their delayed calls and sequences; kept objects survive;
// background loads report progress; bad files are refused with one message
// and leave the running scene as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "platform/engine/scene_manager.h"
#include "probe.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

using Trace = std::vector<std::string>;

// Replaces what the file held before. The stream is a temporary, closed at the end of its
// statement, so the text is on disk before a loader opens the file.
void write_file(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// Counts line ends. The log ends each message with one, so for one-line messages this is the
// number of messages.
int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Runs each test in a world whose content folder holds a small build list and two good scenes,
// with First already loaded and one frame old.
class Scenes : public ::testing::Test {
protected:
  Scenes() : tw(make_options()) {}
  TestWorld::Options make_options() {
    // Runs while tw is being initialised, so the types are known and the files written before the
    // world reads its content folder.
    register_probe_types();
    // Bad and Missing are listed but get no file here, so a load of them passes the build list and
    // fails at the file. A layer's number is its place in the list: UI is 5.
    write_file(content.path() / "build.json",
               R"({"scenes": ["First", "Second", "Bad", "Missing"], "layers": ["Default", "", "", "", "", "UI"]})");
    write_file(content.path() / "scenes" / "First.json", R"({"objects": [
      {"id": "keep", "name": "Keeper", "components": [{"type": "Probe"}]},
      {"id": "old", "name": "Old", "components": [{"type": "Probe"}]}
    ]})");
    write_file(content.path() / "scenes" / "Second.json", R"({"objects": [
      {"id": "new", "name": "New", "layer": "UI", "components": [{"type": "Probe"}]}
    ]})");
    TestWorld::Options o;
    o.content_dir = content.path();
    return o;
  }
  void SetUp() override {
    tw.load_scene("First");
    // The first frame gets the Start notes of First out of the way before the trace is cleared, so
    // the tests see just what they cause.
    tw.step();
    old_probe = tw.component<Probe>("Old");
    Probe::trace().clear();
    // This count is static too, so frames released in earlier tests must not carry over.
    Probe::Sentinel::destroyed() = 0;
  }
  int count(const std::string& what) const {
    return static_cast<int>(std::count(Probe::trace().begin(), Probe::trace().end(), what));
  }
  /// The notes of the callbacks that tell objects come and go.
  static Trace comings_and_goings() {
    Trace out;
    // Drops the enable, disable, fixed and late update notes as well as those of operations and
    // sequences, which would clutter the exact lists the tests compare.
    for (auto& t : Probe::trace())
      if (t.ends_with(".Awake") || t.ends_with(".OnDestroy") || t.ends_with(".Start") || t.ends_with(".Update"))
        out.push_back(t);
    return out;
  }
  // The order of these members matters: tw's options are built from content.path(), so the folder
  // must be constructed first. Destruction runs in reverse, so the world goes before its folder
  // does.
  TempDir content;
  TestWorld tw;
  Ref<Probe> old_probe;
};

TEST_F(Scenes, LoadSwitchesAtEndOfFrameAndTakesTheOldSceneAlong) {
  GameObject* keeper = tw.find("Keeper");
  tw.world().dont_destroy_on_load(*keeper);
  Probe* kp = keeper->get_component<Probe>();
  // Both delayed calls, this one and Old's Bump below, are due after 0.5 seconds, well past the
  // switch. The 0.6 seconds stepped later cover both, so the one that stays silent was dropped
  // with its object.
  kp->invoke("Mark", 0.5f);
  kp->start_sequence(kp->Ticker());
  old_probe->invoke("Bump", 0.5f);
  // Holds keeps a Sentinel in its frame, which shows that the frame is released. The id from
  // Ticker is a plain number, so it can still be asked about after its owner is gone.
  old_probe->start_sequence(old_probe->Holds());
  const uint64_t old_ticker = old_probe->start_sequence(old_probe->Ticker());
  tw.store().set_int("saved at scene change", 1);

  bool old_seen_at_end_of_frame = false;
  // Finding Old from inside this phase shows that the switch comes after the end-of-frame hooks,
  // not merely after Update.
  tw.world().add_frame_hook(FramePhase::EndOfFrame, [&] { old_seen_at_end_of_frame = tw.find("Old") != nullptr; });
  tw.world().scenes().load("Second");
  EXPECT_EQ(tw.world().scenes().active_name(), "First") << "nothing changes before the end of the frame";
  Probe::trace().clear();
  tw.step();
  EXPECT_TRUE(old_seen_at_end_of_frame);
  EXPECT_EQ(tw.world().scenes().active_name(), "Second");
  // Build indices count from 0, so Second, the second name in the list, is 1.
  EXPECT_EQ(tw.world().scenes().active_build_index(), 1);
  EXPECT_FALSE(old_probe);
  EXPECT_EQ(tw.find("Old"), nullptr);
  ASSERT_NE(tw.find("New"), nullptr);
  EXPECT_EQ(tw.find("New")->layer(), 5) << "layer by name from the build list";
  ASSERT_EQ(tw.find("Keeper"), keeper) << "kept objects survive";
  // The old frame runs to its end, then the old objects go before the new ones wake.
  EXPECT_EQ(comings_and_goings(),
            (Trace{"Keeper.Update", "Old.Update", "Old.OnDestroy", "New.Awake"}));
  EXPECT_EQ(Probe::Sentinel::destroyed(), 1) << "the old scene's sequences are released with it";
  EXPECT_FALSE(tw.world().is_sequence_running(old_ticker));

  Probe::trace().clear();
  // Ticker notes once a frame, so the count of ticks below is a count of frames that Keeper lived
  // through after the switch.
  tw.step_seconds(0.6);
  EXPECT_EQ(count("Keeper.Mark"), 1) << "a kept object's delayed call still runs";
  EXPECT_GE(count("Keeper.Tick"), 30) << "and its sequences go on";
  EXPECT_EQ(count("Old.Bump"), 0);
  EXPECT_EQ(count("New.Start"), 1);

  // A second store opened on the same file sees what was written to disk, not what tw's own store
  // holds in memory.
  KeyValueStore reader;
  reader.open(tw.store_file());
  EXPECT_EQ(reader.get_int("saved at scene change"), 1) << "the store is saved at a scene change";
}

TEST_F(Scenes, BackgroundLoadReportsProgressAndSwitchesAtEndOfFrame) {
  auto op = tw.world().scenes().load_async("Second");
  EXPECT_FLOAT_EQ(op->progress, 0);
  EXPECT_FALSE(op->done);
  // The first frame brings the load to 0.9, where it is ready but not switched; the next frame's
  // end makes the switch and sets progress to 1.
  tw.step();
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->done);
  EXPECT_EQ(tw.world().scenes().active_name(), "First");
  Probe::trace().clear();
  tw.step();
  EXPECT_TRUE(op->done);
  EXPECT_FALSE(op->failed);
  EXPECT_FLOAT_EQ(op->progress, 1);
  EXPECT_EQ(tw.world().scenes().active_name(), "Second");
  // Keeper was not marked to survive here, so it is destroyed along with Old before New wakes.
  EXPECT_EQ(comings_and_goings(),
            (Trace{"Keeper.Update", "Old.Update", "Keeper.OnDestroy", "Old.OnDestroy", "New.Awake"}))
      << "the old scene has its whole last frame";
}

TEST_F(Scenes, BackgroundLoadWaitsForActivation) {
  auto op = tw.world().scenes().load_async(1);
  // Set before the first step, since a load that may activate would switch by the second frame.
  op->allow_activation = false;
  tw.step(10);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->done);
  EXPECT_EQ(tw.world().scenes().active_name(), "First");
  EXPECT_TRUE(old_probe);
  op->allow_activation = true;
  // One frame is enough now: the load was already waiting at 0.9.
  tw.step();
  EXPECT_TRUE(op->done);
  EXPECT_EQ(tw.world().scenes().active_name(), "Second");
}

TEST_F(Scenes, ASupersededBackgroundLoadStillReportsDone) {
  // A loading screen waits for `done`: a load that lost to another must not leave it waiting forever.
  auto loser = tw.world().scenes().load_async("First");
  // Held back like this it could never finish by itself, so its end has to come from the load that
  // wins.
  loser->allow_activation = false;
  auto winner = tw.world().scenes().load_async("Second");
  // Asked for after the winner and for another scene, yet it loses too: loads on both sides of the
  // one that switches end as done and failed.
  auto plain_loser = tw.world().scenes().load_async("First");
  // Two frames, one to get the loads ready and one to switch.
  tw.step(2);
  EXPECT_TRUE(winner->done);
  EXPECT_FALSE(winner->failed);
  EXPECT_TRUE(loser->done && loser->failed);
  EXPECT_TRUE(plain_loser->done && plain_loser->failed);
  EXPECT_EQ(tw.world().scenes().active_name(), "Second");

  auto dropped = tw.world().scenes().load_async("First");
  tw.world().scenes().load("Second");  // a plain load supersedes background ones
  // A plain load switches at the end of this very frame, and the dropped load must be reported by
  // then.
  tw.step();
  EXPECT_TRUE(dropped->done && dropped->failed);
}

TEST_F(Scenes, ReloadByBuildIndexMakesFreshObjects) {
  // A Ref turns false when its object is destroyed, so it tells a rebuilt object from one that was
  // kept, even if the name is the same.
  Ref<GameObject> before(tw.find("Old"));
  old_probe->counter = 5;
  // First is index 0 and already active; asking for it again still destroys and rebuilds its
  // objects.
  tw.world().scenes().load(tw.world().scenes().active_build_index());
  tw.step();
  EXPECT_FALSE(before);
  ASSERT_NE(tw.component<Probe>("Old"), nullptr);
  EXPECT_EQ(tw.component<Probe>("Old")->counter, 0) << "values come from the file again";
  // The trace was cleared after the first load, so this one Awake belongs to the reload.
  EXPECT_EQ(count("Old.Awake"), 1);
  EXPECT_EQ(tw.world().scenes().active_name(), "First");
}

TEST_F(Scenes, UnknownScenesChangeNothing) {
  // The list has four scenes, indices 0 to 3, so 9, -1 and 12 all fall outside it. The background
  // loads must return an operation that is already finished, because the checks read it before any
  // frame runs.
  const struct {
    std::function<void(SceneManager&)> load;
    const char* line;
  } cases[] = {
      {[](SceneManager& s) { s.load("Nowhere"); }, "scene \"Nowhere\" is not in the build list"},
      {[](SceneManager& s) { s.load(9); }, "no scene with build index 9"},
      {[](SceneManager& s) { s.load(-1); }, "no scene with build index -1"},
      {[](SceneManager& s) { EXPECT_TRUE(s.load_async("Nowhere")->failed); }, "scene \"Nowhere\" is not in the build list"},
      {[](SceneManager& s) { EXPECT_TRUE(s.load_async(12)->done); }, "no scene with build index 12"},
  };
  for (auto& c : cases) {
    tw.log().clear();
    c.load(tw.world().scenes());
    tw.step(3);
    // Comparing the whole log after three frames also shows that a refused request is not tried
    // and reported again each frame.
    EXPECT_EQ(tw.log().text(), std::string(c.line) + "\n");
    EXPECT_EQ(tw.world().scenes().active_name(), "First");
    EXPECT_TRUE(old_probe);
  }
}

TEST_F(Scenes, MalformedFilesAreRefusedWithOneMessage) {
  // 70000 open brackets go far past the nesting limit, so this text must be refused as bad JSON,
  // before its objects are looked at.
  const std::string deep_scene = R"({"objects": [{"id": "x", "name": )" + std::string(70000, '[') +
                                 std::string(70000, ']') + "}]}";
  // Just under the limit: the wrong-typed value is named in the message without a crash.
  const std::string deep_value_scene = R"({"objects": [{"id": "x", "name": )" + std::string(190, '[') +
                                       std::string(190, ']') + "}]}";
  // Holds bare pointers to the texts, so the two deep strings above must outlive the table.
  struct Case {
    const char* what;
    const char* scene_text;  // written as scenes/Bad.json; null: no file
    const char* load;        // the scene asked for
    std::vector<std::string> expect;  // parts of the one message
  };
  // Most rows break one rule and expect the message to lead from the file to the object to the
  // field. The size of a number decides who refuses it: 1e39 is a valid double but exceeds the
  // largest float, about 3.4e38, so the field refuses it by name; 1e400 exceeds even a double,
  // about 1.8e308, so it already fails as bad JSON.
  const Case cases[] = {
      {"bad JSON", R"({"objects": [ {"id": "x",)", "Bad", {"scenes/Bad.json", "bad JSON"}},
      {"not a scene", R"([1, 2])", "Bad", {"scenes/Bad.json", "\"objects\""}},
      {"unknown component type", R"({"objects": [{"id": "x", "components": [{"type": "Nope"}]}]})", "Bad",
       {"scenes/Bad.json", "object \"x\"", "\"Nope\""}},
      {"unknown field", R"({"objects": [{"id": "x", "components": [{"type": "Probe", "bogus": 1}]}]})", "Bad",
       {"scenes/Bad.json", "object \"x\"", "Probe.bogus"}},
      {"wrong value kind", R"({"objects": [{"id": "x", "components": [{"type": "Probe", "counter": "three"}]}]})", "Bad",
       {"scenes/Bad.json", "object \"x\"", "Probe.counter", "whole number"}},
      {"wrong vector size", R"({"objects": [{"id": "x", "position": [1, 2]}]})", "Bad",
       {"scenes/Bad.json", "object \"x\"", "3 numbers"}},
      {"number past float range", R"({"objects": [{"id": "x", "components": [{"type": "Probe", "speed": 1e39}]}]})",
       "Bad", {"scenes/Bad.json", "object \"x\"", "Probe.speed", "within range"}},
      {"vector past float range", R"({"objects": [{"id": "x", "rotation": [0, 1e39, 0]}]})", "Bad",
       {"scenes/Bad.json", "object \"x\"", "within range"}},
      {"dangling #id", R"({"objects": [{"id": "x", "components": [{"type": "Probe", "other": "#ghost"}]}]})", "Bad",
       {"scenes/Bad.json", "object \"x\"", "Probe.other", "\"ghost\""}},
      {"component reference to a missing component",
       R"({"objects": [{"id": "x", "components": [{"type": "Probe", "peer": "#y/Probe"}]}, {"id": "y"}]})", "Bad",
       {"scenes/Bad.json", "object \"x\"", "Probe.peer", "\"y\""}},
      {"binding to a missing operation",
       R"({"objects": [{"id": "x", "components": [{"type": "Probe"},
          {"type": "Button", "onClick": [{"target": "#x/Probe", "call": "Nope"}]}]}]})", "Bad",
       {"scenes/Bad.json", "object \"x\"", "Button.onClick", "Nope"}},
      {"enum by a number that is none of its values",
       R"({"objects": [{"id": "x", "components": [{"type": "Text", "alignment": 99}]}]})", "Bad",
       {"scenes/Bad.json", "object \"x\"", "Text.alignment", "UpperLeft", "or their numbers 0, 1"}},
      {"duplicate id", R"({"objects": [{"id": "x"}, {"id": "x"}]})", "Bad", {"scenes/Bad.json", "object \"x\"", "duplicate"}},
      {"the reserved id root", R"({"objects": [{"id": "root"}, {"id": "x", "parent": "#root"}]})", "Bad",
       {"scenes/Bad.json", "object \"root\"", "reserved"}},
      {"unknown object key", R"({"objects": [{"id": "x", "posiiton": [0, 0, 0]}]})", "Bad",
       {"scenes/Bad.json", "object \"x\"", "posiiton"}},
      {"scene missing from the build list", nullptr, "Elsewhere", {"\"Elsewhere\"", "build list"}},
      {"listed scene without a file", nullptr, "Missing", {"scenes/Missing.json", "cannot read"}},
      {"bad parent", R"({"objects": [{"id": "x", "parent": "#ghost"}]})", "Bad",
       {"scenes/Bad.json", "object \"x\"", "parent", "\"ghost\""}},
      {"parent cycle", R"({"objects": [{"id": "x", "parent": "#y"}, {"id": "y", "parent": "#x"}]})", "Bad",
       {"scenes/Bad.json", "parent", "cycle"}},
      {"bad layer name", R"({"objects": [{"id": "x", "layer": "NoSuchLayer"}]})", "Bad",
       {"scenes/Bad.json", "object \"x\"", "layer", "NoSuchLayer"}},
      {"layer out of range", R"({"objects": [{"id": "x", "layer": 40}]})", "Bad", {"scenes/Bad.json", "object \"x\"", "layer"}},
      {"number past double range", R"({"objects": [{"id": "x", "components": [{"type": "Probe", "speed": 1e400}]}]})",
       "Bad", {"scenes/Bad.json", "bad JSON", "number overflow"}},
      {"nesting too deep", deep_scene.c_str(), "Bad", {"scenes/Bad.json", "bad JSON at byte", "nested deeper than"}},
      {"deep, wrong-typed value", deep_value_scene.c_str(), "Bad", {"scenes/Bad.json", "object \"x\"", "a string"}},
  };
  GameObject* keeper = tw.find("Keeper");
  Probe* kp = keeper->get_component<Probe>();
  // Gives the running scene a pulse: one Tick a frame, counted after each refused load.
  kp->start_sequence(kp->Ticker());
  const auto bad = content.path() / "scenes" / "Bad.json";
  for (const Case& c : cases) {
    // Takes away the previous row's file, so that a row without text does not find it.
    std::filesystem::remove(bad);
    if (c.scene_text) write_file(bad, c.scene_text);
    // Measured anew for each row, to catch objects that a half-built scene might leave behind.
    const size_t objects_before = tw.world().all_objects().size();
    tw.log().clear();
    Probe::trace().clear();
    tw.world().scenes().load(c.load);
    tw.step(2);
    // A copy, taken before load_now below, so later logging cannot alter what its error is
    // compared with.
    const std::string log = tw.log().text();
    // One message for two frames and for the whole file: "parent cycle", for example, involves two
    // objects but gives one line.
    EXPECT_EQ(lines(log), 1) << c.what << ":\n" << log;
    for (const std::string& part : c.expect) EXPECT_NE(log.find(part), std::string::npos) << c.what << ": " << part << " in " << log;
    EXPECT_EQ(tw.world().scenes().active_name(), "First") << c.what;
    EXPECT_EQ(tw.world().all_objects().size(), objects_before) << c.what << ": nothing left behind";
    EXPECT_TRUE(old_probe) << c.what;
    EXPECT_EQ(count("Keeper.Tick"), 2) << c.what << ": the running scene goes on";
    // With neither note, Keeper was not destroyed and made again behind an unchanged scene name.
    EXPECT_EQ(count("Keeper.Awake") + count("Keeper.OnDestroy"), 0) << c.what;

    // The same file through a direct load gives the same message, and no crash.
    std::string error;
    // The caller gets the error as a string without the line end that the log adds, hence the "\n"
    // in the comparison.
    EXPECT_FALSE(tw.world().scenes().load_now(c.load, &error)) << c.what;
    EXPECT_EQ(error + "\n", log) << c.what;
  }
}

TEST_F(Scenes, BuildListLayerCollisionsNameListedLayers) {
  // A bad build list is refused whole: the one in force stays.
  const auto file = content.path() / "build_matrix.json";
  SceneManager& scenes = tw.world().scenes();
  write_file(file, R"({"scenes": ["First"], "layers": ["Default", "", "", "", "", "UI", "Hits"],
                       "layer_collisions": [["Hits", "UI"]]})");
  std::string error;
  ASSERT_TRUE(scenes.load_build_list(file, &error)) << error;
  // Names become list positions in the order written: Hits is 6 and UI is 5, so the pair is {6,
  // 5}.
  EXPECT_EQ(scenes.ignored_layer_pairs(), (std::vector<std::pair<int, int>>{{6, 5}}));

  // Besides the unknown name Hitz, this list leaves out Hits. If any of it were taken over, the
  // lookup of Hits at the end would no longer give 6.
  write_file(file, R"({"scenes": ["First"], "layers": ["Default", "", "", "", "", "UI"],
                       "layer_collisions": [["UI", "Hitz"]]})");
  EXPECT_FALSE(scenes.load_build_list(file, &error));
  EXPECT_NE(error.find("build_matrix.json"), std::string::npos) << error;
  EXPECT_NE(error.find("\"Hitz\""), std::string::npos) << error;
  EXPECT_EQ(scenes.ignored_layer_pairs().size(), 1u) << "the list in force stays";
  EXPECT_EQ(scenes.layer_by_name("Hits"), 6);
}

TEST_F(Scenes, OnlyRegularFilesInsideTheScenesFolderAreRead) {
  // A folder or a FIFO in place of a scene file, and build-list names that climb out of scenes/.
  const auto scenes = content.path() / "scenes";
  std::filesystem::remove(scenes / "Bad.json");
  // A folder with the name of a scene file exists as a path, so a check for existence alone would
  // let it through.
  std::filesystem::create_directories(scenes / "Bad.json");
  // Opening a FIFO for reading blocks until something opens it for writing, so the loader has to
  // refuse it by its type instead of waiting here forever.
  ASSERT_EQ(::mkfifo((scenes / "Missing.json").c_str(), 0600), 0);
  for (const char* name : {"Bad", "Missing"}) {
    std::string error;
    EXPECT_FALSE(tw.world().scenes().load_now(name, &error)) << name;
    EXPECT_EQ(error, "scenes/" + std::string(name) + ".json: not a regular file");
  }
  write_file(content.path() / "outside.json", R"({"objects": [{"id": "o", "name": "Outsider"}]})");
  // The name itself has no ".." and sits in scenes/; just following the link shows that it leads
  // out.
  std::filesystem::create_symlink(content.path() / "outside.json", scenes / "Linked.json");
  // Without ".json", as build-list names are: First stands for scenes/First.json.
  const std::string absolute = (content.path() / "outside").string();
  // The second path goes into Sub, back to scenes/ and then one level above it, so looking at the
  // start of a name is not enough.
  const struct {
    std::string name;
    const char* says;
  } escapes[] = {{"../outside", "leads outside scenes/"},
                 {"Sub/../../outside", "leads outside scenes/"},
                 {"Linked", "leads outside scenes/"},
                 {absolute, "absolute path"}};
  const auto list = content.path() / "escaping_build.json";
  for (auto& e : escapes) {
    // First is valid in each list, so one bad name is enough to refuse the whole. dump() adds the
    // quotes and escapes the name for JSON.
    write_file(list, R"({"scenes": ["First", )" + nlohmann::json(e.name).dump() + "]}");
    std::string error;
    EXPECT_FALSE(tw.world().scenes().load_build_list(list, &error)) << e.name;
    EXPECT_NE(error.find("escaping_build.json: scene \""), std::string::npos) << error;
    EXPECT_NE(error.find(e.says), std::string::npos) << error;
  }
  // -1 means not listed. The lists tried above were all refused, so the one from the fixture still
  // decides.
  EXPECT_EQ(tw.world().scenes().build_index_of("Linked"), -1) << "the list in force stays";
  EXPECT_EQ(tw.find("Outsider"), nullptr);
}

}  // namespace
}  // namespace sky::test
