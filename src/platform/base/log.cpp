/*
 * Sends log lines to one process-wide sink, or to stdout while none is set. LogCapture swaps
 * itself in as the sink and puts the previous one back, so nested captures must end in reverse
 * order.
 */
#include "platform/base/log.h"

#include <cstdio>

namespace sky {

namespace {
LogSink& current_sink() {
  static LogSink sink;
  return sink;
}
}  // namespace

void debug_log(std::string_view line) {
  auto& sink = current_sink();
  if (sink) {
    sink(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

LogSink set_log_sink(LogSink sink) {
  LogSink old = std::move(current_sink());
  current_sink() = std::move(sink);
  return old;
}

LogCapture::LogCapture() {
  previous_ = set_log_sink([this](std::string_view line) {
    text_.append(line);
    text_.push_back('\n');
  });
}

LogCapture::~LogCapture() { set_log_sink(std::move(previous_)); }

int LogCapture::count(std::string_view line) const {
  int n = 0;
  std::string_view all = text_;
  while (!all.empty()) {
    auto end = all.find('\n');
    if (all.substr(0, end) == line) ++n;
    // Without this break, npos + 1 would wrap to 0, nothing would be removed and the loop would
    // not end.
    if (end == std::string_view::npos) break;
    all.remove_prefix(end + 1);
  }
  return n;
}

bool LogCapture::contains(std::string_view line) const { return count(line) > 0; }

}  // namespace sky
