// Window runs under the offscreen video driver: the frame written as a PNG at
// the end of the run, and a window that loses focus suspends the game.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "app/runner.h"
#include "app/window_session.h"
#include "platform/anim/animator.h"
#include "platform/kit/follow_camera.h"
#include "platform/render/render_window.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

// Drives the game through SDL windows under the offscreen driver and judges it by what comes out:
// PNG bytes, exit status, log text, the clock and object state. SetUp picks the drivers before a
// window is tried, and a machine without a usable OpenGL context skips the tests. Some tests call
// run_skyrope for a whole run that ends in a screenshot; others open a WindowSession on a
// TestWorld, push SDL events into the queue and call frame(), which acts on them. Damaged content
// is a copy in the temporary folder, so the source tree stays as it was.
class WindowRun : public ::testing::Test {
protected:
  void SetUp() override {
    // The last argument decides who wins: 1 replaces a video driver already set in the
    // environment, 0 below keeps an audio driver the caller chose. Both must be set before
    // can_open tries SDL.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card here; keeps ALSA's complaints out of the log
    std::string reason;
    if (!RenderWindow::can_open(&reason)) GTEST_SKIP() << "no OpenGL context can be made here: " << reason;
  }
  TempDir tmp;
};

/// Width and height from a PNG's header, or (0, 0) when it is not a PNG.
std::pair<int, int> png_size(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  // A file shorter than 24 bytes leaves the stream failed, so it takes this way out as well and
  // the zeroed tail of h is never read as a size.
  if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
  // PNG stores numbers with the high byte first. The width starts at byte 16 and the height at 20,
  // after the 8-byte signature and the header chunk's length and type. Bytes 00 00 01 90 give 256
  // + 144 = 400.
  auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {be(16), be(20)};
}

TEST_F(WindowRun, AScreenshotOfTheLastFrameIsWrittenAtTheWindowSize) {
  const auto shot = tmp.path() / "arena.png";
  RunnerOptions o;
  o.content_dir = source_content_dir();
  o.scene = "Arena";
  o.data_dir = tmp.path();
  o.frames = 5;
  // A fixed step, so the five frames do not depend on how fast the machine draws.
  o.dt = 1.0f / 30;
  o.dt_given = true;
  o.window_width = 400;
  o.window_height = 224;
  o.screenshot = shot;
  ASSERT_EQ(run_skyrope(o), 0);
  EXPECT_EQ(png_size(shot), std::make_pair(400, 224));
}

TEST_F(WindowRun, LosingFocusSuspendsGameAndRealTimeUntilItComesBack) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": []})"));
  WindowSession session;
  WindowSessionOptions o;
  o.width = 160;
  o.height = 120;
  o.fixed_dt = 0.02f;
  o.content_dir = source_content_dir();
  std::string error;
  ASSERT_TRUE(session.open(tw.world(), o, &error)) << error;
  // The event only waits in SDL's queue; it takes effect in the next session.frame().
  auto window_event = [](Uint8 kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    SDL_PushEvent(&e);
  };
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(session.frame(tw.world()));
  // Three frames of 0.02 s make 0.06 s of real time. Both clocks are kept to compare with after
  // the suspension.
  const double real = tw.world().clock().real_time(), game = tw.world().clock().time();
  EXPECT_NEAR(real, 0.06, 1e-6);
  window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  // A suspended frame still returns true: losing focus must not look like the end of the run.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(session.frame(tw.world()));
  EXPECT_EQ(tw.world().clock().real_time(), real) << "no real time passes while suspended";
  EXPECT_EQ(tw.world().clock().time(), game);
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_TRUE(session.frame(tw.world()));
  // One step, not five: the four suspended frames are not caught up, and the frame that takes the
  // focus event already advances the clock.
  EXPECT_NEAR(tw.world().clock().real_time(), real + 0.02, 1e-6) << "it resumes where it was";

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(session.frame(tw.world())) << "closing the window ends the run";
}

