/*
 * Fetches a JSON document of settings, holds its values back until they are activated, and answers
 * lookups from them or from configured defaults. The file is read on the I/O worker, and the
 * outcome comes back through the dispatcher to finish_fetch(), which fills fetched_ on the frame
 * thread. activate() then copies fetched_ to active_, the map that lookups search first. Queued
 * callbacks hold a bare this, so the object has to outlive them or the dispatcher be cleared
 * first.
 */
#include "platform/services/remote_config.h"

#include <algorithm>
#include <cctype>
#include "platform/engine/content_path.h"
#include "platform/engine/json_file.h"
#include "platform/base/log.h"
#include "platform/services/main_thread_dispatcher.h"
#include "platform/services/service_trace.h"
#include "platform/services/settings_file.h"
#include "platform/engine/worker_thread.h"

namespace sky {

namespace {
std::string lower(std::string text) {
  // tolower() is undefined for a negative char, so each byte goes in as unsigned char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Remote values are texts; other JSON scalars are read as their JSON text.
std::string value_text(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "";
  return value.dump();
}

struct FetchOutcome {
  bool success = false;
  std::map<std::string, std::string, std::less<>> values;
  std::string error;
};

// Runs on the I/O worker: touches nothing but the file.
FetchOutcome read_document(const std::filesystem::path& file, const std::string& label) {
  FetchOutcome outcome;
  nlohmann::json document;
  if (!read_json_file(file, label, document, &outcome.error)) return outcome;
  if (!document.is_object()) {
    outcome.error = label + " is not a JSON object";
    return outcome;
  }
  for (auto& [key, value] : document.items()) outcome.values[key] = value_text(value);
  outcome.success = true;
  return outcome;
}
}  // namespace

bool ConfigValue::boolean_value() const {
  static const char* const truthy[] = {"1", "true", "t", "yes", "y", "on"};
  // The whole text has to match once lowered: "Yes" is true, while "1.0" or a word with a blank
  // around it is false.
  std::string word = lower(text);
  return std::any_of(std::begin(truthy), std::end(truthy), [&](const char* t) { return word == t; });
}

RemoteConfig::RemoteConfig(MainThreadDispatcher& dispatcher, WorkerThread& io,
                           const ServiceTrace& trace, std::filesystem::path content_dir,
                           std::filesystem::path data_dir)
    : dispatcher_(dispatcher), io_(io), trace_(trace), content_dir_(std::move(content_dir)),
      data_dir_(std::move(data_dir)) {
  settings_.source = "config/remote_config.json";
}

void RemoteConfig::apply_settings(const nlohmann::json& section, const std::string& source_name) {
  SettingsReader read(section, source_name);
  settings_.source = read.text("source", settings_.source.string());
  settings_.fetch_latency = read.number("fetch_latency", settings_.fetch_latency);
  settings_.activate_latency = read.number("activate_latency", settings_.activate_latency);
  settings_.cache_expiry = read.number("cache_expiry", settings_.cache_expiry);
  if (read.has("defaults")) {
    const nlohmann::json defaults = read.object("defaults");
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
      // Defaults merge into the earlier ones: a key not named here keeps its value, and one of the
      // wrong type is reported and keeps what it had.
      if (it->is_string()) settings_.defaults[it.key()] = it->get<std::string>();
      else if (it->is_number() || it->is_boolean()) settings_.defaults[it.key()] = it->dump();
      else SettingsReader(defaults, source_name + " defaults").report(it.key(), "a text, a number or a bool");
    }
  }
  // -1 stands for no successful fetch, which fetch() tests with >= 0. Values already fetched or
  // active stay in use.
  last_success_time_ = -1;
}

std::filesystem::path RemoteConfig::source_path() const {
  if (settings_.source.is_absolute()) return settings_.source;
  return content_dir_ / settings_.source;
}

std::string RemoteConfig::source_label() const {
  if (settings_.source.is_absolute() && is_inside(content_dir_, settings_.source))
    return std::filesystem::relative(settings_.source, content_dir_).generic_string();
  return settings_.source.generic_string();
}

// The document may only come from the content folder or the data folder.
bool RemoteConfig::allowed_source(std::filesystem::path& path, std::string& error) const {
  const std::filesystem::path& source = settings_.source;
  if (source.is_absolute()) {
    if (is_inside(content_dir_, source) || (!data_dir_.empty() && is_inside(data_dir_, source))) {
      path = source;
      return true;
    }
    error = "source \"" + source.string() + "\" is outside the content and data folders";
    return false;
  }
  if (resolve_inside(content_dir_, source.string(), path, &error)) return true;
  error = "source " + error;
  return false;
}

void RemoteConfig::fetch(std::function<void(bool)> done) {
  fetch(settings_.cache_expiry, std::move(done));
}

void RemoteConfig::fetch(double cache_expiry_seconds, std::function<void(bool)> done) {
  // Age counts from the last good read, as cached answers do not renew it. After a success at 100
  // with an expiry of 43200, calls before 43300 are cached; an expiry of 0 reads the file again,
  // since 0 < 0 is false.
  bool cached = last_success_time_ >= 0 && dispatcher_.now() - last_success_time_ < cache_expiry_seconds;
  const std::string label = source_label();
  trace_.line("remote", "fetch", label, "pending", {ServiceTrace::Detail("cached", cached)});
  if (cached) {
    // A cached answer is posted, not called here, so done runs from pump() as it does after a
    // read. The pending flag is left alone, so a following activate() reports false if those
    // values are already active.
    dispatcher_.post_after(0, [this, done = std::move(done)] {
      last_status_ = FetchStatus::Success;
      trace_.line("remote", "fetch.done", source_label(), "ok", {ServiceTrace::Detail("cached", true)});
      if (done) done(true);
    });
    return;
  }
  // Both the normal answer and the late one need done, so the two lambdas share it.
  auto shared_done = std::make_shared<std::function<void(bool)>>(std::move(done));
  std::filesystem::path path;
  std::string refused;
  if (!allowed_source(path, refused)) {
    // A refused source fails through done after the usual latency, like a failed read, and not at
    // the call.
    dispatcher_.post_after(settings_.fetch_latency, [this, refused, shared_done] {
      finish_fetch(false, {}, refused, *shared_done);
    });
    return;
  }
  // The first lambda runs on the worker and works on its own copies of path and label; members are
  // touched in the callback it returns, which pump() runs.
  dispatcher_.post_work(
      io_, settings_.fetch_latency,
      [this, path, label, shared_done]() -> MainThreadDispatcher::Callback {
        // std::function needs a copyable target and the inner lambda is const, so the outcome sits
        // behind a shared pointer, through which its values can still be moved out.
        auto outcome = std::make_shared<FetchOutcome>(read_document(path, label));
        return [this, outcome, shared_done] {
          finish_fetch(outcome->success, std::move(outcome->values), outcome->error, *shared_done);
        };
      },
      [this, shared_done] { finish_fetch(false, {}, "the read did not finish", *shared_done); });
}

void RemoteConfig::finish_fetch(bool success, Values values, const std::string& error,
                                const std::function<void(bool)>& done) {
  // State is settled before done runs, so done may call activate() or last_fetch_status(). A
  // failure leaves fetched_, its pending flag and last_success_time_ alone: an earlier good fetch
  // can still be activated and still counts for the cache.
  if (success) {
    fetched_ = std::move(values);
    fetched_pending_ = true;
    last_success_time_ = dispatcher_.now();
    last_status_ = FetchStatus::Success;
    trace_.line("remote", "fetch.done", source_label(), "ok",
                {ServiceTrace::Detail("keys", static_cast<int>(fetched_.size()))});
  } else {
    last_status_ = FetchStatus::Failure;
    debug_log("remote config: fetch failed: " + error);
    trace_.line("remote", "fetch.done", source_label(), "error",
                {ServiceTrace::Detail("message", error)});
  }
  if (done) done(success);
}

void RemoteConfig::activate(std::function<void(bool)> done) {
  trace_.line("remote", "activate", "", "pending");
  dispatcher_.post_after(settings_.activate_latency, [this, done = std::move(done)] {
    // The flag is read at delivery, so a fetch that finishes after the call but before this point
    // is included. active_ is replaced whole: a key the new document lacks falls back to its
    // default.
    bool activated = fetched_pending_;
    if (activated) {
      active_ = fetched_;
      fetched_pending_ = false;
    }
    trace_.line("remote", "activate.done", "", "ok", {ServiceTrace::Detail("activated", activated)});
    if (done) done(activated);
  });
}

ConfigValue RemoteConfig::peek_value(std::string_view key) const {
  ConfigValue value;
  // An active key wins even when its text is empty, as after a JSON null, and so hides the
  // default.
  if (auto it = active_.find(key); it != active_.end()) {
    value.text = it->second;
    value.source = ConfigValue::Source::Remote;
  } else if (auto d = settings_.defaults.find(key); d != settings_.defaults.end()) {
    value.text = d->second;
    value.source = ConfigValue::Source::Default;
  }
  return value;
}

ConfigValue RemoteConfig::get_value(std::string_view key) const {
  const ConfigValue value = peek_value(key);
  const char* source = value.source == ConfigValue::Source::Remote    ? "remote"
                       : value.source == ConfigValue::Source::Default ? "default"
                                                                      : "static";
  trace_.line("remote", "get_value", key, "ok",
              {ServiceTrace::Detail("value", value.text), ServiceTrace::Detail::word("source", source)});
  return value;
}

}  // namespace sky
