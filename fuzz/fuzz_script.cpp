// Feeds any bytes to the automation script reader, then runs every entry
// against a small scene with a button, a slider and a text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/register_types.h"
#include "app/script.h"
#include "platform/base/log.h"
#include "platform/engine/world.h"
#include "source_paths.h"

namespace {

constexpr const char* kScene = R"({"objects": [
  {"id": "ui", "name": "UI"},
  {"id": "b", "name": "Button", "parent": "#ui", "components": [{"type": "Button"}, {"type": "Text", "text": "hi"}]},
  {"id": "s", "name": "Slider", "parent": "#ui", "components": [{"type": "Slider"}]}
]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    sky::register_all_types();
    return true;
  }();
  (void)registered;
  sky::LogCapture quiet;
  sky::Script script;
  std::string error;
  if (!script.parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", &error)) return 0;
  sky::WorldOptions options;
  options.content_dir = SKY_SOURCE_CONTENT_DIR;
  sky::World world(options);
  world.scenes().load_text_now(kScene, "Fuzz", &error);
  // Every entry is due at once; a few frames let presses and holds end.
  for (int frame = 0; frame < 3 && !script.quit_requested(); ++frame) {
    script.run_due(world, 1e300);
    world.step_frame(1.0f / 60);
  }
  return 0;
}
