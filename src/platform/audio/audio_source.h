#pragma once
// Audio sources. Sound goes through an audio backend: a silent one that
// records what played (headless runs and tests), or a device one in a window.
#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/world.h"

namespace sky {

/// One sound started by a source.
struct PlayedSound {
  std::string object;  ///< name of the source's object
  std::string clip;    ///< clip name
  bool one_shot = false;
  float volume = 1;
  double time = 0;     ///< game time at which it started
};

/// Where sounds go. The silent backend only records them.
class AudioSystem : public System {
public:
  explicit AudioSystem(World& world) : world_(world) {}
  /// Overall volume, 0..1 (the listener's volume).
  float master_volume() const { return master_volume_; }
  void set_master_volume(float v) { master_volume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
  void record(PlayedSound s);
  const std::vector<PlayedSound>& played() const { return played_; }
  void clear_played() { played_.clear(); }
  /// How many times a clip was played (any source).
  int count(std::string_view clip) const;

private:
  World& world_;
  float master_volume_ = 1;
  std::vector<PlayedSound> played_;
};

class AudioSource : public Behaviour {
public:
  AudioClipRef clip;
  float volume = 1;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;

  void Play();
  void Stop();
  void PlayOneShot(AudioClipRef one_shot);
  void PlayOneShot(AudioClipRef one_shot, float volume_scale);
  bool isPlaying() const { return playing_; }

  void Awake() override;

private:
  bool playing_ = false;
};

void register_audio_types();

}  // namespace sky
