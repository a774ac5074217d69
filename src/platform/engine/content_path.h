#pragma once
// Names in scene files, the build list and settings become paths only
// through here, so no name can reach a file outside its folder: no absolute
// paths, no ".." that climbs out, no symlink that leads out.
#include <filesystem>
#include <string>
#include <string_view>

namespace sky {

/// The file `relative` (a name like "enemy.json" or "skins/red.png") inside
/// `folder`. Returns false with one line in `error` when it is empty,
/// absolute, or would resolve (symlinks followed) outside `folder`.
bool resolve_inside(const std::filesystem::path& folder, std::string_view relative, std::filesystem::path& out,
                    std::string* error);

/// Whether `path` (resolved, symlinks followed) lies inside `folder`.
bool is_inside(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace sky
