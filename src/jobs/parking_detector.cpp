/*
 * Measures how long the named car collider stays in the spot and shows it as a filling bar. Enter
 * starts the count, each stay callback adds a step and exit clears it, all through steps_inside_;
 * reaching the last step finishes the job and switches the detector's own object off.
 */
#include "jobs/parking_detector.h"

#include "platform/base/log.h"
#include "platform/engine/reflection.h"
#include "platform/physics/collider.h"
#include "platform/ui/widgets.h"

namespace sky {

namespace {
bool is_car(const Collider& other) { return other.game_object().name() == ParkingDetector::kCarCollider; }
}  // namespace

void ParkingDetector::OnTriggerEnter(Collider& other) {
  if (!is_car(other)) return;
  debug_log("Parked" + other.game_object().name());
  show_bar(true);
  // The count starts afresh on each entry, so only one unbroken stay fills the bar.
  steps_inside_ = 0;
  set_fill(0);
}

void ParkingDetector::OnTriggerStay(Collider& other) {
  if (!is_car(other)) return;
  // The fill grows by 1/250 a step; it is worked out from the count of
  // steps rather than summed, so that the bar is full on exactly the 250th.
  ++steps_inside_;
  // Step 125 gives 125 / 250 = 0.5 and step 250 gives exactly 1; the cast keeps this from being
  // integer division.
  set_fill(static_cast<float>(steps_inside_) / kStepsToPark);
  if (steps_inside_ < kStepsToPark) return;
  show_bar(false);
  if (AudioSource* source = refs_.get(audioSource, "audioSource")) source->PlayOneShot(carParkedAudio, kParkedVolume);
  refs_.set_active(LevelCompletePanel, "LevelCompletePanel", true);
  refs_.set_active(OutPanel, "OutPanel", true);
  // Without this the count would stay at 250 or above and the ending would repeat on every further
  // step.
  game_object().set_active(false);
}

void ParkingDetector::OnTriggerExit(Collider& other) {
  if (!is_car(other)) return;
  steps_inside_ = 0;
  set_fill(0);
  show_bar(false);
}

void ParkingDetector::show_bar(bool on) {
  refs_.set_active(Foreground, "Foreground", on);
  refs_.set_active(Background, "Background", on);
}

// Needs the bar object and an Image on it; a missing one is reported once and the count carries on
// regardless.
void ParkingDetector::set_fill(float fill) {
  GameObject* bar = refs_.get(Foreground, "Foreground");
  if (!bar) return;
  if (auto* image = bar->get_component<Image>()) image->set_fillAmount(fill);
  else refs_.report("Foreground (its Image)");
}

void register_parking_detector() {
  register_component<ParkingDetector>("ParkingDetector")
      .field("Background", &ParkingDetector::Background, "the back of the parking bar, shown while the car is in the spot")
      .field("Foreground", &ParkingDetector::Foreground, "the bar; Foreground's Image fill is the progress")
      .field("audioSource", &ParkingDetector::audioSource, "plays carParkedAudio when the car is parked")
      .field("carParkedAudio", &ParkingDetector::carParkedAudio, "played once at volume 0.9 when the bar is full (250 physics steps inside)")
      .field("LevelCompletePanel", &ParkingDetector::LevelCompletePanel, "shown when the bar is full")
      .field("OutPanel", &ParkingDetector::OutPanel, "shown with LevelCompletePanel when the bar is full");
}

}  // namespace sky
