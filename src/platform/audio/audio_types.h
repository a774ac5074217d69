#pragma once

namespace sky {

/// Registers the audio folder's component types (AudioSource), once.
void register_audio_types();

}  // namespace sky
