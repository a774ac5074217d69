#pragma once
// What the game asks of the device outside its own screens: opening a link
// in the browser, quitting, and the screen's sleep time-out. In a window
// these reach SDL; a headless run writes a runner line for a link instead of
// starting a browser, so tests and bots see it and nothing is launched.
#include <string>
#include <string_view>

#include "platform/engine/world.h"

namespace sky {

/// The screen's sleep time-out: seconds, or one of these.
namespace SleepTimeout {
inline constexpr int NeverSleep = -1;
inline constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

class Application : public System {
public:
  explicit Application(World& world) : world_(world) {}

  /// Opens an http(s) address in the browser: SDL's URL opener in a window
  /// (the address goes to the opener as one argument, never through a
  /// shell); "@browser URL" in the log when headless. Anything that is not a
  /// plain http(s) address is refused with one line.
  void OpenURL(std::string_view url);
  /// Ends the run at the end of this frame (exit status 0); the progress
  /// store is made durable first.
  void Quit();
  bool quit_requested() const { return quit_requested_; }

  /// Seconds, SleepTimeout::NeverSleep or SleepTimeout::SystemSetting.
  /// NeverSleep keeps a window's screen saver off.
  void set_sleep_timeout(int value);
  int sleep_timeout() const { return sleep_timeout_; }

  /// True for the addresses OpenURL accepts.
  static bool is_openable(std::string_view url);

private:
  World& world_;
  bool quit_requested_ = false;
  int sleep_timeout_ = SleepTimeout::SystemSetting;
};

}  // namespace sky
