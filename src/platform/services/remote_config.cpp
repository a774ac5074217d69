#include "platform/services/remote_config.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/engine/log.h"
#include "platform/services/main_thread_dispatcher.h"
#include "platform/services/service_trace.h"
#include "platform/services/settings_file.h"
#include "platform/services/worker_thread.h"

namespace sky {

namespace {
std::string lower(std::string text) {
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
FetchOutcome read_document(const std::filesystem::path& file) {
  FetchOutcome outcome;
  std::ifstream in(file);
  if (!in) {
    outcome.error = "cannot read " + file.string();
    return outcome;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto document = nlohmann::json::parse(text.str(), nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    outcome.error = file.string() + " is not a JSON object";
    return outcome;
  }
  for (auto& [key, value] : document.items()) outcome.values[key] = value_text(value);
  outcome.success = true;
  return outcome;
}
}  // namespace

bool ConfigValue::boolean_value() const {
  static const char* const truthy[] = {"1", "true", "t", "yes", "y", "on"};
  std::string word = lower(text);
  return std::any_of(std::begin(truthy), std::end(truthy), [&](const char* t) { return word == t; });
}

RemoteConfig::RemoteConfig(MainThreadDispatcher& dispatcher, WorkerThread& io,
                           const ServiceTrace& trace, std::filesystem::path content_dir)
    : dispatcher_(dispatcher), io_(io), trace_(trace), content_dir_(std::move(content_dir)) {
  settings_.source = "config/remote_config.json";
}

void RemoteConfig::apply_settings(const nlohmann::json& section, const std::string& source_name) {
  SettingsReader read(section, source_name);
  settings_.source = read.text("source", settings_.source.string());
  settings_.fetch_latency = read.number("fetch_latency", settings_.fetch_latency);
  settings_.activate_latency = read.number("activate_latency", settings_.activate_latency);
  settings_.cache_expiry = read.number("cache_expiry", settings_.cache_expiry);
  last_success_time_ = -1;
}

std::filesystem::path RemoteConfig::source_path() const {
  if (settings_.source.is_absolute()) return settings_.source;
  return content_dir_ / settings_.source;
}

void RemoteConfig::fetch(std::function<void(bool)> done) {
  fetch(settings_.cache_expiry, std::move(done));
}

void RemoteConfig::fetch(double cache_expiry_seconds, std::function<void(bool)> done) {
  auto path = source_path();
  bool cached = last_success_time_ >= 0 && dispatcher_.now() - last_success_time_ < cache_expiry_seconds;
  trace_.line("remote", "fetch", path.string(), "pending", {ServiceTrace::Detail("cached", cached)});
  if (cached) {
    dispatcher_.post_after(0, [this, done = std::move(done)] {
      last_status_ = FetchStatus::Success;
      trace_.line("remote", "fetch.done", source_path().string(), "ok",
                  {ServiceTrace::Detail("cached", true)});
      if (done) done(true);
    });
    return;
  }
  auto shared_done = std::make_shared<std::function<void(bool)>>(std::move(done));
  dispatcher_.post_work(
      io_, settings_.fetch_latency,
      [this, path, shared_done]() -> MainThreadDispatcher::Callback {
        auto outcome = std::make_shared<FetchOutcome>(read_document(path));
        return [this, outcome, shared_done] {
          finish_fetch(outcome->success, std::move(outcome->values), outcome->error, *shared_done);
        };
      },
      [this, shared_done] { finish_fetch(false, {}, "the read did not finish", *shared_done); });
}

void RemoteConfig::finish_fetch(bool success, Values values, const std::string& error,
                                const std::function<void(bool)>& done) {
  if (success) {
    fetched_ = std::move(values);
    fetched_pending_ = true;
    last_success_time_ = dispatcher_.now();
    last_status_ = FetchStatus::Success;
    trace_.line("remote", "fetch.done", source_path().string(), "ok",
                {ServiceTrace::Detail("keys", static_cast<int>(fetched_.size()))});
  } else {
    last_status_ = FetchStatus::Failure;
    debug_log("remote config: fetch failed: " + error);
    trace_.line("remote", "fetch.done", source_path().string(), "error",
                {ServiceTrace::Detail("message", error)});
  }
  if (done) done(success);
}

void RemoteConfig::activate(std::function<void(bool)> done) {
  trace_.line("remote", "activate", "", "pending");
  dispatcher_.post_after(settings_.activate_latency, [this, done = std::move(done)] {
    bool activated = fetched_pending_;
    if (activated) {
      active_ = fetched_;
      fetched_pending_ = false;
    }
    trace_.line("remote", "activate.done", "", "ok", {ServiceTrace::Detail("activated", activated)});
    if (done) done(activated);
  });
}

ConfigValue RemoteConfig::get_value(std::string_view key) const {
  ConfigValue value;
  auto it = active_.find(key);
  if (it != active_.end()) {
    value.text = it->second;
    value.source = ConfigValue::Source::Remote;
  }
  trace_.line("remote", "get_value", key, "ok",
              {ServiceTrace::Detail("value", value.text),
               ServiceTrace::Detail::word("source", value.source == ConfigValue::Source::Remote ? "remote" : "static")});
  return value;
}

}  // namespace sky
