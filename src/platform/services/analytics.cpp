/*
 * Turns each named event into a JSON line and appends it to a file from a worker thread. log_event
 * builds the line on the calling thread and posts the append through the dispatcher, which brings
 * a failure back as a callback to log. The file handle and error state live in Writer, shared by
 * pointer with the queued jobs; the session id and flags stay with Analytics.
 */
#include "platform/services/analytics.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/log.h"
#include "platform/services/main_thread_dispatcher.h"
#include "platform/services/sdk_state_store.h"
#include "platform/services/service_trace.h"
#include "platform/services/settings_file.h"

namespace sky {

// Touched only on the writer thread.
struct Analytics::Writer {
  std::filesystem::path path;
  std::FILE* file = nullptr;
  bool broken = false;
  std::string error;

  ~Writer() {
    if (file) std::fclose(file);
  }

  // Returns false the first time a write fails (later events are dropped).
  bool append(const std::string& line) {
    // Reports success once broken, so that only the first failed append yields an error to pass
    // on.
    if (broken) return true;
    if (!file) {
      std::error_code ignored;
      // The error can be ignored because a missing folder makes fopen fail just below.
      if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
      file = std::fopen(path.string().c_str(), "a");
      if (!file) return fail(std::strerror(errno));
    }
    if (std::fputs(line.c_str(), file) == EOF || std::fputc('\n', file) == EOF) {
      return fail(std::strerror(errno));
    }
    return true;
  }

  void flush() {
    if (file && std::fflush(file) != 0 && !broken) fail(std::strerror(errno));
  }

  bool fail(const char* reason) {
    broken = true;
    error = reason;
    return false;
  }
};

Analytics::Analytics(MainThreadDispatcher& dispatcher, const ServiceTrace& trace,
                     SdkStateStore& state, std::filesystem::path file)
    : dispatcher_(dispatcher), trace_(trace), file_(std::move(file)),
      writer_state_(std::make_shared<Writer>()) {
  writer_state_->path = file_;
  // The first run gets session 1, and a stored "7" makes this run 8. The new count is stored at
  // once, so a run without events uses up a number too.
  long long sessions = 0;
  if (auto stored = state.get("analytics", "sessions")) sessions = std::atoll(stored->c_str());
  ++sessions;
  state.set("analytics", "sessions", std::to_string(sessions));
  session_id_ = std::to_string(sessions);
}

Analytics::~Analytics() { flush(); }

void Analytics::apply_settings(const nlohmann::json& section, const std::string& source_name) {
  SettingsReader read(section, source_name);
  enabled_ = read.flag("enabled", enabled_);
}

void Analytics::log_event(std::string_view name) {
  if (!enabled_) {
    trace_.line("analytics", "log_event", name, "ignored", {ServiceTrace::Detail::word("reason", "disabled")});
    return;
  }
  // The ordered type keeps the keys in this order, and dump escapes line breaks inside a name, so
  // a record stays on one line.
  nlohmann::ordered_json record = {{"time", dispatcher_.now()}, {"session", session_id_}, {"name", std::string(name)}};
  std::string line = record.dump();
  trace_.line("analytics", "log_event", name, "ok", {ServiceTrace::Detail("session", session_id_)});
  // The outcome comes back through the dispatcher so a failure is reported
  // at the same frame in every run.
  dispatcher_.post_work(writer_, 0, [this, writer = writer_state_, line]() -> MainThreadDispatcher::Callback {
    // Runs on the writer thread; an empty callback means there is nothing to do on the
    // dispatcher's side.
    if (writer->append(line)) return {};
    std::string error = writer->error;
    return [this, error] {
      if (failure_reported_) return;
      failure_reported_ = true;
      debug_log("analytics: cannot write " + file_.string() + " (" + error + "); events are dropped");
    };
  });
}

void Analytics::flush() {
  // Goes through the same worker as the appends, so the file handle is used by that thread alone
  // while events are logged; drain then makes the caller wait.
  writer_.submit([writer = writer_state_] { writer->flush(); });
  writer_.drain();
}

}  // namespace sky
