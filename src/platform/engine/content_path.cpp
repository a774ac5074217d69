/*
 * Joins a name to its folder and refuses it unless the result resolves to a place inside.
 * resolve_inside first rejects names by their form, then is_inside compares both paths once
 * resolved has made them absolute.
 */
#include "platform/engine/content_path.h"

#include <algorithm>

namespace sky {

namespace fs = std::filesystem;

namespace {

// Empty when there is no answer (a relative path once the working folder
// itself is gone): never an exception, which would end the game.
fs::path resolved(const fs::path& p) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(p, ec);
  if (ec) return {};
  fs::path out = fs::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal() : out;
}

}  // namespace

bool is_inside(const fs::path& folder, const fs::path& path) {
  const fs::path root = resolved(folder);
  const fs::path target = resolved(path);
  if (root.empty() || target.empty()) return false;
  auto r = root.begin(), t = target.begin();
  // Compared part by part, not as text, so /data/content2 does not count as inside /data/content;
  // the folder itself does.
  for (; r != root.end(); ++r, ++t) {
    if (r->empty()) continue;  // a trailing separator
    if (t == target.end() || *r != *t) return false;
  }
  return true;
}

bool resolve_inside(const fs::path& folder, std::string_view relative, fs::path& out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "\"" + std::string(relative) + "\" " + why;
    return false;
  };
  if (relative.empty()) return fail("is an empty name");
  if (std::find(relative.begin(), relative.end(), '\0') != relative.end()) return fail("holds a NUL character");
  const fs::path rel(relative);
  // Joining a rooted path can discard all or part of the folder. On Windows a name like C:x has a
  // root without being absolute, hence the extra tests.
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
    return fail("is an absolute path; names are relative to " + folder.filename().string() + "/");
  const fs::path full = folder / rel;
  if (!is_inside(folder, full)) return fail("leads outside " + folder.filename().string() + "/");
  out = full;
  return true;
}

}  // namespace sky
