#pragma once
// Drawing tests: one offscreen window and renderer for the whole program
// (SDL_VIDEODRIVER=offscreen, Mesa), frames read back as pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/render/render_window.h"
#include "support/fixture.h"

namespace sky::test {

/// A frame read back, with colours in 0..1.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  Vec3 at(int x, int y) const;
  /// Mean colour of the box [x0, x1) x [y0, y1).
  Vec3 mean(int x0, int y0, int x1, int y1) const;
};

/// Owns the offscreen window; tests skip (with the reason) only where no GL context can be made at all.
class DrawingTest : public ::testing::Test {
protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  /// Draws the world's frame and reads it back; also saved as screenshots/<name>.png for a look.
  Frame draw(TestWorld& tw, const std::string& name);
  /// Draws the world's frame without reading it back.
  static void draw_world(World& world);
  /// Where a world point lands in the last frame drawn.
  Vec2 pixel_of(const Vec3& world) const;
  Renderer& renderer() { return *renderer_; }

  static std::unique_ptr<RenderWindow> window_;
  static std::unique_ptr<Renderer> renderer_;
  static std::string skip_reason_;
};

float brightness(const Vec3& c);

/// A row of `bodies` skinned bodies in one suit, 1.4 m apart along x and facing a camera 5 m
/// away, under the day sky and a sun; each is "Body<i>" at x = (i - (bodies - 1) / 2) * 1.4.
std::string skinned_crowd_scene(int bodies);
/// Poses the crowd: even bodies swing (the right arm up), odd ones stand; then steps a frame.
void pose_skinned_crowd(TestWorld& tw, int bodies);

}  // namespace sky::test
