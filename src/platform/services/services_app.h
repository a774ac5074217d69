#pragma once
// The platform app that the remote configuration and analytics services hang
// off: its dependency check (which a phone may have to fix by updating a
// system component) and its default instance.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace sky {

class MainThreadDispatcher;
class ServiceTrace;

enum class DependencyStatus { Available, UnavailableOther };

/// The default app instance; nothing in the simulation depends on it.
struct ServicesAppInstance {
  std::string name = "[DEFAULT]";
};

class ServicesApp {
public:
  struct Settings {
    DependencyStatus status = DependencyStatus::Available;
    double latency = 0.1;  ///< real seconds until the check answers
    bool throws = false;   ///< starting the check throws std::runtime_error (a broken install)
  };

  ServicesApp(MainThreadDispatcher& dispatcher, const ServiceTrace& trace);

  /// Keys "status" ("available" or "unavailable"), "latency", "throws".
  void apply_settings(const nlohmann::json& section, const std::string& source_name);
  const Settings& settings() const { return settings_; }

  /// Checks (and would fix) the dependencies; `done(status)` runs at a pump.
  /// Throws std::runtime_error at once when the settings say so.
  void check_and_fix_dependencies(std::function<void(DependencyStatus)> done);
  const ServicesAppInstance& default_instance() const { return instance_; }

private:
  MainThreadDispatcher& dispatcher_;
  const ServiceTrace& trace_;
  Settings settings_;
  ServicesAppInstance instance_;
};

}  // namespace sky
