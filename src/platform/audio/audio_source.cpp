#include "platform/audio/audio_source.h"

#include "platform/engine/game_object.h"

namespace sky {

void AudioSystem::record(PlayedSound s) { played_.push_back(std::move(s)); }

int AudioSystem::count(std::string_view clip) const {
  int n = 0;
  for (auto& p : played_)
    if (p.clip == clip) ++n;
  return n;
}

void AudioSource::Awake() {
  if (playOnAwake && clip) Play();
}

void AudioSource::Play() {
  if (!clip) return;
  playing_ = !mute;
  world().system<AudioSystem>().record({game_object().name(), clip.name, false, mute ? 0 : volume, time().time()});
}

void AudioSource::Stop() { playing_ = false; }

void AudioSource::PlayOneShot(AudioClipRef one_shot) { PlayOneShot(std::move(one_shot), 1); }

void AudioSource::PlayOneShot(AudioClipRef one_shot, float volume_scale) {
  if (!one_shot) return;
  world().system<AudioSystem>().record(
      {game_object().name(), one_shot.name, true, mute ? 0 : volume * volume_scale, time().time()});
}

void register_audio_types() {
  static bool done = false;
  if (done) return;
  done = true;
  void (AudioSource::*one_shot)(AudioClipRef) = &AudioSource::PlayOneShot;
  register_component<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("mute", &AudioSource::mute)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop)
      .op("PlayOneShot", one_shot);
}

}  // namespace sky
