/*
 * Simulates a consent SDK, from the status check to the stored answer. update() settles the status
 * and whether a form can be had, load_form() hands one out, and its show() ends in a dismissal,
 * either automatic after a delay or when answer_form() passes on the player's choice. The SDK
 * object, its forms and the posted steps share one state object, and results reach the caller
 * through the dispatcher. A successful update() has to come before load_form(), because no form
 * counts as available until then.
 */
#include "platform/phone/consent_information.h"

#include "platform/services/main_thread_dispatcher.h"
#include "platform/services/sdk_state_store.h"
#include "platform/services/service_trace.h"
#include "platform/services/settings_file.h"

namespace sky {

using Detail = ServiceTrace::Detail;

const char* to_string(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::Unknown: return "unknown";
    case ConsentStatus::Required: return "required";
    case ConsentStatus::NotRequired: return "not_required";
    case ConsentStatus::Obtained: return "obtained";
  }
  return "?";
}

namespace {
const char* geography_word(DebugGeography g) {
  switch (g) {
    case DebugGeography::Disabled: return "disabled";
    case DebugGeography::EEA: return "eea";
    case DebugGeography::NotEEA: return "not_eea";
  }
  return "?";
}
}  // namespace

// The state behind the SDK object and its forms. It may outlive the SDK object, since forms and
// pending steps hold it too; `alive` tells them that the SDK has gone. The three services are held
// by reference and must outlast their use here.
struct ConsentInformation::Shared {
  Shared(MainThreadDispatcher& d, const ServiceTrace& t, SdkStateStore& s) : dispatcher(d), trace(t), state(s) {}
  MainThreadDispatcher& dispatcher;
  const ServiceTrace& trace;
  SdkStateStore& state;
  bool alive = true;
  Settings settings;
  ConsentStatus status = ConsentStatus::Unknown;
  bool form_available = false;
  bool user_answers = false;
  // The dismissal callback of the form on screen while it waits for the player.
  std::function<void(const FormError*)> waiting;

  // A missing entry compares unequal, so it counts as no stored consent.
  bool stored_obtained() const { return state.get("consent", "status") == std::optional<std::string>("obtained"); }

  // Posts `step` unless the SDK is gone by the time it is due.
  void post(double delay, std::function<void()> step) {
    // The flag is captured by plain address, so `step` must itself hold the shared pointer to this
    // object, as the steps posted below do. Without it the check could read freed memory.
    dispatcher.post_after(delay, [alive = &alive, step = std::move(step)] { if (*alive) step(); });
  }

  // The form's answer, however it was given: the automatic one after
  // answer_after, or the player's in a window. Runs at a pump.
  void dismiss(const std::string& answer, const std::function<void(const FormError*)>& dismissed) {
    // Both "consent" and "decline" count as Obtained; which one it was is kept under "choice".
    // "close" changes nothing, so a status of Required stays Required. The status is updated
    // before the callback runs, so the callback can read the new one.
    if (answer != "close") {
      status = ConsentStatus::Obtained;
      state.set("consent", "status", "obtained");
      state.set("consent", "choice", answer);
    }
    trace.line("consent", "show_form.dismissed", "", "ok",
               {Detail::word("answer", answer), Detail::word("status", to_string(status))});
    if (dismissed) dismissed(nullptr);
  }
};

namespace {
// The answers accepted both from the settings and from answer_form().
bool is_answer(const std::string& answer) { return answer == "consent" || answer == "decline" || answer == "close"; }
}  // namespace

ConsentInformation::ConsentInformation(MainThreadDispatcher& dispatcher, const ServiceTrace& trace,
                                       SdkStateStore& state)
    : shared_(std::make_shared<Shared>(dispatcher, trace, state)) {
  // Consent stored by an earlier run counts at once, before any update().
  if (shared_->stored_obtained()) shared_->status = ConsentStatus::Obtained;
}

// Steps still pending find the flag down and do nothing, so their callbacks are not called.
ConsentInformation::~ConsentInformation() { shared_->alive = false; }

void ConsentInformation::apply_settings(const nlohmann::json& section, const std::string& source_name) {
  SettingsReader read(section, source_name);
  auto& s = shared_->settings;
  s.region = read.text("region", s.region);
  if (s.region != "eea" && s.region != "not_eea") {
    read.report("region", "\"eea\" or \"not_eea\"");
    // A bad region falls back to "eea", not to the region set before: "not_eea" followed by an
    // unknown word gives "eea". A bad user_answer below likewise becomes "consent".
    s.region = "eea";
  }
  s.test_device = read.flag("test_device", s.test_device);
  s.form_available = read.flag("form_available", s.form_available);
  s.user_answer = read.text("user_answer", s.user_answer);
  if (!is_answer(s.user_answer)) {
    read.report("user_answer", "\"consent\", \"decline\" or \"close\"");
    s.user_answer = "consent";
  }
  s.answer_after = read.number("answer_after", s.answer_after);
  s.latency = read.number("latency", s.latency);
  s.update_error = read.text("update_error", s.update_error);
  s.load_error = read.text("load_error", s.load_error);
  s.show_error = read.text("show_error", s.show_error);
}

const ConsentInformation::Settings& ConsentInformation::settings() const { return shared_->settings; }