// The font and the key bindings are read when the window opens: a damaged
// file, a folder or a FIFO in their place is one line, and the window opens
// and runs (a FIFO must not block it, deep nesting must not overflow the stack).
TEST_F(WindowRun, ADamagedFontOrKeyBindingsFileCostsOneLineNotTheWindow) {
  namespace fs = std::filesystem;
  // The cases below replace files in place, so they work on a full copy of the content.
  const fs::path content = tmp.path() / "content";
  fs::copy(source_content_dir(), content, fs::copy_options::recursive);
  const fs::path font = content / "fonts" / "DejaVuSans-Bold.ttf";
  const fs::path keys = content / "config" / "input.json";
  std::string font_bytes;
  {
    std::ifstream in(font, std::ios::binary);
    font_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Nine bytes come before the brackets, so the error expected at byte 209 shows the reader giving
  // up about 200 brackets in, long before the 150,000th.
  const std::string deep = "{\"axes\": " + std::string(150000, '[') + std::string(150000, ']') + "}";
  // Each case names the file it replaces, how, and a piece of text the log must then hold. The cut
  // font's text stops at the colon, so the reason after it may be worded freely.
  const struct {
    const char* what;
    fs::path file;
    std::function<void(const fs::path&)> damage;
    const char* says;
  } cases[] = {
      {"a font cut short", font, [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << font_bytes.substr(0, 2000); },
       "screens: fonts/DejaVuSans-Bold.ttf: "},
      {"text as a font", font, [](const fs::path& p) { std::ofstream(p) << "this is a text file, not a font\n"; },
       "screens: fonts/DejaVuSans-Bold.ttf: not a TrueType font; text is not drawn"},
      {"a folder as the font", font, [](const fs::path& p) { fs::create_directory(p); },
       "screens: fonts/DejaVuSans-Bold.ttf: not a regular file; text is not drawn"},
      {"a FIFO as the font", font, [](const fs::path& p) { mkfifo(p.c_str(), 0600); },
       "screens: fonts/DejaVuSans-Bold.ttf: not a regular file; text is not drawn"},
      {"key bindings nested 150,000 deep", keys, [&](const fs::path& p) { std::ofstream(p) << deep; },
       "config/input.json: bad JSON at byte 209: nested deeper than 200 levels"},
      {"a FIFO as the key bindings", keys, [](const fs::path& p) { mkfifo(p.c_str(), 0600); },
       "config/input.json: not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path kept = tmp.path() / "kept";
    // The good file moves aside first because a folder or a FIFO can only be made where nothing
    // has that name.
    fs::rename(c.file, kept);
    c.damage(c.file);
    {
      TestWorld::Options to;
      to.content_dir = content;
      TestWorld tw(to);
      // A scene with a line of text, so that the frames have a use for the font.
      ASSERT_TRUE(tw.load_scene_text(R"({"objects": [{"id": "ui", "name": "UI", "components": [{"type": "Canvas"}]},
        {"id": "t", "name": "Title", "parent": "#ui", "components": [{"type": "RectTransform"},
          {"type": "Text", "text": "PLAY", "fontSize": 48}]}]})"));
      // Declared after tw and so destroyed before it: the session goes while its world still
      // exists.
      WindowSession session;
      WindowSessionOptions o;
      o.width = 160;
      o.height = 120;
      o.fixed_dt = 0.02f;
      o.content_dir = content;
      std::string error;
      ASSERT_TRUE(session.open(tw.world(), o, &error)) << error;
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(session.frame(tw.world()));
      EXPECT_NE(tw.log().text().find(c.says), std::string::npos) << tw.log().text();
      // Wider than the expected message on purpose: a second complaint about the same file counts
      // even when worded differently, and so does one repeated in each of the three frames.
      const std::string said = c.file == font ? "fonts/" : "config/input.json";
      int lines = 0;
      // The search restarts one character past the last match. A single mention at 40 counts once,
      // then the search from 41 finds nothing and ends the loop.
      for (size_t at = 0; (at = tw.log().text().find(said, at)) != std::string::npos; ++at) ++lines;
      EXPECT_EQ(lines, 1) << tw.log().text();
    }
    // remove_all also takes away a folder. The path must be free before the good file returns for
    // the next case.
    fs::remove_all(c.file);
    fs::rename(kept, c.file);
  }
}

// What a window run writes or decodes can fail too: a screenshot to a full
// disk is one line and status 1 (stb's own writer did not check its
// writes), and a PNG cut short after its header still gets a reason.
TEST_F(WindowRun, AFullDiskForTheScreenshotAndAPngCutShortAreOneLineEach) {
  RunnerOptions o;
  o.content_dir = source_content_dir();
  o.scene = "Arena";
  o.data_dir = tmp.path() / "data";
  o.frames = 2;
  o.dt = 1.0f / 30;
  o.dt_given = true;
  o.window_width = 160;
  o.window_height = 120;
  // On Linux this device opens normally and fails writes with "no space left", which stands in for
  // a full disk.
  o.screenshot = "/dev/full";
  o.log_file = tmp.path() / "log.txt";
  ::testing::internal::CaptureStderr();
  const int status = run_skyrope(o);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  // Compared whole, so any additional line on stderr fails the test too.
  EXPECT_EQ(err, "skyrope: cannot write the screenshot /dev/full (No space left on device)\n");

  namespace fs = std::filesystem;
  const fs::path content = tmp.path() / "content";
  fs::copy(source_content_dir(), content, fs::copy_options::recursive);
  const fs::path png = content / "textures" / "clothes" / "client_a.png";
  std::string bytes;
  {
    std::ifstream in(png, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(bytes.size(), 33u);
  // 33 bytes are the 8-byte signature plus the 25-byte header chunk: the size can be read but no
  // pixel data follows. The unnamed stream closes at the end of the statement, so the file is
  // complete before the world loads.
  std::ofstream(png, std::ios::binary | std::ios::trunc) << bytes.substr(0, 33);  // the signature and the header only
  TestWorld::Options to;
  to.content_dir = content;
  TestWorld tw(to);
  // Two boxes share one material, 4 units either side of the camera along z.
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": [
    {"id": "cam", "name": "Camera", "tag": "MainCamera", "position": [0, 1, 0], "components": [{"type": "Camera"}]},
    {"id": "ahead", "name": "Ahead", "position": [0, 1, 4], "components": [{"type": "MeshRenderer", "mesh": "mesh:cube",
      "materials": ["material:client_a_clothes"]}]},
    {"id": "behind", "name": "Behind", "position": [0, 1, -4], "components": [{"type": "MeshRenderer", "mesh": "mesh:cube",
      "materials": ["material:client_a_clothes"]}]}]})"));
  WindowSession session;
  WindowSessionOptions wo;
  wo.width = 160;
  wo.height = 120;
  wo.fixed_dt = 0.02f;
  wo.content_dir = content;
  std::string error;
  ASSERT_TRUE(session.open(tw.world(), wo, &error)) << error;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(session.frame(tw.world()));
  ASSERT_TRUE(session.screenshot(tw.world(), tmp.path() / "boxes.png", &error)) << error;
  const std::string& log = tw.log().text();
  const size_t at = log.find("textures/clothes/client_a.png: ");
  ASSERT_NE(at, std::string::npos) << "[" << log << "]";
  // Cuts from the file name to the end of that line, so text from later log lines cannot pass for
  // a reason.
  const std::string line = log.substr(at, log.find('\n', at) - at);
  EXPECT_GT(line.size(), std::string("textures/clothes/client_a.png: ").size() + 3) << "a reason is given: " << line;
}

