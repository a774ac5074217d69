#include "platform/engine/frame_loop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace sky {

namespace {

std::function<void()>& page_hidden_handler() {
  static std::function<void()> handler;
  return handler;
}

#ifdef __EMSCRIPTEN__
struct BrowserLoop {
  std::function<bool()> frame;
  std::function<int()> finish;
};

BrowserLoop& browser_loop() {
  static BrowserLoop loop;
  return loop;
}

void browser_frame() {
  BrowserLoop& loop = browser_loop();
  if (loop.frame()) return;
  emscripten_cancel_main_loop();
  loop.finish();
}
#endif

}  // namespace

int run_frame_loop(const std::function<bool()>& frame, const std::function<int()>& finish) {
#ifdef __EMSCRIPTEN__
  browser_loop() = {frame, finish};
  // 0 frames per second: the browser's own refresh (requestAnimationFrame).
  // The last argument keeps the caller's stack where it is for the frames.
  emscripten_set_main_loop(browser_frame, 0, 1);
  return 0;  // not reached
#else
  while (frame()) {
  }
  return finish();
#endif
}

void on_page_hidden(std::function<void()> handler) { page_hidden_handler() = std::move(handler); }

}  // namespace sky

#ifdef __EMSCRIPTEN__
// Called by the page (web/shell.js) on visibilitychange and pagehide.
extern "C" EMSCRIPTEN_KEEPALIVE void sky_page_hidden() {
  if (auto& handler = sky::page_hidden_handler()) handler();
}
#endif
