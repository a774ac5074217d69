#pragma once
// Plugs the phone services into a world: one PhoneServices per World, pumped
// once a frame right after input with the engine's real time, so every SDK
// callback runs on the frame thread at the same point of the frame.
#include <filesystem>
#include <memory>

#include "platform/phone/phone_services.h"
#include "platform/engine/world.h"

namespace sky {

class ServicesSystem : public System {
public:
  explicit ServicesSystem(World& world);
  ~ServicesSystem() override;

  /// Where analytics go (`data_dir`) and the progress database whose SDK
  /// state table keeps consent answers and the session count (`progress_db`;
  /// empty: kept in memory for this run). Call before the first services();
  /// a later call starts fresh services, dropping pending callbacks.
  void configure(std::filesystem::path data_dir, std::filesystem::path progress_db);

  /// Run-time settings (PhoneServices::apply_settings) given to the services
  /// the moment they are made, as if the content's config files held them.
  void set_settings_at_start(nlohmann::json settings) { settings_at_start_ = std::move(settings); }

  /// The services, made on first use; without configure() they keep their
  /// state in memory and write analytics under the temp folder.
  PhoneServices& services();
  bool has_services() const { return services_ != nullptr; }

  void after_input() override;

private:
  World& world_;
  std::filesystem::path data_dir_;
  std::filesystem::path progress_db_;
  nlohmann::json settings_at_start_;
  std::unique_ptr<PhoneServices> services_;
};

}  // namespace sky
