#pragma once
// One run of the ad service for a test: a TestWorld whose phone services keep
// their state in the test's temp folder, with tracing on, and a scene holding
// the service (its waiting panel as a child) plus any extra objects.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ads/google_ads.h"
#include "platform/phone/services_system.h"
#include "support/fixture.h"

namespace sky::test {

/// The scene's own ad unit ids, distinct from the remote document's "skyrope/..." ones.
inline const char* const kSceneAdFields = R"(
  "BannerId": "scene/banner", "BigBannerId": "scene/big1", "BigBannerId2": "scene/big2",
  "InterId": "scene/inter1", "InterId2": "scene/inter2", "RewardedId": "scene/rewarded",
  "AppOpenId": "scene/app_open", "appId": "scene~app")";

inline PhoneServices& install_services(TestWorld& tw) {
  auto& system = tw.world().system<ServicesSystem>();
  system.configure(tw.temp_dir(), tw.store_file());
  return system.services();
}

inline std::string ads_scene(const std::string& extra_objects = "", const std::string& extra_fields = "") {
  return std::string(R"({"objects": [
    {"id": "ads", "name": "GoogleAds", "components": [{"type": "GoogleAds", "AdCanvace": "#wait", )") +
         kSceneAdFields + extra_fields + R"(}]},
    {"id": "wait", "name": "AdCanvace", "parent": "#ads", "active": false})" +
         (extra_objects.empty() ? "" : ",\n" + extra_objects) + "]}";
}

struct AdsRun {
  TestWorld tw;
  PhoneServices& phone;

  /// `settings`: run-time settings of the phone services (as a script's "ads" entry).
  explicit AdsRun(const nlohmann::json& settings = nlohmann::json::object(), const std::string& extra_objects = "",
                  const std::string& extra_fields = "", const std::function<void(TestWorld&)>& before_load = {})
      : phone(install_services(tw)) {
    nlohmann::json s = {{"trace", true}};
    if (settings.is_object()) s.merge_patch(settings);
    phone.apply_settings(s);
    if (before_load) before_load(tw);
    tw.load_scene_text(ads_scene(extra_objects, extra_fields), "Ads");
  }

  GoogleAds& ads() { return *GoogleAds::instance; }
  GameObject& panel() { return *tw.find("GoogleAds/AdCanvace"); }
  KeyValueStore& store() { return tw.store(); }
  void seconds(double s, float dt = 1.0f / 60) { tw.step_seconds(s, dt); }

  /// Log lines that start with `prefix` (trace lines: "@ads banner.create ").
  int lines(std::string_view prefix) const {
    return lines_starting_with(const_cast<TestWorld&>(tw).log().text(), prefix);
  }
};

}  // namespace sky::test
