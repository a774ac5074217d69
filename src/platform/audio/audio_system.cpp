/*
 * Turns play requests into a record and, once a device is open, into mixer channels. Each sound
 * started on the device becomes a Voice that ties its channel to its source; end_of_frame walks
 * the voices to drop finished ones and refresh volume and pan. Voices are added only with a device
 * open and device_ is not reset afterwards, which is why device_playing and mixer_volume use it
 * unchecked.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"

namespace sky {

AudioSystem::AudioSystem(World& world) : world_(world) {}
// Defined here because destroying device_ needs the full AudioDevice type, which the header only
// declares.
AudioSystem::~AudioSystem() = default;

bool AudioSystem::open_device() {
  if (device_) return true;
  std::string error;
  device_ = AudioDevice::open(world_.content_dir() / "sounds", &error);
  if (!device_) debug_log("audio: no sound device (" + error + "); the game plays on without sound");
  return device_ != nullptr;
}

void AudioSystem::set_suspended(bool suspended) {
  if (device_) device_->pause_all(suspended);
}

// At 4096 entries the oldest 2048 go before the new one is added, leaving 2049; dropping half at a
// time keeps the costly shift rare.
void AudioSystem::record(PlayedSound s) {
  // A long session plays sounds without end: the record keeps the newest
  // ones, the counts stay exact.
  if (played_.size() >= kRecordedSounds) played_.erase(played_.begin(), played_.begin() + kRecordedSounds / 2);
  auto it = counts_.find(s.clip);
  if (it == counts_.end()) it = counts_.emplace(s.clip, 0).first;
  ++it->second;
  played_.push_back(std::move(s));
}

int AudioSystem::count(std::string_view clip) const {
  auto it = counts_.find(clip);
  return it == counts_.end() ? 0 : it->second;
}

// Volume times scale is clamped before the master volume applies. Volume 0.8, scale 1 and master
// 0.5 give 0.4; at 4 m with minDistance 1 and blend 1 the fade is 0.25, so 0.1 is heard, while
// blend 0.5 gives 0.4 * 0.625 = 0.25.
float AudioSystem::heard_volume(const AudioSource& source, float volume_scale, float* pan) const {
  if (pan) *pan = 0;
  if (source.mute) return 0;
  float v = std::clamp(source.volume * volume_scale, 0.0f, 1.0f) * master_volume_;
  const float blend = std::clamp(source.spatialBlend, 0.0f, 1.0f);
  const Transform* listener = listener_.get();
  if (blend <= 0 || !listener) return v;
  const Vec3 to_source = source.transform().position() - listener->position();
  const float d = glm::length(to_source);
  float fade = 1;
  if (d > source.maxDistance) fade = 0;
  else if (d > source.minDistance) fade = source.minDistance / d;
  // Pan stays 0 when source and listener nearly coincide, as dividing by d would give no usable
  // direction.
  if (pan && d > 1e-4f) *pan = blend * glm::dot(to_source / d, listener->right());
  return v * (1 - blend + blend * fade);
}

void AudioSystem::start(AudioSource& source, const AudioClipRef& clip, bool one_shot, float volume_scale) {
  // Recorded before the device check, so silent runs have it too; the recorded volume leaves out
  // master volume and distance.
  record({source.game_object().name(), clip.name, one_shot, source.mute ? 0 : source.volume * volume_scale,
          world_.clock().time()});
  if (!device_) return;
  // A source has one clip of its own at a time, while its one-shots may overlap.
  if (!one_shot) stop(source);
  std::string error;
  if (!device_->load(clip.name, &error)) {
    if (reported_clips_.insert(clip.name).second) debug_log("audio: clip \"" + clip.name + "\" cannot play: " + error);
    return;
  }
  float pan = 0;
  const float v = heard_volume(source, volume_scale, &pan);
  const int channel = device_->play(clip.name, !one_shot && source.loop, v, pan);
  if (channel < 0) return;  // every channel busy: this sound is dropped
  // A channel reused by the mixer belongs to its new sound only.
  std::erase_if(voices_, [&](const Voice& x) { return x.channel == channel; });
  voices_.push_back({Ref<AudioSource>(&source), channel, one_shot, volume_scale});
}

void AudioSystem::stop(AudioSource& source) {
  if (!device_) return;
  std::erase_if(voices_, [&](const Voice& v) {
    if (v.source.get() != &source || v.one_shot) return false;
    device_->stop(v.channel);
    return true;
  });
}

bool AudioSystem::device_playing(const AudioSource& source) const {
  for (const Voice& v : voices_)
    if (v.source.get() == &source && !v.one_shot && device_->playing(v.channel)) return true;
  return false;
}

float AudioSystem::mixer_volume(const AudioSource& source) const {
  for (auto it = voices_.rbegin(); it != voices_.rend(); ++it)
    if (it->source.get() == &source && device_->playing(it->channel)) return device_->mixer_volume(it->channel);
  return -1;
}

void AudioSystem::end_of_frame() {
  if (!device_) return;
  std::erase_if(voices_, [&](const Voice& v) {
    AudioSource* s = v.source.get();
    if (!device_->playing(v.channel)) return true;
    // A source that is destroyed or switched off takes its sounds with it.
    if (!s || !s->is_active_and_enabled()) {
      device_->stop(v.channel);
      return true;
    }
    float pan = 0;
    // The scale is kept per voice, so a one-shot stays scaled while its source moves or changes
    // volume.
    const float volume = heard_volume(*s, v.scale, &pan);
    device_->set_volume(v.channel, volume, pan);
    return false;
  });
}

}  // namespace sky
