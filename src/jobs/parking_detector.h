#pragma once
// The parking spot: the car's "parkcollider" has to stay inside for a run of
// physics steps while a bar fills; leaving empties it, and a full bar ends
// the job with a sound and the level-complete panel.
#include "jobs/scene_refs.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/component.h"

namespace sky {

class Collider;

class ParkingDetector : public Behaviour {
public:
  static constexpr const char* kCarCollider = "parkcollider";  ///< name of the object the spot waits for
  static constexpr int kStepsToPark = 250;                     ///< physics steps inside that fill the bar
  static constexpr float kParkedVolume = 0.9f;

  Ref<GameObject> Background, Foreground;  ///< the bar; Foreground's Image fill is the progress
  Ref<AudioSource> audioSource;
  AudioClipRef carParkedAudio;
  Ref<GameObject> LevelCompletePanel, OutPanel;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

private:
  void show_bar(bool on);
  void set_fill(float fill);

  int steps_inside_ = 0;
  SceneRefs refs_{*this};
};

void register_parking_detector();

}  // namespace sky
