#include "platform/services/application.h"

#include <SDL.h>

#include "platform/base/log.h"
#include "platform/store/kv_store.h"

namespace sky {

bool Application::is_openable(std::string_view url) {
  // Only web pages: an address the opener could take for an option ("-...")
  // or for a local file or program is not one.
  const bool web = url.starts_with("https://") || url.starts_with("http://");
  if (!web || url.size() > 2048) return false;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '`') return false;
  }
  return true;
}

void Application::OpenURL(std::string_view url) {
  if (!is_openable(url)) {
    debug_log("@browser refused (not an http(s) address)");
    return;
  }
  if (!world_.has_window()) {
    debug_log("@browser " + std::string(url));
    return;
  }
  const std::string text(url);
  if (SDL_OpenURL(text.c_str()) != 0) debug_log(std::string("@browser failed: ") + SDL_GetError());
}

void Application::Quit() {
  world_.store().save();
  quit_requested_ = true;
}

void Application::set_sleep_timeout(int value) {
  sleep_timeout_ = value;
  if (!world_.has_window()) return;
  if (value == SleepTimeout::NeverSleep) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
}

}  // namespace sky
