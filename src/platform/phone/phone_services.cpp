/*
 * Builds the simulated services on one dispatcher and one trace, loads their settings files, and
 * ties the ads to the consent form and the remote configuration. The services file and run-time
 * changes share one path that hands each named section to its service; at run time the remaining
 * keys go to the ads.
 */
#include "platform/phone/phone_services.h"

#include <cmath>
#include <cstdlib>

#include "platform/services/settings_file.h"

namespace sky {

namespace {
// Keys that are not ads settings. A section added to apply() belongs here too, or its key would
// also be passed to the ads.
const char* const sections[] = {"consent", "remote_config", "dependencies", "analytics", "timed_rewards", "trace"};

/// A number of seconds from a remote value; anything else is no cap.
double seconds_or_zero(const std::string& text) {
  // The whole text must be a finite number: "60" gives 60, while "60s", "inf" and an empty text
  // give 0.
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == 0 && std::isfinite(v) ? v : 0;
}
}  // namespace

PhoneServices::PhoneServices(const Options& options)
    : sdk_state_(options.progress_db),
      ads_(dispatcher_, trace_),
      consent_(dispatcher_, trace_, sdk_state_),
      app_(dispatcher_, trace_),
      remote_config_(dispatcher_, io_, trace_, options.content_dir, options.data_dir),
      analytics_(dispatcher_, trace_, sdk_state_, options.data_dir / "analytics.jsonl"),
      timed_rewards_(dispatcher_, trace_) {
  auto config = options.content_dir / "config";
  auto ads_file = config / "ads.json";
  auto consent_file = config / "consent.json";
  auto services_file = config / "services.json";
  ads_.apply_settings(load_settings_file(ads_file), ads_file.string());
  consent_.apply_settings(load_settings_file(consent_file), consent_file.string());
  // Applied after consent.json, so a consent section in this file comes second.
  apply(load_settings_file(services_file), services_file.string(), false);
  // The network's cap is a publisher setting kept in the remote configuration
  // (its default in services.json, a fetched value over it).
  ads_.set_consent_pending([this] { return consent_.form_on_screen(); });
  // Looked up at each call, so a newly fetched cap counts from the next check without registering
  // again.
  ads_.set_frequency_cap([this] { return seconds_or_zero(remote_config_.peek_value(kFrequencyCapKey).text); });
}

PhoneServices::~PhoneServices() { analytics_.flush(); }

void PhoneServices::apply_settings(const nlohmann::json& settings) {
  apply(settings, "run-time settings", true);
}

void PhoneServices::apply(const nlohmann::json& settings, const std::string& source_name, bool ads_at_top) {
  if (!settings.is_object()) return;
  SettingsReader read(settings, source_name);
  if (read.has("consent")) consent_.apply_settings(read.object("consent"), source_name + " consent");
  if (read.has("dependencies")) app_.apply_settings(read.object("dependencies"), source_name + " dependencies");
  if (read.has("remote_config"))
    remote_config_.apply_settings(read.object("remote_config"), source_name + " remote_config");
  if (read.has("analytics")) analytics_.apply_settings(read.object("analytics"), source_name + " analytics");
  if (read.has("timed_rewards"))
    timed_rewards_.apply_settings(read.object("timed_rewards"), source_name + " timed_rewards");
  if (read.has("trace")) trace_.set_enabled(read.flag("trace", trace_.enabled()));
  if (!ads_at_top) return;
  // Works on a copy, since settings is const. With "fill" and "trace" given, only "fill" is left
  // for the ads; with "trace" alone nothing is left and the ads are not touched.
  nlohmann::json ads = settings;
  for (const char* key : sections) ads.erase(key);
  if (!ads.empty()) ads_.apply_settings(ads, source_name);
}

}  // namespace sky
