#pragma once
// Audio sources: the component that plays clips on its object, through the
// world's AudioSystem (audio_system.h), which records and mixes them.
#include "platform/audio/audio_system.h"
#include "platform/engine/assets.h"
#include "platform/engine/component.h"

namespace sky {

class AudioSource : public Behaviour {
public:
  AudioClipRef clip;
  float volume = 1;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;
  /// 0: heard the same everywhere (music, UI); 1: fades with distance and pans (blows, footsteps).
  float spatialBlend = 0;
  /// Full volume up to `minDistance` metres, then falling as minDistance / distance; silent past `maxDistance`.
  float minDistance = 1;
  float maxDistance = 100;

  void Play();
  void Stop();
  void PlayOneShot(AudioClipRef one_shot);
  void PlayOneShot(AudioClipRef one_shot, float volume_scale);
  bool isPlaying() const;

  /// Switching a source on plays its clip when it plays on awake, so
  /// activating a voiceover object speaks it.
  void OnEnable() override;
  void OnDisable() override;

private:
  bool playing_ = false;
};

/// Registers AudioSource.
void register_audio_source_type();

}  // namespace sky
