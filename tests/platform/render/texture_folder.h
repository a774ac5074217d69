#pragma once
// A content folder for texture-name tests: textures/ holds one real image, a
// symlink to it, a symlink to a copy outside, and a FIFO (which would block
// a reader for good).
#include <sys/stat.h>

#include <filesystem>

#include "support/fixture.h"

namespace sky::test {

struct TextureFolder {
  TempDir root;
  std::filesystem::path content = root.path() / "content";
  std::filesystem::path outside = root.path() / "outside.png";
  TextureFolder() {
    namespace fs = std::filesystem;
    fs::create_directories(content / "textures" / "skins");
    fs::create_directories(content / "materials");
    const fs::path real = source_content_dir() / "textures" / "skins" / "crimson.png";  // 256 x 256
    fs::copy_file(real, content / "textures" / "skins" / "red.png");
    fs::copy_file(real, outside);
    fs::create_symlink(content / "textures" / "skins" / "red.png", content / "textures" / "alias.png");
    fs::create_symlink(outside, content / "textures" / "escape.png");
    ::mkfifo((content / "textures" / "pipe.png").c_str(), 0600);
  }
};

}  // namespace sky::test
