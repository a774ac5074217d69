#pragma once
// The one way the game reads JSON (scenes, templates, the build list,
// scripts, settings, the remote document): every fault of the text (syntax,
// a number past double range, nesting too deep to handle) becomes one line,
// and only regular files are opened.
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sky {

/// Deeper nesting is refused before parsing: printing, copying and reading
/// such values recurses once per level.
inline constexpr int kMaxJsonDepth = 200;

/// The byte where nesting first goes past kMaxJsonDepth, or npos. Brackets
/// inside strings do not count. For readers that hand JSON to another
/// library's parser (glTF), which recurses without a limit.
size_t json_too_deep_at(std::string_view text);

struct JsonReadOptions {
  bool comments = false;  ///< allow // and /* */ comments
};

/// Parses `text`. On a fault returns false and sets `error` to one line
/// starting with `label`, e.g. "scenes/A.json: bad JSON at byte 12: ...".
bool parse_json(std::string_view text, std::string_view label, nlohmann::json& out, std::string* error,
                JsonReadOptions options = {});

/// Reads a whole regular file (not a folder, FIFO or device). On a fault
/// returns false with one line naming `label` in `error`.
bool read_text_file(const std::filesystem::path& file, std::string_view label, std::string& out, std::string* error);

/// read_text_file, then parse_json.
bool read_json_file(const std::filesystem::path& file, std::string_view label, nlohmann::json& out,
                    std::string* error, JsonReadOptions options = {});

}  // namespace sky
