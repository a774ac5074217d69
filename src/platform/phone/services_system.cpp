#include "platform/phone/services_system.h"

#include <system_error>
#include <unistd.h>

namespace sky {

ServicesSystem::ServicesSystem(World& world) : world_(world) {}

ServicesSystem::~ServicesSystem() = default;

void ServicesSystem::configure(std::filesystem::path data_dir, std::filesystem::path progress_db) {
  data_dir_ = std::move(data_dir);
  progress_db_ = std::move(progress_db);
  if (services_) {
    // Settings and tracing of the old services carry over only through the caller.
    const bool tracing = services_->tracing();
    services_.reset();
    services().set_tracing(tracing);
  }
}

PhoneServices& ServicesSystem::services() {
  if (!services_) {
    if (data_dir_.empty()) {
      // No configured place: one folder per process, so parallel test runs never share a file.
      std::error_code ec;
      data_dir_ = std::filesystem::temp_directory_path(ec) / ("skyrope-services-" + std::to_string(::getpid()));
    }
    PhoneServices::Options options;
    options.content_dir = world_.content_dir();
    options.data_dir = data_dir_;
    options.progress_db = progress_db_;
    services_ = std::make_unique<PhoneServices>(options);
    if (!settings_at_start_.is_null()) services_->apply_settings(settings_at_start_);
    // Latencies count from the dispatcher's clock: bring it to now, not to 0.
    services_->pump(world_.clock().real_time());
  }
  return *services_;
}

void ServicesSystem::after_input() {
  if (services_) services_->pump(world_.clock().real_time());
}

}  // namespace sky
