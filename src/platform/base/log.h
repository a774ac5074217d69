#pragma once
// The debug log: plain lines, no levels or prefixes. The game's texts are
// written exactly as they stand; the runner's own lines start with '@'.
#include <functional>
#include <string>
#include <string_view>

namespace sky {

/// Writes one line to the current log sink (standard output by default).
void debug_log(std::string_view line);

/// Where log lines go. One process-wide sink, set by the runner or a test.
using LogSink = std::function<void(std::string_view line)>;

/// Replaces the sink; returns the previous one. An empty sink means stdout.
LogSink set_log_sink(LogSink sink);

/// Captures every line written while it lives (tests); restores the old sink.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::string& text() const { return text_; }     ///< all lines, '\n' after each
  bool contains(std::string_view line) const;            ///< a whole line equal to `line`
  int count(std::string_view line) const;                ///< how many whole lines equal `line`
  void clear() { text_.clear(); }

private:
  std::string text_;
  LogSink previous_;
};

}  // namespace sky
