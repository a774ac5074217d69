// The side-job places keep the sky the player chose: walked into after the city's switch to night,
// the showroom and the garage are at night (the sun off, their lamps on), and by day otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs_scene.h"
#include "mission/skybox_controller.h"

namespace sky::test {
namespace {

struct SkyCase {
  const char* what;
  std::vector<bool> switches;  // in the city, in order: true night, false day
  const char* then;            // the scene loaded next
  bool night;
};

const SkyCase kCases[] = {
    {"night in the city, then the showroom", {true}, "Showroom", true},
    {"night in the city, then the garage", {true}, "Garage", true},
    {"night, then day again, then the showroom", {true, false}, "Showroom", false},
    {"no switch at all, then the garage", {}, "Garage", false},
    {"night in the city, then the city again: it starts by day and asks", {true}, "GamePlay 2", false},
};

TEST(PlacesSky, APlaceStartsAtNightWhenThePlayersLastSwitchWasToNight) {
  for (const SkyCase& c : kCases) {
    SCOPED_TRACE(c.what);
    TestWorld tw;
    ASSERT_TRUE(tw.load_scene("GamePlay 2"));
    tw.step(2, kFrame);
    auto* city_sky = tw.component<SkyboxController>("DayAndNight");
    ASSERT_NE(city_sky, nullptr);
    for (bool night : c.switches) night ? city_sky->SetNightSkybox() : city_sky->SetDaySkybox();
    ASSERT_TRUE(tw.load_scene(c.then));
    tw.step(2, kFrame);
    EXPECT_EQ(tw.world().render_settings().skybox.name, c.night ? "sky_night" : "sky_day");
    if (std::string(c.then) == "GamePlay 2") continue;
    EXPECT_EQ(active(tw, "Sun"), !c.night);
    EXPECT_EQ(active(tw, "NightLights"), c.night);
  }
}

}  // namespace
}  // namespace sky::test
