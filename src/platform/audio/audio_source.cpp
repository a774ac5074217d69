/*
 * Lets an object play clips by passing each request to the world's AudioSystem, which records it
 * and, with a device open, sounds it. Play and Stop act on the source's own clip, while
 * PlayOneShot adds sounds that Stop leaves alone. The only state kept here is playing_, which
 * answers isPlaying when there is no device to ask.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio_device.h"
#include "platform/engine/game_object.h"
#include "platform/base/log.h"
#include "platform/engine/transform.h"

namespace sky {

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

// Only the flag is cleared here; sounds on the device are ended by AudioSystem::end_of_frame,
// which finds the source switched off.
void AudioSource::OnDisable() { playing_ = false; }

void AudioSource::Play() {
  if (!clip) return;
  playing_ = !mute;
  world().system<AudioSystem>().start(*this, clip, false, 1);
}

void AudioSource::Stop() {
  playing_ = false;
  world().system<AudioSystem>().stop(*this);
}

// Without a device nothing reports a clip's end, so playing_ holds until Stop or OnDisable.
bool AudioSource::isPlaying() const {
  const AudioSystem* audio = world().find_system<AudioSystem>();
  if (audio && audio->has_device()) return audio->device_playing(*this);
  return playing_;
}

void AudioSource::PlayOneShot(AudioClipRef one_shot) { PlayOneShot(std::move(one_shot), 1); }

void AudioSource::PlayOneShot(AudioClipRef one_shot, float volume_scale) {
  if (!one_shot) return;
  world().system<AudioSystem>().start(*this, one_shot, true, volume_scale);
}

void register_audio_source_type() {
  // PlayOneShot is overloaded, so the typed pointer picks the version without a volume scale.
  void (AudioSource::*one_shot)(AudioClipRef) = &AudioSource::PlayOneShot;
  register_component<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip, "the clip played by Play (\"clip:...\")")
      .field("volume", &AudioSource::volume, "0..1, times the master volume")
      .field("loop", &AudioSource::loop, "starts again at the end")
      .field("mute", &AudioSource::mute, "silent: what it starts is recorded at volume 0 and not heard")
      .field("playOnAwake", &AudioSource::playOnAwake, "plays its clip when enabled")
      .field("spatialBlend", &AudioSource::spatialBlend, "0: heard the same everywhere (music, UI); 1: fades with distance and pans (blows, footsteps)")
      .field("minDistance", &AudioSource::minDistance, "Full volume up to `minDistance` metres, then falling as minDistance / distance; silent past `maxDistance`")
      .field("maxDistance", &AudioSource::maxDistance, "metres from the listener at which a spatial sound has faded out")
      .op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop)
      .op("PlayOneShot", one_shot);
}

}  // namespace sky
