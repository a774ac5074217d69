/*
 * Opens one offscreen window and renderer for a test suite, draws worlds through them and returns
 * the pixels for measuring. SetUpTestSuite fills the shared statics, and SetUp turns a missing
 * renderer into a skip or a failure before each test. The crowd helpers work as a pair: the scene
 * text has to be loaded into the world before its bodies can be posed.
 */
#include "screenshot_support.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/anim/animator.h"

namespace sky::test {

std::unique_ptr<RenderWindow> DrawingTest::window_;
std::unique_ptr<Renderer> DrawingTest::renderer_;
std::string DrawingTest::skip_reason_;

Vec3 Frame::at(int x, int y) const {
  x = std::clamp(x, 0, width - 1);
  // Points off the frame read the nearest edge pixel, so a box hanging over the border stays
  // inside the buffer.
  y = std::clamp(y, 0, height - 1);
  // Four bytes a pixel, row by row: at width 320, (2, 1) starts at byte (320 + 2) * 4 = 1288.
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return Vec3(p[0], p[1], p[2]) / 255.0f;
}

Vec3 Frame::mean(int x0, int y0, int x1, int y1) const {
  Vec3 sum(0);
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) sum += at(x, y);
  // An empty or reversed box gives black instead of a division by zero.
  return n ? sum / static_cast<float>(n) : sum;
}

float brightness(const Vec3& c) { return (c.r + c.g + c.b) / 3; }

std::string skinned_crowd_scene(int bodies) {
  std::string s = R"({"render": {"skybox": "material:sky_day"}, "objects": [
    {"id": "cam", "name": "Camera", "tag": "MainCamera", "position": [0, 1.3, -5], "components": [{"type": "Camera", "fieldOfView": 60}]},
    {"id": "sun", "name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "lightType": "Directional"}]})";
  for (int i = 0; i < bodies; ++i) {
    // Centred on x = 0: two bodies stand at -0.7 and 0.7.
    const float x = (static_cast<float>(i) - static_cast<float>(bodies - 1) * 0.5f) * 1.4f;
    s += R"(,
    {"id": "b)" + std::to_string(i) + R"(", "name": "Body)" + std::to_string(i) + R"(", "position": [)" + std::to_string(x) +
         R"(, 0, 0], "rotation": [0, 180, 0], "components": [{"type": "Animator"},
      {"type": "CharacterLook", "body": "mesh:body_slim.glb", "suit": "material:hero"}]})";
  }
  return s + "]}";
}

void pose_skinned_crowd(TestWorld& tw, int bodies) {
  for (int i = 0; i < bodies; ++i) {
    Animator* a = tw.component<Animator>("Body" + std::to_string(i));
    // A failure returns from this helper only, before the step; the calling test carries on.
    ASSERT_NE(a, nullptr);
    if (i % 2 == 0) a->Play("Swing Roll And Jump", 1, 0.0f);  // the actions layer
    else a->Play("Grounded", 0, 0.0f);
  }
  tw.step();
}

void DrawingTest::SetUpTestSuite() {
  if (window_) return;
  // The same pixels with or without a display: always the offscreen driver.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto window = std::make_unique<RenderWindow>();
  WindowOptions o;
  o.width = kWidth;
  o.height = kHeight;
  o.hidden = true;
  o.vsync = false;
  o.gles = drawing_on_gles();
  std::string error;
  if (!window->open(o, &error)) {
    // SetUp matches the opening words of this text to choose skipping over failing, so change both
    // together.
    skip_reason_ = "no OpenGL context can be made here: " + error;
    return;
  }
  auto renderer = std::make_unique<Renderer>(source_content_dir());
  if (!renderer->init(&error)) {
    skip_reason_ = error;
    return;
  }
  // Stored only once both have succeeded, so SetUp need check only the renderer.
  window_ = std::move(window);
  renderer_ = std::move(renderer);
}

void DrawingTest::TearDownTestSuite() {
  // The renderer goes before the window whose context it was initialised in.
  renderer_.reset();
  window_.reset();
}

void DrawingTest::SetUp() {
  if (!renderer_) {
    // A context that opens but cannot build the shaders is a fault, not a missing machine feature.
    if (skip_reason_.rfind("no OpenGL context", 0) == 0) GTEST_SKIP() << skip_reason_;
    FAIL() << skip_reason_;
  }
  ASSERT_EQ(window_->gles(), drawing_on_gles()) << "the context is not of the dialect asked for";
}

Frame DrawingTest::draw(TestWorld& tw, const std::string& name) {
  draw_world(tw.world());
  Frame f;
  f.width = kWidth;
  f.height = kHeight;
  f.rgba = renderer_->read_pixels(kWidth, kHeight);
  renderer_->write_png(screenshot_folder() / (name + ".png"), kWidth, kHeight, nullptr);
  // Swapping comes after the read-back, since a back buffer's contents are undefined afterwards.
  window_->swap();
  return f;
}

void DrawingTest::draw_world(World& world) {
  RenderSystem& system = RenderSystem::of(world);
  system.attach(renderer_.get(), nullptr);
  system.draw(kWidth, kHeight);
}

Vec2 DrawingTest::pixel_of(const Vec3& world) const {
  Vec2 p(-1);
  renderer_->world_to_pixel(world, kWidth, kHeight, p);
  return p;
}

}  // namespace sky::test
