#pragma once
// The simulated consent SDK. The user's region and their answer to the form
// come from settings (content/config/consent.json); "obtained" is kept in the
// SDK state table of the progress database, so it holds across runs.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sky {

class MainThreadDispatcher;
class ServiceTrace;
class SdkStateStore;

enum class ConsentStatus { Unknown, Required, NotRequired, Obtained };
enum class DebugGeography { Disabled, EEA, NotEEA };

const char* to_string(ConsentStatus status);

struct ConsentDebugSettings {
  DebugGeography debug_geography = DebugGeography::Disabled;
  std::vector<std::string> test_device_hashed_ids;
};

struct ConsentRequestParameters {
  bool tag_for_under_age_of_consent = false;
  ConsentDebugSettings consent_debug_settings;
};

struct FormError {
  int error_code = 0;
  std::string message;
};

class ConsentForm;

class ConsentInformation {
public:
  struct Settings {
    std::string region = "eea";      ///< "eea" or "not_eea": where the simulated user is
    bool test_device = false;        ///< true: the request's debug geography replaces the region
    bool form_available = true;      ///< a form is configured (after a good update)
    std::string user_answer = "consent";  ///< "consent", "decline" (both give obtained) or "close" (stays required)
    double answer_after = 2;         ///< real seconds the shown form takes to be answered (not when the user answers)
    double latency = 0.3;            ///< real seconds for an update or a form load
    std::string update_error;        ///< non-empty: updates fail with this message
    std::string load_error;          ///< non-empty: form loads fail with this message
    std::string show_error;          ///< non-empty: shown forms fail with this message
  };

  ConsentInformation(MainThreadDispatcher& dispatcher, const ServiceTrace& trace, SdkStateStore& state);
  ~ConsentInformation();

  /// Keys as in Settings.
  void apply_settings(const nlohmann::json& section, const std::string& source_name);
  const Settings& settings() const;

  /// Updates the consent information; `done(error)` runs at a pump (error null on success).
  void update(const ConsentRequestParameters& parameters, std::function<void(const FormError* error)> done);
  /// False until an update has succeeded.
  bool is_consent_form_available() const;
  /// Unknown until an update, except that a stored "obtained" is known at once.
  ConsentStatus consent_status() const;
  /// Loads a form; `done(form, nullptr)` or `done(nullptr, &error)` at a pump.
  void load_form(std::function<void(std::shared_ptr<ConsentForm> form, const FormError* error)> done);
  /// Forgets the stored answer (status Unknown until the next update).
  void reset();

  /// Window mode: a shown form stays on screen until the player answers it
  /// through answer_form(); user_answer and answer_after are not used then.
  void set_user_answers(bool on);
  bool user_answers() const;
  /// True while a shown form waits for the player's answer.
  bool form_on_screen() const;
  /// The player's answer to the form on screen: "consent", "decline" or
  /// "close". It takes the same path as the automatic answer (the form goes
  /// at once, its dismissal callback follows at the next pump). False when
  /// no form is on screen or the answer is none of the three.
  bool answer_form(const std::string& answer);

  struct Shared;

private:
  std::shared_ptr<Shared> shared_;
};

/// A loaded form; it can be shown once.
class ConsentForm {
public:
  explicit ConsentForm(std::shared_ptr<ConsentInformation::Shared> shared) : shared_(std::move(shared)) {}
  /// Shows the form; `dismissed(error)` runs when the user has answered
  /// (after "answer_after" real seconds, or when the player answers it in a
  /// window), error null on success.
  void show(std::function<void(const FormError* error)> dismissed);

private:
  std::shared_ptr<ConsentInformation::Shared> shared_;
  bool used_ = false;
};

}  // namespace sky
