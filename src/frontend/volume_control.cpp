#include "frontend/volume_control.h"

#include "mission/progress_store.h"
#include "platform/engine/reflection.h"
#include "platform/store/kv_store.h"

namespace sky {

namespace keys = progress::keys;

void VolumeControl::Start() {
  Slider* first = volumeSlider.get();
  Slider* second = volumeSlide2r.get();
  if (store().has_key(keys::Volume)) {
    const float v = store().get_float(keys::Volume, 0);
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
      .field("volumeSlider", &VolumeControl::volumeSlider)
      .field("volumeSlide2r", &VolumeControl::volumeSlide2r)
      .field("audioSource", &VolumeControl::audioSource)
      .field("audioSource1", &VolumeControl::audioSource1)
      .op("OnVolumeChanged", &VolumeControl::OnVolumeChanged);
  register_component<VolumeControl1>("VolumeControl1").base<VolumeControl>();
}

}  // namespace sky
