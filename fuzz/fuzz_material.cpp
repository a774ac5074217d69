// Feeds any bytes to the material reader and the pose file reader (both
// player-device files read when a scene first draws).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/render/character_look.h"
#include "platform/render/material.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  sky::MaterialLoad material = sky::parse_material(text, "materials/fuzz.json", "fuzz");
  (void)material;
  sky::PoseSet poses;
  std::string error;
  if (sky::parse_pose_set(text, "poses/fuzz.json", poses, &error)) {
    // Sampling at the ends, between keys and past the end is what drawing does with a clip.
    for (auto& entry : poses.clips)
      for (const float t : {-1.0f, 0.0f, 0.37f, 1.0f, 2.5f, 1e30f})
        for (const bool loop : {false, true}) (void)entry.second.sample(t, loop);
  }
  return 0;
}
