// Feeds any bytes to the glTF mesh reader, as a .gltf text and as a .glb,
// with uris resolved in an empty folder. A crash, a sanitizer report or a
// hang is a fault; a refusal with a message is not.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/render/mesh_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    auto dir = std::filesystem::temp_directory_path() / "skyrope-fuzz-mesh";
    std::filesystem::create_directories(dir);
    return dir;
  }();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const bool binary : {false, true}) {
    std::string error;
    auto mesh = sky::parse_gltf_mesh(bytes, binary, "fuzz", folder, folder, &error);
    if (mesh) {
      // What the renderer relies on: every index names a vertex.
      for (uint32_t i : mesh->indices)
        if (i >= mesh->vertices.size()) __builtin_trap();
    }
  }
  return 0;
}