/// A window run of a scene driven by key events, as a player at the keyboard drives it.
class KeyboardRun : public WindowRun {
protected:
  bool open(const std::string& scene) {
    if (!tw.load_scene(scene)) return false;
    WindowSessionOptions o;
    o.width = 320;
    o.height = 180;
    o.fixed_dt = 1.0f / 60;
    o.content_dir = source_content_dir();
    std::string error;
    const bool ok = session.open(tw.world(), o, &error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
  // Only the keycode is filled in. A key stays down until its release is pushed, and neither event
  // is seen before the next frame.
  void key(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    SDL_PushEvent(&e);
  }
  // A failed ASSERT here leaves only this helper; the calling test goes on.
  void frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(session.frame(tw.world()));
  }
  TestWorld tw;
  WindowSession session;
};

TEST_F(KeyboardRun, InTheArenaWWalksAndETurnsTheCamera) {
  ASSERT_TRUE(open("Arena"));
  // Half a second for the scene to settle before the starting position and yaw are read.
  frames(30);
  GameObject* player = tw.find("Player");
  auto* camera = tw.component<FollowCamera>("Main Camera");
  ASSERT_TRUE(player && camera);
  const Vec3 start = player->transform().position();
  const float yaw = camera->yaw;
  key(SDLK_w, true);
  frames(60);
  // This release is still queued while the walk is measured; the frames for E below take it in.
  key(SDLK_w, false);
  const Vec3 walked = player->transform().position() - start;
  EXPECT_GT(glm::length(Vec3(walked.x, 0, walked.z)), 1.0f) << "a second of W walks the hero";
  // Forward is the camera's heading, not the world's.
  const Vec3 heading = glm::normalize(Vec3(camera->transform().forward().x, 0, camera->transform().forward().z));
  // Height is dropped from both vectors, and 0.8 allows about 37 degrees between the walk and the
  // camera's heading.
  EXPECT_GT(glm::dot(glm::normalize(Vec3(walked.x, 0, walked.z)), heading), 0.8f);
  key(SDLK_e, true);
  frames(30);
  key(SDLK_e, false);
  frames(1);
  // The difference is signed, so a turn the other way fails as well.
  EXPECT_GT(camera->yaw - yaw, 20.0f) << "half a second of E turns the camera";
}

TEST_F(KeyboardRun, InTheGameplayCityJPunches) {
  ASSERT_TRUE(open("GamePlay 2"));
  frames(30);
  auto* animator = tw.component<Animator>("GameController/Player");
  ASSERT_NE(animator, nullptr);
  key(SDLK_j, true);
  frames(2);
  key(SDLK_j, false);
  bool punched = false;
  for (int i = 0; i < 30 && !punched; ++i) {
    frames(1);
    // The next state's name is joined on so that a punch still blending in counts. Checking after
    // each frame catches one that is over before the half second ends.
    const std::string state = animator->GetCurrentAnimatorStateInfo(1).name + animator->GetNextAnimatorStateInfo(1).name;
    punched = state.find("Punch") != std::string::npos;
  }
  EXPECT_TRUE(punched) << "J plays a punch on the hero's action layer";
}

}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