void ConsentInformation::update(const ConsentRequestParameters& parameters,
                                std::function<void(const FormError*)> done) {
  auto shared = shared_;
  shared->trace.line("consent", "update", "", "pending",
                     {Detail::word("debug_geography", geography_word(parameters.consent_debug_settings.debug_geography)),
                      Detail("under_age", parameters.tag_for_under_age_of_consent)});
  // The latency is taken now, but the other settings are read when the step runs, so changes made
  // in between still count.
  shared->post(shared->settings.latency, [shared, parameters, done = std::move(done)] {
    const auto& s = shared->settings;
    // A failed update leaves the status and the form's availability as they were.
    if (!s.update_error.empty()) {
      FormError error{1, s.update_error};
      shared->trace.line("consent", "update.done", "", "error", {Detail("message", error.message)});
      if (done) done(&error);
      return;
    }
    bool in_eea = s.region == "eea";
    auto debug = parameters.consent_debug_settings.debug_geography;
    // The debug geography overrides the region on a test device only. With region "not_eea",
    // test_device on and a debug geography of EEA, the player counts as inside the EEA.
    if (s.test_device && debug != DebugGeography::Disabled) in_eea = debug == DebugGeography::EEA;
    // The order matters: stored consent wins over region and age, and the under-age tag makes
    // consent NotRequired even inside the EEA.
    if (shared->stored_obtained()) shared->status = ConsentStatus::Obtained;
    else if (in_eea && !parameters.tag_for_under_age_of_consent) shared->status = ConsentStatus::Required;
    else shared->status = ConsentStatus::NotRequired;
    // Copied from the settings here and nowhere else; load_form() tests this copy, so it fails
    // before the first successful update().
    shared->form_available = s.form_available;
    shared->trace.line("consent", "update.done", "", "ok",
                       {Detail::word("status", to_string(shared->status)),
                        Detail("form_available", shared->form_available)});
    if (done) done(nullptr);
  });
}

bool ConsentInformation::is_consent_form_available() const { return shared_->form_available; }

ConsentStatus ConsentInformation::consent_status() const { return shared_->status; }

void ConsentInformation::load_form(std::function<void(std::shared_ptr<ConsentForm>, const FormError*)> done) {
  auto shared = shared_;
  shared->trace.line("consent", "load_form", "", "pending");
  shared->post(shared->settings.latency, [shared, done = std::move(done)] {
    // A configured error takes precedence over the missing form.
    std::string message = shared->settings.load_error;
    if (message.empty() && !shared->form_available) message = "No consent form is available.";
    if (!message.empty()) {
      FormError error{2, message};
      shared->trace.line("consent", "load_form.done", "", "error", {Detail("message", error.message)});
      if (done) done(nullptr, &error);
      return;
    }
    shared->trace.line("consent", "load_form.done", "", "ok");
    // Every load makes a new form, which matters because a form can be shown only once.
    if (done) done(std::make_shared<ConsentForm>(shared), nullptr);
  });
}

// Forgets the stored answer as well as the status. The form becomes unavailable too, so update()
// must succeed again before the next load_form().
void ConsentInformation::reset() {
  shared_->state.erase("consent", "status");
  shared_->state.erase("consent", "choice");
  shared_->status = ConsentStatus::Unknown;
  shared_->form_available = false;
  shared_->trace.line("consent", "reset", "", "ok");
}

// Read when a form is shown; a form already waiting for the player goes on waiting after a switch.
void ConsentInformation::set_user_answers(bool on) { shared_->user_answers = on; }

bool ConsentInformation::user_answers() const { return shared_->user_answers; }

// show() never stores an empty callback, so a non-empty one means that a form is waiting. A form
// that answers itself does not count.
bool ConsentInformation::form_on_screen() const { return static_cast<bool>(shared_->waiting); }

// Takes the player's answer. False means that no form was waiting or the word is unknown; an
// unknown word leaves the form up.
bool ConsentInformation::answer_form(const std::string& answer) {
  auto shared = shared_;
  if (!shared->waiting || !is_answer(answer)) return false;
  auto dismissed = std::move(shared->waiting);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly. The form is
  // thus gone at once, and a second answer before the dismissal runs gets false.
  shared->waiting = nullptr;
  shared->post(0, [shared, answer, dismissed = std::move(dismissed)] { shared->dismiss(answer, dismissed); });
  return true;
}

// Shows the form or reports why it can't. The first reason found is the one reported: the
// configured error, then a form already used, then another form waiting. With the SDK gone, the
// callback is not called at all.
void ConsentForm::show(std::function<void(const FormError*)> dismissed) {
  auto shared = shared_;
  if (!shared->alive) return;
  std::string message = shared->settings.show_error;
  if (message.empty() && used_) message = "The consent form has already been shown.";
  // One form on screen at a time: a second one could only be answered blind.
  if (message.empty() && shared->waiting) message = "Another consent form is on screen.";
  // Set even when the show fails, so a form refused because another was up cannot be tried again;
  // a new one must be loaded.
  used_ = true;
  shared->trace.line("consent", "show_form", "", message.empty() ? "pending" : "error");
  if (!message.empty()) {
    shared->post(0, [shared, message, dismissed = std::move(dismissed)] {
      FormError error{3, message};
      shared->trace.line("consent", "show_form.dismissed", "", "error", {Detail("message", error.message)});
      if (dismissed) dismissed(&error);
    });
    return;
  }
  if (shared->user_answers) {
    // An empty callback would read as no form on screen, so a do-nothing one takes its place.
    shared->waiting = dismissed ? std::move(dismissed) : [](const FormError*) {};
    return;
  }
  // Fixed at the time of showing; a settings change during the delay does not alter this answer.
  std::string answer = shared->settings.user_answer;
  shared->post(shared->settings.answer_after, [shared, answer, dismissed = std::move(dismissed)] {
    shared->dismiss(answer, dismissed);
  });
}

}  // namespace sky
