/*
 * Builds the one-line records of SDK calls and writes them to the debug log while tracing is on.
 * Each Detail turns its value into text when constructed, line() checks the switch, and format()
 * joins the fields with single blanks. Quoting keeps free text from being mistaken for a field
 * boundary.
 */
#include "platform/services/service_trace.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/engine/number_text.h"

namespace sky {

namespace {
// JSON escaping also turns a line break into \n, so a text cannot split the trace line.
std::string quoted(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

// A subject with blanks or quotes would break the fields apart: quote it.
std::string subject_field(std::string_view subject) {
  if (subject.empty()) return "-";
  if (subject.find_first_of(" \t\n\"") != std::string_view::npos) return quoted(subject);
  return std::string(subject);
}
}  // namespace

std::string shortest_number(double value) { return shortest_decimal(value); }

ServiceTrace::Detail::Detail(std::string_view k, std::string_view text) : key(k), value(quoted(text)) {}
// Without this overload a literal would pick the bool one, since pointer to bool is a built-in
// conversion and beats the one to string_view.
ServiceTrace::Detail::Detail(std::string_view k, const char* text) : Detail(k, std::string_view(text)) {}
ServiceTrace::Detail::Detail(std::string_view k, const std::string& text)
    : Detail(k, std::string_view(text)) {}
ServiceTrace::Detail::Detail(std::string_view k, double number) : key(k), value(shortest_number(number)) {}
ServiceTrace::Detail::Detail(std::string_view k, long long number) : key(k), value(std::to_string(number)) {}
// An int argument would otherwise be ambiguous between double, long long and bool.
ServiceTrace::Detail::Detail(std::string_view k, int number) : key(k), value(std::to_string(number)) {}
ServiceTrace::Detail::Detail(std::string_view k, bool flag) : key(k), value(flag ? "true" : "false") {}

ServiceTrace::Detail ServiceTrace::Detail::word(std::string_view k, std::string_view word) {
  // The word goes in unquoted, so it must hold no blanks.
  Detail d;
  d.key = k;
  d.value = word;
  return d;
}

std::string ServiceTrace::format(std::string_view sdk, std::string_view operation,
                                 std::string_view subject, std::string_view result,
                                 std::initializer_list<Detail> details) {
  std::string text = "@";
  text.append(sdk).append(" ").append(operation).append(" ");
  text.append(subject_field(subject)).append(" ").append(result);
  // Details keep the caller's order. An activation with an empty subject gives "@remote
  // activate.done - ok activated=true".
  for (const auto& d : details) text.append(" ").append(d.key).append("=").append(d.value);
  return text;
}

void ServiceTrace::line(std::string_view sdk, std::string_view operation, std::string_view subject,
                        std::string_view result, std::initializer_list<Detail> details) const {
  if (!enabled_) return;
  debug_log(format(sdk, operation, subject, result, details));
}

}  // namespace sky
