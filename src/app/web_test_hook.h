#pragma once
// The browser test's window into a running page (test builds of the web page
// only, SKY_WEB_TEST_HOOK): what is on screen and where the hero is, as JSON,
// so that the test taps what a player would tap and sees what it did.
namespace sky {

class World;

/// Makes `sky_test_state()` answer about `world` (a no-op in other builds).
void install_web_test_hook(World& world);

}  // namespace sky
