#pragma once
// Everything a phone would give the game beyond the engine, in one object the
// engine owns: the main-thread dispatcher and the simulated ads SDK, consent
// SDK, remote configuration, analytics and timed rewards. Settings come from
// content/config/{ads,consent,services}.json and can be changed at run time.
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/phone/consent_information.h"
#include "platform/phone/mobile_ads.h"
#include "platform/services/analytics.h"
#include "platform/services/main_thread_dispatcher.h"
#include "platform/services/remote_config.h"
#include "platform/services/sdk_state_store.h"
#include "platform/services/service_trace.h"
#include "platform/services/services_app.h"
#include "platform/services/timed_rewards.h"
#include "platform/engine/worker_thread.h"

namespace sky {

class PhoneServices {
public:
  /// The remote configuration key of the ads network's frequency cap, in seconds (0: none).
  static constexpr const char* kFrequencyCapKey = "FullScreenAdCap";

  struct Options {
    std::filesystem::path content_dir;  ///< holds config/*.json and the remote document
    std::filesystem::path data_dir;     ///< analytics.jsonl goes here
    std::filesystem::path progress_db;  ///< the progress store's database file (SDK state table)
  };

  explicit PhoneServices(const Options& options);
  ~PhoneServices();  ///< flushes analytics
  PhoneServices(const PhoneServices&) = delete;
  PhoneServices& operator=(const PhoneServices&) = delete;

  /// Called by the engine once a frame with its real (unscaled) time in
  /// seconds: delivers every SDK callback that is due.
  void pump(double real_time) { dispatcher_.pump(real_time); }

  /// Run-time settings (the automation script's "ads" object). Keys of
  /// ads.json at the top level ("fill", "units", "device_memory_mb", ...),
  /// and the sections "consent", "remote_config", "dependencies",
  /// "analytics", "timed_rewards" and the flag "trace".
  void apply_settings(const nlohmann::json& settings);

  /// The runner's `--trace services`.
  void set_tracing(bool on) { trace_.set_enabled(on); }
  bool tracing() const { return trace_.enabled(); }

  /// At quit: makes every analytics event durable.
  void flush() { analytics_.flush(); }

  MainThreadDispatcher& dispatcher() { return dispatcher_; }
  MobileAds& ads() { return ads_; }
  ConsentInformation& consent() { return consent_; }
  ServicesApp& app() { return app_; }
  RemoteConfig& remote_config() { return remote_config_; }
  Analytics& analytics() { return analytics_; }
  TimedRewards& timed_rewards() { return timed_rewards_; }
  SdkStateStore& sdk_state() { return sdk_state_; }

private:
  void apply(const nlohmann::json& settings, const std::string& source_name, bool ads_at_top);

  ServiceTrace trace_;
  MainThreadDispatcher dispatcher_;
  WorkerThread io_;
  SdkStateStore sdk_state_;
  MobileAds ads_;
  ConsentInformation consent_;
  ServicesApp app_;
  RemoteConfig remote_config_;
  Analytics analytics_;
  TimedRewards timed_rewards_;
};

}  // namespace sky
