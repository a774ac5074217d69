/*
 * Registers the audio component types through register_once, so repeated calls are harmless.
 */
#include "platform/audio/audio_types.h"

#include "platform/audio/audio_source.h"
#include "platform/engine/reflection.h"

namespace sky {

void register_audio_types() {
  register_once([] {
    register_audio_source_type();
  });
}

}  // namespace sky
