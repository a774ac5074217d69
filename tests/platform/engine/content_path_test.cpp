// Names become paths only inside their folder; the check itself must never
// end the game, whatever the file system does under it.
#include "platform/engine/content_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/fixture.h"

namespace sky::test {
namespace {

namespace fs = std::filesystem;

// Found by fuzzing meshes while the fuzzer's working folder was removed: a
// relative path then has no absolute form, and the check threw.
TEST(ContentPaths, AWorkingFolderRemovedUnderTheGameIsRefusedNotACrash) {
  TempDir dir;
  const fs::path gone = dir.path() / "gone";
  fs::create_directories(gone);
  const fs::path before = fs::current_path();
  ASSERT_EQ(::chdir(gone.c_str()), 0);
  fs::remove(gone);
  bool inside = true;
  EXPECT_NO_THROW(inside = is_inside("meshes", "meshes/tri.bin"));
  EXPECT_FALSE(inside) << "no answer is not inside";
  fs::path out;
  std::string error;
  EXPECT_NO_THROW((void)resolve_inside("meshes", "tri.bin", out, &error));
  ASSERT_EQ(::chdir(before.c_str()), 0);
}

}  // namespace
}  // namespace sky::test
