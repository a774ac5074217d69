/*
 * Advances the boot progress bar once per frame and loads the menu when it is full. At 0.002 a
 * step an empty bar takes about 500 frames, a little over 8 seconds at 60 frames per second.
 */
#include "frontend/loading_wait1.h"

#include <string>

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"

namespace sky {

namespace {
constexpr float kStepPerFrame = 0.002f;
}

void LoadingWait1::Update() {
  Image* bar = full.get();
  if (!bar) return;
  bar->set_fillAmount(bar->fillAmount() + kStepPerFrame);  // the image clamps at 1
  // The cast drops the fraction, so a fill of 0.259 shows as 25.
  a = static_cast<std::int32_t>(bar->fillAmount() * 100);
  Text* label = percentage.get();
  if (label) label->text = std::to_string(a);
  // The exact comparison can be met because the clamp turns any overshoot into 1.
  if (bar->fillAmount() == 1) {
    // The bar never says 100: the menu is still to come.
    if (label) label->text = "98 %";
    world().scenes().load("Main Menu");
  }
}

void register_loading_wait1() {
  register_component<LoadingWait1>("LoadingWait1")
      .field("full", &LoadingWait1::full, "the bar; its fill amount is the progress")
      .field("percentage", &LoadingWait1::percentage, "the number under the bar")
      .field("a", &LoadingWait1::a, "the whole percentage last shown");
}

}  // namespace sky
