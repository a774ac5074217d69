// The two GL dialects the game speaks (OpenGL 3.3 core on desktops, OpenGL ES 3.0 on phones
// and WebGL 2) draw the same skinned crowd: the same shaders and draw code, so the frames
// differ only in rounding. Each dialect gets its own window and renderer, one after the other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "screenshot_support.h"

namespace sky::test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

/// The crowd drawn on a fresh context of the dialect; empty when no context of it can be made here.
std::vector<uint8_t> crowd_frame(bool gles, std::string* skip) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  RenderWindow window;
  WindowOptions o;
  o.width = kWidth;
  o.height = kHeight;
  o.hidden = true;
  o.vsync = false;
  o.gles = gles;
  std::string error;
  if (!window.open(o, &error)) {
    *skip = "no OpenGL context can be made here: " + error;
    return {};
  }
  Renderer renderer(source_content_dir());
  EXPECT_TRUE(renderer.init(&error)) << error;
  TestWorld tw;
  EXPECT_TRUE(tw.load_scene_text(skinned_crowd_scene(5)));
  pose_skinned_crowd(tw, 5);
  RenderSystem& system = RenderSystem::of(tw.world());
  system.attach(&renderer, nullptr);
  system.draw(kWidth, kHeight);
  std::vector<uint8_t> pixels = renderer.read_pixels(kWidth, kHeight);
  renderer.write_png(screenshot_folder() / (gles ? "dialect_crowd_gles.png" : "dialect_crowd_gl.png"), kWidth, kHeight, nullptr);
  system.attach(nullptr, nullptr);
  return pixels;
}

TEST(Dialects, GlAndGlesDrawTheSameSkinnedCrowd) {
  std::string skip;
  const std::vector<uint8_t> gl = crowd_frame(false, &skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  const std::vector<uint8_t> es = crowd_frame(true, &skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  ASSERT_EQ(gl.size(), es.size());
  ASSERT_FALSE(gl.empty());
  double total = 0;
  size_t apart = 0;
  for (size_t p = 0; p < gl.size(); p += 4) {
    int most = 0;
    for (size_t c = 0; c < 3; ++c) {
      const int d = std::abs(int(gl[p + c]) - int(es[p + c]));
      total += d;
      most = std::max(most, d);
    }
    if (most > 24) ++apart;
  }
  const double pixels = static_cast<double>(gl.size() / 4);
  EXPECT_LT(total / (pixels * 3 * 255), 0.004) << "mean difference per channel";
  EXPECT_LT(static_cast<double>(apart) / pixels, 0.002) << apart << " pixels differ by more than a tenth";
}

}  // namespace
}  // namespace sky::test
