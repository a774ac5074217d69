#pragma once
// A world over a small content folder of its own: the phone services'
// settings and the materials of the real game, and a build list whose scenes are given as text
// (any scene not given is an empty stand-in holding one object named
// "<scene> Marker"), so the front end's loads can be watched by name and
// build number without loading the real levels.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/phone/services_system.h"
#include "support/fixture.h"

namespace sky::test {

/// Build order of the stand-in game: the gameplay scene is number 2.
inline const std::vector<std::string> kFrontBuild = {"Splash", "Loading", "Level", "Main Menu", "levelscene",
                                                      "GamePlay 2"};

/// Scene name -> scene document text.
using Scenes = std::map<std::string, std::string>;

class FrontWorld {
public:
  explicit FrontWorld(const Scenes& scenes = {}, bool trace = true) {
    namespace fs = std::filesystem;
    const fs::path content = dir_.path() / "content";
    fs::create_directories(content / "scenes");
    for (const char* folder : {"config", "materials"})
      fs::copy(source_content_dir() / folder, content / folder, fs::copy_options::recursive);
    std::ofstream(content / "build.json") << nlohmann::json({{"scenes", kFrontBuild}}).dump();
    for (const auto& name : kFrontBuild) {
      auto it = scenes.find(name);
      const std::string text = it != scenes.end() ? it->second
                                                  : R"({"objects": [{"id": "m", "name": ")" + name + R"( Marker"}]})";
      std::ofstream(content / "scenes" / (name + ".json")) << text;
    }
    TestWorld::Options o;
    o.content_dir = content;
    tw_ = std::make_unique<TestWorld>(o);
    auto& system = tw_->world().system<ServicesSystem>();
    system.configure(tw_->temp_dir(), tw_->store_file());
    system.services().apply_settings({{"trace", trace}});
  }

  TestWorld& tw() { return *tw_; }
  World& world() { return tw_->world(); }
  KeyValueStore& store() { return tw_->store(); }
  const std::string& scene() { return world().scenes().active_name(); }
  bool load(const std::string& name) { return tw_->load_scene(name); }
  void seconds(double s) { tw_->step_seconds(s); }
  void frames(int n = 1) { tw_->step(n); }
  bool active(const std::string& path) {
    GameObject* g = tw_->find(path);
    return g && g->active_in_hierarchy();
  }
  /// Log lines starting with `prefix`.
  int lines(std::string_view prefix) {
    return lines_starting_with(tw_->log().text(), prefix);
  }

private:
  TempDir dir_;
  std::unique_ptr<TestWorld> tw_;
};

/// The ad service as the boot scene holds it (the waiting panel as its child).
inline const char* const kAdsObjects = R"(
  {"id": "ads", "name": "GoogleAds", "components": [{"type": "GoogleAds", "AdCanvace": "#wait"}]},
  {"id": "wait", "name": "AdCanvace", "parent": "#ads", "active": false})";

}  // namespace sky::test
