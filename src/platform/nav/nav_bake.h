#pragma once
// Baked navmeshes: the packed Detour tile of a build kept in a file, keyed by
// a hash of the triangles and settings it was built from, so that a scene
// whose static colliders did not change loads its navmesh instead of
// voxelising the level again.
//
// File: an 8-byte magic, the key, the tile's size and a checksum of the
// tile (all 64-bit, this machine's byte order: the bake is a local cache),
// then the tile.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_world.h"

namespace sky {

/// What a navmesh built from `geometry` with `settings` is keyed by; any
/// change of a vertex, an index or a setting gives another key.
uint64_t nav_bake_key(const NavGeometry& geometry, const NavBuildSettings& settings);

/// The bake file's name for a scene: its name with anything but letters,
/// digits, '-' and '_' replaced, so a scene name never leaves the folder.
std::string nav_bake_file_name(std::string_view scene_name);

enum class NavBakeRead {
  Loaded,   ///< `tile` holds the bake
  Missing,  ///< no file (first load)
  Stale,    ///< a sound bake of other geometry or settings
  Damaged,  ///< unreadable, cut short or not matching its checksum
  NotAFile, ///< a folder, FIFO or device in its place (never opened: a FIFO would block)
};

/// Reads the bake at `file` if it was made for `key`.
NavBakeRead read_nav_bake(const std::filesystem::path& file, uint64_t key, std::vector<uint8_t>& tile);

/// Writes the bake through a temporary file of this process, so a run stopped
/// halfway, or two runs at once, never leave half a bake under the real
/// name. False when it cannot be written.
bool write_nav_bake(const std::filesystem::path& file, uint64_t key, const std::vector<uint8_t>& tile);

}  // namespace sky
