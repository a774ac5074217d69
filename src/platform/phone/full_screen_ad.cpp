/*
 * Carries a full-screen ad through load, show and close as a state machine, reporting each outcome
 * to the subclass through virtual hooks. A load ends in Loaded or Failed, and only a Loaded ad can
 * be shown, which leads to Showing and then Done, or straight to Done if presentation fails. The
 * shared context records which ad is on screen and when the last capped one went up, so ads affect
 * each other through it.
 */
#include "platform/phone/full_screen_ad.h"

#include <string_view>

namespace sky {

using Detail = ServiceTrace::Detail;

// Only the pointer kind is stored, so the text must outlive the ad, as a string literal does.
FullScreenAd::FullScreenAd(std::shared_ptr<AdContext> context, std::string unit_id, const char* kind)
    : context_(std::move(context)), unit_id_(std::move(unit_id)), kind_(kind) {}

void FullScreenAd::trace(const char* event, const char* result,
                         std::initializer_list<Detail> details) const {
  context_->trace.line("ads", std::string(kind_) + "." + event, unit_id_, result, details);
}

void FullScreenAd::start_load(bool hold) {
  if (destroyed_ || !context_->alive) return;
  unit_ = context_->settings.for_unit(unit_id_);
  state_ = State::Loading;
  trace("load", "pending");
  // Fixed before the wait: a load started 59 s into a 60 s cap gets no fill even if its latency
  // runs past the cap.
  const bool refused = capped();  // the network decides when the request reaches it
  auto answer = [refused](FullScreenAd& self) {
    if (self.unit_.fill && !refused) {
      self.state_ = State::Loaded;
      self.trace("loaded", "ok");
      self.load_answered(nullptr);
    } else {
      self.state_ = State::Failed;
      AdError error{3, self.unit_.no_fill_message};
      self.trace("failed_to_load", "error", {Detail("code", error.code), Detail("message", error.message)});
      self.load_answered(&error);
    }
  };
  // The strong pointer keeps an ownerless ad alive until its answer; this path bypasses the
  // context's post, so it tests destroyed_ itself.
  if (hold) {
    context_->dispatcher.post_after(unit_.load_latency, [self = shared_from_this(), answer] {
      if (!self->destroyed_) answer(*self);
    });
  } else {
    context_->post(unit_.load_latency, shared_from_this(), answer);
  }
}

bool FullScreenAd::start_show() {
  if (destroyed_ || !context_->alive) return false;
  if (state_ != State::Loaded) {
    trace("show", "ignored", {Detail::word("reason", "not_loaded")});
    return false;
  }
  // The first matching reason wins, and a non-empty message is what marks a failure.
  AdError failure{0, ""};
  if (unit_.present_fails) failure = {1, unit_.present_fail_message};
  else if (context_->waiting_for_consent()) failure = {1, "The consent form is on screen."};
  else if (capped()) failure = {1, "The ad has expired."};  // served before another one went up inside the cap
  else if (context_->full_screen_busy()) failure = {2, "Another ad is already showing."};
  if (!failure.message.empty()) {
    state_ = State::Done;  // a failed presentation uses the ad up
    trace("show", "error", {Detail("message", failure.message)});
    context_->post(0, shared_from_this(), [failure](FullScreenAd& self) { self.presentation_failed(failure); });
    return true;
  }
  state_ = State::Showing;
  if (counts_for_cap()) context_->last_full_screen_at = context_->dispatcher.now();
  // Each show has its own number, so a timer left from show 1 cannot close the same ad during show
  // 2 after a reload.
  int serial = ++show_serial_;
  context_->showing = std::static_pointer_cast<ShowingAd>(shared_from_this());
  trace("show", "ok", {Detail("auto_close_after", unit_.auto_close_after)});
  context_->post(0, shared_from_this(), [](FullScreenAd& self) { self.opened(); });
  if (unit_.auto_close_after >= 0 && !context_->user_closes) {
    context_->post(unit_.auto_close_after, shared_from_this(), [serial](FullScreenAd& self) { self.close(serial); });
  }
  return true;
}

// Compares the text; a plain comparison of kind_ with the literal would compare addresses.
bool FullScreenAd::counts_for_cap() const { return std::string_view(kind_) != "rewarded"; }

bool FullScreenAd::capped() const { return counts_for_cap() && context_->full_screen_capped(); }

void FullScreenAd::close_by_user() {
  if (destroyed_ || !context_->alive || state_ != State::Showing) return;
  int serial = show_serial_;
  context_->post(0, shared_from_this(), [serial](FullScreenAd& self) { self.close(serial); });
}

// State and showing are cleared before closing(), so a closed handler no longer finds this ad on
// screen. A second close for the same show finds Done and returns.
void FullScreenAd::close(int serial) {
  if (state_ != State::Showing || serial != show_serial_) return;
  state_ = State::Done;
  if (context_->showing.lock().get() == this) context_->showing.reset();
  closing();
}

// Does not call closing(), so destroying an ad on screen gives no closed callback.
void FullScreenAd::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  if (context_->showing.lock().get() == this) context_->showing.reset();
  if (context_->alive) trace("destroy", "ok");
}

}  // namespace sky
