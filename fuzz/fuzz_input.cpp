// Feeds any bytes to the key bindings reader the way a window run reads
// config/input.json: through the engine's JSON reader, then the bindings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/json_file.h"
#include "platform/input/input_devices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  nlohmann::json doc;
  std::string error;
  if (!sky::parse_json(text, "config/input.json", doc, &error)) return 0;
  sky::InputBindings bindings;
  if (sky::InputBindings::read(doc, "config/input.json", bindings, &error)) {
    sky::InputDevices devices;
    devices.set_bindings(bindings);
  }
  return 0;
}
