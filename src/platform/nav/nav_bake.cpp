#include "platform/nav/nav_bake.h"

#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace sky {

namespace {

constexpr std::array<char, 8> kMagic = {'S', 'K', 'Y', 'N', 'A', 'V', '0', '1'};
// Raised whenever the build's own steps change, so old bakes read as stale.
constexpr uint64_t kBuilderVersion = 1;

// FNV-1a over bytes: cheap, stable across runs and builds, and enough to
// tell one level's geometry from another's (this is a cache key, not a seal).
struct Hash {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T> void value(const T& v) { bytes(&v, sizeof v); }
};

uint64_t checksum(const std::vector<uint8_t>& tile) {
  Hash h;
  h.bytes(tile.data(), tile.size());
  return h.h;
}

struct Header {
  std::array<char, 8> magic;
  uint64_t key;
  uint64_t size;
  uint64_t checksum;
};
static_assert(sizeof(Header) == 32);

}  // namespace

uint64_t nav_bake_key(const NavGeometry& g, const NavBuildSettings& s) {
  Hash h;
  h.value(kBuilderVersion);
  // Field by field: the struct's padding bytes are not part of the settings.
  for (float f : {s.agent_radius, s.agent_height, s.agent_max_climb, s.agent_max_slope, s.cell_size, s.cell_height,
                  s.edge_max_length, s.edge_max_error, s.region_min_size, s.region_merge_size,
                  s.detail_sample_distance, s.detail_sample_max_error})
    h.value(f);
  h.value(uint64_t(g.vertices.size()));
  h.bytes(g.vertices.data(), g.vertices.size() * sizeof(glm::vec3));
  h.value(uint64_t(g.indices.size()));
  h.bytes(g.indices.data(), g.indices.size() * sizeof(uint32_t));
  return h.h;
}

std::string nav_bake_file_name(std::string_view scene_name) {
  std::string name(scene_name.empty() ? std::string_view("scene") : scene_name);
  for (char& c : name) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!keep) c = '_';
  }
  return name + ".navmesh";
}

NavBakeRead read_nav_bake(const std::filesystem::path& file, uint64_t key, std::vector<uint8_t>& tile) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) return NavBakeRead::Missing;
  if (!std::filesystem::is_regular_file(status)) return NavBakeRead::NotAFile;
  std::ifstream in(file, std::ios::binary);
  if (!in) return NavBakeRead::Damaged;
  Header header{};
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header) || header.magic != kMagic) return NavBakeRead::Damaged;
  const auto file_size = std::filesystem::file_size(file, ec);
  if (ec || file_size != sizeof header + header.size) return NavBakeRead::Damaged;
  if (header.key != key) return NavBakeRead::Stale;
  tile.resize(size_t(header.size));
  if (!in.read(reinterpret_cast<char*>(tile.data()), std::streamsize(tile.size())) || checksum(tile) != header.checksum) {
    tile.clear();
    return NavBakeRead::Damaged;
  }
  return NavBakeRead::Loaded;
}

bool write_nav_bake(const std::filesystem::path& file, uint64_t key, const std::vector<uint8_t>& tile) {
  if (tile.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // Named per process: two runs baking the same scene at once each write
  // their own file, and the last rename wins whole.
  std::filesystem::path part = file;
  part += "." + std::to_string(getpid()) + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    const Header header{kMagic, key, uint64_t(tile.size()), checksum(tile)};
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(tile.data()), std::streamsize(tile.size()));
    if (!out.flush()) {
      out.close();
      std::filesystem::remove(part, ec);
      return false;
    }
  }
  std::filesystem::rename(part, file, ec);
  if (!ec) return true;
  std::filesystem::remove(part, ec);
  return false;
}

}  // namespace sky
