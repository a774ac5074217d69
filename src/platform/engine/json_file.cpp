/*
 * Turns files and text into JSON values. Reading checks that the path is a regular file and loads
 * it whole; parsing measures the nesting depth before the text reaches nlohmann's parser. Both
 * return false on a fault and, if the caller passed an error pointer, leave a message there that
 * starts with the label.
 */
#include "platform/engine/json_file.h"

#include <fstream>
#include <sstream>

namespace sky {

// Counts both kinds of bracket together and does not check that they match, which is left to the
// parser. For 201 opening brackets in a row it returns 200, the index of the last one.
size_t json_too_deep_at(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // Skips the escaped character, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

bool parse_json(std::string_view text, std::string_view label, nlohmann::json& out, std::string* error,
                JsonReadOptions options) {
  auto fail = [&](const std::string& why) {
    if (error) *error = std::string(label) + ": bad JSON" + why;
    return false;
  };
  if (const size_t at = json_too_deep_at(text); at != std::string_view::npos)
    return fail(" at byte " + std::to_string(at + 1) + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                " levels");
  try {
    out = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/true, options.comments);
  } catch (const nlohmann::json::parse_error& e) {
    return fail(" at byte " + std::to_string(e.byte) + ": " + e.what());
  } catch (const nlohmann::json::exception& e) {
    // A number past double range, for one.
    return fail(std::string(": ") + e.what());
  }
  return true;
}

bool read_text_file(const std::filesystem::path& file, std::string_view label, std::string& out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = std::string(label) + ": " + why;
    return false;
  };
  // A folder throws on read and a FIFO blocks forever: look before opening.
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) return fail("cannot read the file (it does not exist)");
  if (!std::filesystem::is_regular_file(status)) return fail("not a regular file");
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot read the file");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return fail("cannot read the file");
  out = std::move(text).str();
  return true;
}

bool read_json_file(const std::filesystem::path& file, std::string_view label, nlohmann::json& out,
                    std::string* error, JsonReadOptions options) {
  std::string text;
  // Stops at the first fault, so error keeps the message of the read and the parser never sees
  // text that was not loaded.
  return read_text_file(file, label, text, error) && parse_json(text, label, out, error, options);
}

}  // namespace sky
