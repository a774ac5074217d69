// Feeds any bytes to the scene reader as a scene file and as a template
// copied under an object, then runs a frame of whatever loaded. A crash, a
// sanitizer report or a hang is a fault; a refusal with a message is not.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/register_types.h"
#include "platform/engine/json_file.h"
#include "platform/base/log.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/world.h"
#include "source_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    sky::register_all_types();
    return true;
  }();
  (void)registered;
  sky::LogCapture quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  sky::WorldOptions options;
  options.content_dir = SKY_SOURCE_CONTENT_DIR;
  sky::World world(options);
  std::string error;
  world.scenes().load_build_list(options.content_dir / "build.json", &error);
  if (world.scenes().load_text_now(text, "Fuzz", &error)) world.step_frame(1.0f / 60);
  // The same text as a template, copied under an object of the scene.
  nlohmann::json doc;
  if (sky::parse_json(text, "templates/fuzz.json", doc, &error)) {
    sky::GameObject& holder = world.create_object("Holder");
    sky::SceneLoader::load(world, doc, "templates/fuzz.json", world.scenes().active_scene_handle(), &holder.transform(),
                           nullptr, &error);
    world.step_frame(1.0f / 60);
  }
  return 0;
}
