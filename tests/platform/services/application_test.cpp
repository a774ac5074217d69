// Links, quit and screen sleep as a headless run sees them: a link becomes a
// runner line (no process starts), anything but a web address is refused.
#include "platform/services/application.h"

#include <gtest/gtest.h>

#include "platform/store/kv_store.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

TEST(Application, OnlyPlainWebAddressesAreOpened) {
  struct Case {
    std::string url;
    bool opened;
  };
  const Case cases[] = {
      {"https://skyrope.example/privacy", true},
      {"http://skyrope.example/a?b=c&d=e", true},
      {"file:///etc/passwd", false},
      {"--help", false},
      {"javascript:alert(1)", false},
      {"https://skyrope.example/a b", false},       // a space would split it into two words
      {"https://skyrope.example/$(reboot)", true},  // harmless: no shell ever sees it
      {"https://skyrope.example/\"x", false},
      {"https://skyrope.example/\nline", false},
      {"", false},
      {"https://" + std::string(3000, 'a'), false},
  };
  for (const Case& c : cases) {
    TestWorld tw;
    tw.world().system<Application>().OpenURL(c.url);
    EXPECT_EQ(tw.log().contains("@browser " + c.url), c.opened) << c.url;
    EXPECT_EQ(tw.log().contains("@browser refused (not an http(s) address)"), !c.opened) << c.url;
  }
}

TEST(Application, QuitMakesTheStoreDurableAndSleepIsRecorded) {
  TestWorld tw;
  Application& app = tw.world().system<Application>();
  EXPECT_EQ(app.sleep_timeout(), SleepTimeout::SystemSetting);
  app.set_sleep_timeout(SleepTimeout::NeverSleep);
  EXPECT_EQ(app.sleep_timeout(), SleepTimeout::NeverSleep);
  tw.store().set_int("coins", 5);
  EXPECT_FALSE(app.quit_requested());
  app.Quit();
  EXPECT_TRUE(app.quit_requested());
  KeyValueStore other;
  other.open(tw.store_file());
  EXPECT_EQ(other.get_int("coins"), 5);
}

}  // namespace
}  // namespace sky::test
