#pragma once
// The settings panel's two volume sliders: restored from the stored
// "Volume" at start, and every move sets the game's audio source and stores
// the value. VolumeControl1 is the same component under a second name.
#include "platform/audio/audio_source.h"
#include "platform/engine/component.h"
#include "platform/ui/widgets.h"

namespace sky {

class VolumeControl : public Behaviour {
public:
  Ref<Slider> volumeSlider;
  Ref<Slider> volumeSlide2r;
  Ref<AudioSource> audioSource;   ///< the source the sliders set
  Ref<AudioSource> audioSource1;  ///< set only from the stored volume at start

  void Start() override;
  void OnVolumeChanged(float volume);
};

class VolumeControl1 : public VolumeControl {};

void register_volume_control();

}  // namespace sky
