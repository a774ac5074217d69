/*
 * Shows the engine's basic services at work in one component. Start launches the Heartbeat
 * sequence, which ticks on game time, while the button, slider and pause operations run when
 * called. They report through show, which writes the log and, if there is one, the label.
 */
#include "app/demo_behaviours.h"

#include <cstdio>

#include "platform/base/log.h"
#include "platform/engine/world.h"
#include "platform/store/kv_store.h"

namespace sky {

namespace {
// Two decimals: 1.5 gives "1.50". A text longer than 31 characters is cut to fit the buffer.
std::string seconds_text(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", s);
  return buf;
}
}  // namespace

void DemoTicker::Start() {
  // The engine's one random source: the same --seed gives the same roll.
  debug_log("demo: started, dice roll " + std::to_string(world().random().range(1, 7)));
  start_sequence(Heartbeat());
}

Sequence DemoTicker::Heartbeat() {
  for (;;) {
    // A zero or negative interval counts as 1 s, so the endless loop still waits on each turn. The
    // field is read anew each time.
    co_await wait_seconds(interval > 0 ? interval : 1);
    ++ticks_;
    show("demo: tick " + std::to_string(ticks_) + " at game " + seconds_text(time().time()) + " s, real " +
         seconds_text(time().real_time()) + " s");
  }
}

void DemoTicker::OnButton() {
  ++clicks_;
  store().set_int("demo_clicks", clicks_);
  show("demo: button clicked " + std::to_string(clicks_) + (clicks_ == 1 ? " time" : " times"));
}

void DemoTicker::OnSlider(float value) {
  store().set_float("demo_volume", value);
  show("demo: slider at " + seconds_text(value));
}

void DemoTicker::Pause() {
  // Scale 0 halts game time, and with it the wait in Heartbeat.
  world().clock().set_time_scale(0);
  show("demo: paused (ticks wait for game time)");
}

void DemoTicker::Resume() {
  // Sets the normal speed, whatever scale was in force before Pause.
  world().clock().set_time_scale(1);
  show("demo: resumed");
}

void DemoTicker::show(const std::string& line) {
  debug_log(line);
  if (Text* t = status.get()) t->text = line;
}

void register_demo_ticker_type() {
  register_component<DemoTicker>("DemoTicker")
      .field("status", &DemoTicker::status, "label that shows the latest event (optional)")
      .field("interval", &DemoTicker::interval, "game seconds between ticks")
      .op("OnButton", &DemoTicker::OnButton)
      .op("OnSlider", &DemoTicker::OnSlider)
      .op("Pause", &DemoTicker::Pause)
      .op("Resume", &DemoTicker::Resume)
      .sequence("Heartbeat", &DemoTicker::Heartbeat);
}

}  // namespace sky