// Three bytes a pixel; rgb stays empty when the file could not be decoded.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

Picture read_png(const std::filesystem::path& file) {
  Picture p;
  int channels = 0;
  // The final 3 asks for RGB whatever the file holds, which makes the size computed below right
  // for images with alpha too.
  unsigned char* data = stbi_load(file.string().c_str(), &p.width, &p.height, &channels, 3);
  if (data) p.rgb.assign(data, data + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3);
  stbi_image_free(data);
  return p;
}

// The same frames through OpenGL 3.3 and through OpenGL ES 3.0 (--gles): the
// menu's widgets, and the Arena's 3D yard, HUD and bars over characters under
// the developer overlay with its wireframes, look the same within a small tolerance (drivers may round a
// shade differently, never draw something else).
TEST_F(WindowRun, TheGlesPathDrawsTheSameFramesAsDesktopGl) {
  RunnerOptions parsed;
  std::string error;
  ASSERT_TRUE(parse_runner_options({"--gles", "--frames", "3"}, parsed, &error)) << error;
  EXPECT_TRUE(parsed.gles);
  RunnerOptions headless = parsed;
  headless.headless = true;
  EXPECT_EQ(run_skyrope(headless), 2) << "--gles says how a window draws: refused with --headless";
  const auto overlay_script = tmp.path() / "overlay.json";
  // At 60 frames a second the presses fall near frames 12 and 15 of 30, so both views are up when
  // the last frame is saved.
  std::ofstream(overlay_script) << R"([{"at": 0.2, "press": "DeveloperOverlay"}, {"at": 0.25, "press": "DebugColliders"}])";
  const struct {
    const char* scene;
    int frames;
    std::filesystem::path script;
  } cases[] = {{"Main Menu", 30, {}}, {"Arena", 30, overlay_script}};
  for (const auto& c : cases) {
    Picture shots[2];
    for (int gles = 0; gles < 2; ++gles) {
      RunnerOptions o;
      o.content_dir = source_content_dir();
      o.scene = c.scene;
      // Each run gets its own data folder, so nothing the first one saves can change the second
      // one's picture.
      o.data_dir = tmp.path() / (std::string(c.scene) + std::to_string(gles));
      o.frames = c.frames;
      o.dt = 1.0f / 60;
      o.dt_given = true;
      o.window_width = 480;
      o.window_height = 270;
      o.gles = gles == 1;
      o.script = c.script;
      o.screenshot = tmp.path() / (std::string(c.scene) + (gles ? "_gles.png" : ".png"));
      ASSERT_EQ(run_skyrope(o), 0) << c.scene << (gles ? " on OpenGL ES" : "");
      shots[gles] = read_png(o.screenshot);
    }
    const std::string label = std::string(c.scene) + (c.script.empty() ? "" : " with the developer overlay");
    ASSERT_EQ(shots[0].rgb.size(), shots[1].rgb.size()) << label;
    // Two failed decodes would have equal sizes, zero, and pass the check above.
    ASSERT_FALSE(shots[0].rgb.empty()) << label;
    size_t far_off = 0;
    double sum = 0;
    for (size_t i = 0; i < shots[0].rgb.size(); i += 3) {
      int worst = 0;
      // A pixel counts by its worst channel: (10, 20, 30) against (12, 20, 60) adds 30 to the sum
      // and is far off.
      for (size_t k = 0; k < 3; ++k) worst = std::max(worst, std::abs(shots[0].rgb[i + k] - shots[1].rgb[i + k]));
      sum += worst;
      if (worst > 24) ++far_off;
    }
    const size_t pixels = shots[0].rgb.size() / 3;
    EXPECT_LT(sum / static_cast<double>(pixels), 1.0) << label << ": mean difference in 0..255 levels";
    // The mean catches a slight shift over the whole picture, this a small part drawn differently.
    // Of 480 x 270 = 129,600 pixels, 129 may be far off.
    EXPECT_LE(far_off, pixels / 1000) << label << ": pixels more than 24 levels apart";
  }
}

}  // namespace
}  // namespace sky::test
