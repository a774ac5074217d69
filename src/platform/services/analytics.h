#pragma once
// The simulated analytics service: named events without parameters, each
// appended as one JSON line {"time":..,"session":..,"name":..} to a file in
// the data directory. The lines are written by the analytics' own writer
// thread; flush() (at quit, and at destruction) makes them durable. A write
// failure is reported in one log line, once, and later events are dropped.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/engine/worker_thread.h"

namespace sky {

class MainThreadDispatcher;
class ServiceTrace;
class SdkStateStore;

class Analytics {
public:
  /// Events go to `file` (created with its folder on first write). The
  /// session id is the run's number, counted in `state` across runs.
  Analytics(MainThreadDispatcher& dispatcher, const ServiceTrace& trace, SdkStateStore& state,
            std::filesystem::path file);
  ~Analytics();  ///< flushes
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  /// Key "enabled" (false drops every event).
  void apply_settings(const nlohmann::json& section, const std::string& source_name);

  /// Records `name` at the dispatcher's real time.
  void log_event(std::string_view name);
  /// Blocks until every event so far is written and flushed to the file.
  void flush();

  const std::string& session_id() const { return session_id_; }
  const std::filesystem::path& file() const { return file_; }

private:
  struct Writer;  ///< lives on the writer thread's side

  MainThreadDispatcher& dispatcher_;
  const ServiceTrace& trace_;
  std::filesystem::path file_;
  std::string session_id_;
  bool enabled_ = true;
  bool failure_reported_ = false;
  std::shared_ptr<Writer> writer_state_;
  WorkerThread writer_;  ///< last: joined first, while everything above still lives
};

}  // namespace sky
