#pragma once
// Trace lines of the simulated SDKs: one line per SDK call and per callback,
// written through sky::debug_log while tracing is on. The format is fixed in
// src/platform/phone/TRACE.md:
//   @<sdk> <operation> <subject> <result>[ <key>=<value>]...
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace sky {

class ServiceTrace {
public:
  /// One `key=value` detail. Text values are written quoted (JSON escaping);
  /// numbers, booleans and enum words are written bare.
  struct Detail {
    Detail(std::string_view k, std::string_view text);  ///< quoted
    Detail(std::string_view k, const char* text);       ///< quoted
    Detail(std::string_view k, const std::string& text);
    Detail(std::string_view k, double number);
    Detail(std::string_view k, long long number);
    Detail(std::string_view k, int number);
    Detail(std::string_view k, bool flag);
    /// A bare word (an enum name such as `required`, a size such as `320x50`).
    static Detail word(std::string_view k, std::string_view word);

    std::string key;
    std::string value;

  private:
    Detail() = default;
  };

  bool enabled() const { return enabled_; }
  void set_enabled(bool on) { enabled_ = on; }

  /// Writes one line when tracing is on. `sdk` is ads, consent, remote,
  /// analytics or rewards; an empty subject is written as "-".
  void line(std::string_view sdk, std::string_view operation, std::string_view subject,
            std::string_view result, std::initializer_list<Detail> details = {}) const;

  /// The line itself (also used by tests).
  static std::string format(std::string_view sdk, std::string_view operation,
                            std::string_view subject, std::string_view result,
                            std::initializer_list<Detail> details = {});

private:
  bool enabled_ = false;
};

/// Shortest decimal form of a number ("1", "2.5", "0.1").
std::string shortest_number(double value);

}  // namespace sky
