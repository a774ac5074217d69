/*
 * Simulates the dependency check of the services' app, with an outcome, delay and optional
 * exception taken from settings. The answer travels through the dispatcher, so a caller gets it
 * from a later pump.
 */
#include "platform/services/services_app.h"

#include <stdexcept>

#include "platform/services/main_thread_dispatcher.h"
#include "platform/services/service_trace.h"
#include "platform/services/settings_file.h"

namespace sky {

ServicesApp::ServicesApp(MainThreadDispatcher& dispatcher, const ServiceTrace& trace)
    : dispatcher_(dispatcher), trace_(trace) {}

void ServicesApp::apply_settings(const nlohmann::json& section, const std::string& source_name) {
  SettingsReader read(section, source_name);
  // The present status serves as the fallback, so a missing or non-text key maps back to itself
  // below.
  std::string current = settings_.status == DependencyStatus::Available ? "available" : "unavailable";
  std::string status = read.text("status", current);
  if (status == "available") {
    settings_.status = DependencyStatus::Available;
  } else if (status == "unavailable") {
    settings_.status = DependencyStatus::UnavailableOther;
  } else {
    // An unknown word is reported and leaves the status unchanged.
    read.report("status", "\"available\" or \"unavailable\"");
  }
  settings_.latency = read.number("latency", settings_.latency);
  settings_.throws = read.flag("throws", settings_.throws);
}

void ServicesApp::check_and_fix_dependencies(std::function<void(DependencyStatus)> done) {
  // This path throws before anything is posted, so done is not called for it.
  if (settings_.throws) {
    trace_.line("remote", "check_dependencies", "", "error", {ServiceTrace::Detail("message", "throws")});
    throw std::runtime_error("the services' dependency check could not start");
  }
  trace_.line("remote", "check_dependencies", "", "pending");
  // Status is copied now, so settings applied while the check is pending do not change its answer.
  DependencyStatus status = settings_.status;
  dispatcher_.post_after(settings_.latency, [this, status, done = std::move(done)] {
    trace_.line("remote", "check_dependencies.done", "", "ok",
                {ServiceTrace::Detail::word("status", status == DependencyStatus::Available ? "available" : "unavailable")});
    if (done) done(status);
  });
}

}  // namespace sky
