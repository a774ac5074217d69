#include "frontend/volume_control.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "mission/progress_store.h"
#include "platform/engine/reflection.h"
#include "platform/store/kv_store.h"

namespace sky {

namespace keys = progress::keys;

namespace {

/// The stored volume, kept within 0..1; none when the key is absent or holds no number.
std::optional<float> stored_volume(const KeyValueStore& store) {
  if (!store.has_key(keys::Volume)) return std::nullopt;
  float v = store.get_float(keys::Volume, NAN);
  // A whole number (a hand-edited save, a seed file) is still a volume.
  if (std::isnan(v)) {
    const int a = store.get_int(keys::Volume, 0), b = store.get_int(keys::Volume, 1);
    if (a == b) v = static_cast<float>(a);  // neither fallback came back: it is an int
  }
  if (std::isnan(v)) return std::nullopt;
  return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

void VolumeControl::Start() {
  Slider* first = volumeSlider.get();
  Slider* second = volumeSlide2r.get();
  if (const std::optional<float> stored = stored_volume(store())) {
    const float v = *stored;
    if (first) first->set_value_without_notify(v);
    if (second) second->set_value_without_notify(v);
    if (AudioSource* s = audioSource.get()) s->volume = v;
    if (AudioSource* s = audioSource1.get()) s->volume = v;
  } else {
    // First run: the sliders show the scene's volumes, crosswise; nothing is written.
    if (first && audioSource1) first->set_value_without_notify(audioSource1->volume);
    if (second && audioSource) second->set_value_without_notify(audioSource->volume);
  }
  // Subscribed only now, so that restoring the sliders above stores nothing.
  const Binding changed{Ref<Component>(this), "OnVolumeChanged", nullptr};
  if (first) first->onValueChanged.push_back(changed);
  if (second) second->onValueChanged.push_back(changed);
}

void VolumeControl::OnVolumeChanged(float volume) {
  if (AudioSource* s = audioSource.get()) s->volume = volume;
  store().set_float(keys::Volume, volume);
}

void register_volume_control() {
  register_component<VolumeControl>("VolumeControl")
      .field("volumeSlider", &VolumeControl::volumeSlider, "first volume slider (0 to 1); restored from the save, stores every change")
      .field("volumeSlide2r", &VolumeControl::volumeSlide2r, "second volume slider (0 to 1); restored from the save, stores every change")
      .field("audioSource", &VolumeControl::audioSource, "the source the sliders set")
      .field("audioSource1", &VolumeControl::audioSource1, "set only from the stored volume at start")
      .op("OnVolumeChanged", &VolumeControl::OnVolumeChanged);
  register_component<VolumeControl1>("VolumeControl1").base<VolumeControl>();
}

}  // namespace sky
