// Widgets drawn through the renderer under the offscreen driver, read back
// as pixels at phone-like sizes (and saved as PNGs to look at).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/render/render_window.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/overlay/ui_renderer.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

// Pixels read back from one drawn frame, four bytes to a pixel. The rows are stored from the top
// down while widget rectangles count y upwards, so colours are read through at(), which turns the
// row over. The frame must hold at least one pixel.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  /// Colour at (x, y) counted from the bottom left (the widgets' frame).
  Vec3 at(int x, int y) const {
    // Clamping makes a point outside the frame read the nearest edge pixel, so a rectangle hanging
    // off the screen is still measured without reading past the buffer.
    x = std::clamp(x, 0, width - 1);
    // In a frame 720 high, y = 0 reads row 719 and y = 360 reads row 359; y = 720 gives -1 and is
    // held at row 0.
    y = std::clamp(height - 1 - y, 0, height - 1);
    // The cast comes before the multiplication so the offset is worked out in size_t. The fourth
    // byte, alpha, is left out of the colour.
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return Vec3(p[0], p[1], p[2]) / 255.0f;
  }
  /// Share of the pixels of `r` within `tolerance` of `colour`.
  float share(const UiRect& r, const Vec3& colour, float tolerance = 0.08f) const {
    // `n` goes up with x in the inner loop's header, so it counts the pixels that miss as well as
    // those that hit. The tolerance is a distance over the three channels together: 0.08 is about
    // 20 steps of 255 if one channel alone differs.
    int n = 0, hits = 0;
    // The outline is left out, since pixels there may be blended with what lies beside the
    // rectangle. A range from 0 to 1280 is sampled from 1 to 1278.
    for (int y = static_cast<int>(r.min.y) + 1; y < static_cast<int>(r.max.y) - 1; ++y)
      for (int x = static_cast<int>(r.min.x) + 1; x < static_cast<int>(r.max.x) - 1; ++x, ++n)
        if (glm::length(at(x, y) - colour) < tolerance) ++hits;
    // A rectangle too small to have an inside gives 0 rather than a division by zero.
    return n ? static_cast<float>(hits) / n : 0;
  }
};

// Fixture with one hidden window and renderer shared by the suite, and a new world and UI renderer
// for each test. A test loads a scene, steps the world, calls draw() and then compares pixels
// inside the rectangles given by rect_of(). Because the renderer is shared, a setting changed on
// it carries over into later tests unless it is put back.
class WidgetDrawing : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // A repeated call keeps the window that is already open.
    if (window_) return;
    // SDL chooses its driver when video starts, so this must come before the window is opened. The
    // 1 replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto window = std::make_unique<RenderWindow>();
    WindowOptions o;
    o.width = 1920;  // the largest size drawn; smaller frames use its lower-left corner
    o.height = 1080;
    o.hidden = true;
    o.vsync = false;
    o.gles = drawing_on_gles();
    std::string error;
    // A failure here is kept in `skip_` instead of being reported, and SetUp() then decides for
    // each test whether it means a skip or a failure.
    if (!window->open(o, &error)) {
      // SetUp() looks for the start of this text, so the two wordings must change together;
      // otherwise a machine without OpenGL fails the tests instead of skipping them.
      skip_ = "no OpenGL context can be made here: " + error;
      return;
    }
    auto renderer = std::make_unique<Renderer>(source_content_dir());
    if (!renderer->init(&error)) {
      // The error is stored without the prefix used above, so a renderer that cannot start fails
      // the tests although a context was made.
      skip_ = error;
      return;
    }
    // Both are stored only once both have succeeded, so a non-null `renderer_` means there is a
    // window too. That is why SetUp() can check the renderer alone.
    window_ = std::move(window);
    renderer_ = std::move(renderer);
  }
  // The renderer goes first, because its OpenGL objects have to be released while the window's
  // context still exists.
  static void TearDownTestSuite() {
    renderer_.reset();
    window_.reset();
  }
  void SetUp() override {
    if (!renderer_) {
      // rfind with position 0 matches at the very start of the text only, so it is a prefix test.
      // GTEST_SKIP and FAIL both return from SetUp(), so the lines below can rely on a renderer.
      if (skip_.rfind("no OpenGL context", 0) == 0) GTEST_SKIP() << skip_;
      FAIL() << skip_;
    }
    ui_ = std::make_unique<UiRenderer>(tw.world(), *renderer_);
    std::string error;
    ASSERT_TRUE(ui_->init(&error)) << error;
  }
  // The UI renderer was built on this test's world and on the shared renderer, so it is dropped
  // while both are still alive.
  void TearDown() override { ui_.reset(); }

  // Draws the world at w x h, reads the pixels back and saves them as `name`.png; a name used
  // twice overwrites the earlier picture. Drawing also lays the screens out at this size, so call
  // rect_of() after it when the rectangles are to match the frame.
  Frame draw(int w, int h, const std::string& name) {
    RenderSystem& system = RenderSystem::of(tw.world());
    // The world is new in each test while the renderer is shared, so the two are joined again
    // here.
    system.attach(renderer_.get(), nullptr);
    system.draw(w, h);
    // Pixels are read before the swap below, because the content of the back buffer is undefined
    // once it has been swapped.
    Frame f{w, h, renderer_->read_pixels(w, h)};
    renderer_->write_png(screenshot_folder() / (name + ".png"), w, h, nullptr);
    window_->swap();
    return f;
  }
  // Screen rectangle of the object at `path`, in pixels from the bottom left as Frame expects. The
  // object must exist, since the result of find() is dereferenced. If it has no screen rectangle
  // the test is marked as failed but runs on with a default one.
  UiRect rect_of(const std::string& path) {
    UiRect r;
    EXPECT_TRUE(tw.world().system<UiSystem>().screen_rect(*tw.find(path), r)) << path;
    return r;
  }

  TestWorld tw;
  std::unique_ptr<UiRenderer> ui_;
  static std::unique_ptr<RenderWindow> window_;
  static std::unique_ptr<Renderer> renderer_;
  // Why there is no renderer; it stays empty when the suite started properly.
  static std::string skip_;
};

std::unique_ptr<RenderWindow> WidgetDrawing::window_;
std::unique_ptr<Renderer> WidgetDrawing::renderer_;
std::string WidgetDrawing::skip_;

// A menu over a dark backdrop: a title, a play button, a quit button on the
// right edge, a loading bar filled to a quarter and a greyed-out button.
const char* kMenu = R"({"objects": [
  {"id": "cam", "name": "Camera", "tag": "MainCamera", "position": [0, 2, -8],
   "components": [{"type": "Camera", "backgroundColor": [0.05, 0.06, 0.1, 1]}]},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
  {"id": "title", "name": "Title", "parent": "#canvas", "position": [0, -60, 0], "components": [
    {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 120]},
    {"type": "Text", "text": "SKYROPE", "fontSize": 96, "color": [1, 0.85, 0.2, 1]}]},
  {"id": "play", "name": "Play", "parent": "#canvas", "position": [0, 0, 0], "components": [
    {"type": "RectTransform", "sizeDelta": [320, 96]},
    {"type": "Image", "color": [0.1, 0.45, 0.95, 1]}, {"type": "Button"}]},
  {"id": "playlabel", "name": "Label", "parent": "#play", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Text", "text": "PLAY", "fontSize": 48}]},
  {"id": "quit", "name": "Quit", "parent": "#canvas", "position": [-24, -24, 0], "components": [
    {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [220, 80]},
    {"type": "Image", "color": [0.85, 0.2, 0.2, 1]}, {"type": "Button"}]},
  {"id": "quitlabel", "name": "Label", "parent": "#quit", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Text", "text": "Quit", "fontSize": 36}]},
  {"id": "grey", "name": "Shop", "parent": "#canvas", "position": [0, -130, 0], "components": [
    {"type": "RectTransform", "sizeDelta": [320, 96]},
    {"type": "Image", "color": [0.1, 0.45, 0.95, 1]}, {"type": "Button", "interactable": false}]},
  {"id": "back", "name": "BarBack", "parent": "#canvas", "position": [0, 60, 0], "components": [
    {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "sizeDelta": [800, 40]},
    {"type": "Image", "color": [0.2, 0.2, 0.2, 1]}]},
  {"id": "fill", "name": "Fill", "parent": "#back", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Image", "color": [0.2, 0.9, 0.3, 1], "imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": 0.25}]}
]})";

// Both sizes are drawn from one loaded world with no step between them, so the layout has to
// follow the size passed to draw(). At 1280 wide the quit button, 220 wide and 24 in from the
// right edge, should span x = 1036 to 1256.
TEST_F(WidgetDrawing, AMenuAt720pAnd1080pKeepsItsEdgeButtonInsideAndShowsItsLabels) {
  ASSERT_TRUE(tw.load_scene_text(kMenu, "Menu"));
  tw.step();
  const Vec3 red{0.85f, 0.2f, 0.2f};
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const Frame f = draw(w, h, "menu_" + size);
    const UiRect quit = rect_of("Canvas/Quit");
    EXPECT_LE(quit.max.x, w) << size;
    EXPECT_GT(quit.min.x, w / 2) << size;
    EXPECT_GT(f.share(quit, red), 0.5f) << "the quit button is drawn in its colour at " << size;
    // Letters are thin and their edges blend into the button, hence the wider tolerance and the
    // small share. The fill is asked for only half of the rectangle because the label covers part
    // of it.
    EXPECT_GT(f.share(quit, {1, 1, 1}, 0.2f), 0.03f) << "its label's white pixels at " << size;
    const UiRect play = rect_of("Canvas/Play");
    EXPECT_GT(f.share(play, {1, 1, 1}, 0.2f), 0.03f) << "the play label at " << size;
    EXPECT_GT(f.share(rect_of("Canvas/Title"), {1, 0.85f, 0.2f}, 0.2f), 0.02f) << "the title's letters at " << size;
  }
  EXPECT_LE(ui_->draw_calls(), 2) << "a canvas of plain widgets and text is one batch";
}

TEST_F(WidgetDrawing, AQuarterFilledBarCoversAQuarterAndADisabledButtonShowsItsTint) {
  ASSERT_TRUE(tw.load_scene_text(kMenu, "Menu"));
  tw.step();
  const Frame f = draw(1280, 720, "fill_and_disabled");
  const float filled = f.share(rect_of("Canvas/BarBack/Fill"), {0.2f, 0.9f, 0.3f});
  // The rectangle keeps the bar's full 800 px whatever the fill amount, so the painted share is
  // the amount itself. With pixels 240 to 439 painted, 199 of the 798 sampled columns match, about
  // 0.249.
  EXPECT_NEAR(filled, 0.25f, 0.02f);
  const UiRect fill = rect_of("Canvas/BarBack/Fill");
  // A bar filled from the right would have the same share, so one pixel 10 px in from the left end
  // settles the direction.
  EXPECT_LT(glm::length(f.at(static_cast<int>(fill.min.x) + 10, static_cast<int>(fill.center().y)) - Vec3(0.2f, 0.9f, 0.3f)), 0.08f)
      << "filled from the left";

  // The greyed-out button: its image colour times the disabled tint (0.78, half transparent) over the backdrop.
  const Button* grey = tw.component<Button>("Canvas/Shop");
  ASSERT_EQ(grey->state(), Button::State::Disabled);
  const Color tint = Color(0.1f, 0.45f, 0.95f, 1) * grey->disabledColor;
  // The backdrop is measured rather than taken from the scene's numbers. The point (20, 360) lies
  // well to the left of the play button, which starts at x = 480, so no widget covers it.
  const Vec3 backdrop = f.at(20, 360);
  // Ordinary alpha blending. In the blue channel, 0.95 * 0.78 is 0.741; at half alpha over a
  // backdrop of 0.1 that gives 0.741 * 0.5 + 0.1 * 0.5, about 0.42.
  const Vec3 expected = Vec3(tint) * tint.a + backdrop * (1 - tint.a);
  const UiRect shop = rect_of("Canvas/Shop");
  // This button has no label, so its centre pixel is plain fill and can be compared directly.
  EXPECT_LT(glm::length(f.at(static_cast<int>(shop.center().x), static_cast<int>(shop.center().y)) - expected), 0.05f);
  const UiRect play = rect_of("Canvas/Play");
  EXPECT_GT(f.share(play, {0.1f, 0.45f, 0.95f}), 0.5f) << "the enabled one keeps its full colour";
}

}  // namespace
}  // namespace sky::test

#include "platform/phone/ad_overlay_system.h"
#include "platform/phone/services_system.h"
#include "platform/overlay/ads_overlay_renderer.h"

namespace sky::test {
namespace {

TEST_F(WidgetDrawing, ABackdropOnACanvasObjectIsDrawnOverTheScreensBelow) {
  ASSERT_TRUE(tw.load_scene_text(kMenu, "Menu"));
  GameObject& wait = tw.world().create_object("Wait");
  // The menu's canvas sets no sorting order, and the 100 is there to place this one above it.
  // Canvas, rectangle and image sit on the same object here, whereas the menu keeps its images on
  // children.
  wait.add_component<Canvas>()->sortingOrder = 100;
  auto* rt = wait.add_component<RectTransform>();
  // Anchors at opposite corners with no extra size stretch the rectangle over the whole screen.
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  wait.add_component<Image>()->color = {0.9f, 0.1f, 0.8f, 1};
  tw.step();
  Frame f = draw(1280, 720, "canvas_backdrop");
  EXPECT_GT(f.share(rect_of("Canvas/Play"), {0.9f, 0.1f, 0.8f}), 0.95f) << "the backdrop was not drawn over the menu";
}

TEST_F(WidgetDrawing, AnInterstitialCoversTheScreenAndABannerSitsAtItsAnchor) {
  ASSERT_TRUE(tw.load_scene_text(kMenu, "Menu"));
  tw.world().system<AdOverlaySystem>().enable();
  // Not used by name again: it has to exist while the frames are drawn. It holds on to `ui_`,
  // which is valid because this local ends with the test body, before TearDown() resets the UI
  // renderer.
  AdsOverlayRenderer ads_pass(tw.world(), *renderer_, *ui_);
  MobileAds& ads = tw.world().system<ServicesSystem>().services().ads();
  auto banner = ads.create_banner_view("skyrope/banner", AdSize::banner(), AdPosition::TopRight);
  // The banner appears once loaded, with no call to show(), unlike the interstitial further down.
  banner->load_ad({});
  tw.step_seconds(1);

  Frame f = draw(1280, 720, "banner_top_right");
  const UiRect at = AdOverlaySystem::banner_rect(AdSize::banner(), AdPosition::TopRight, {1280, 720});
  // y counts upwards, so the top right corner of the screen is the rectangle's maximum.
  EXPECT_EQ(at.max, Vec2(1280, 720));
  // Six pixels are taken off each side so that the card's edge does not count.
  EXPECT_GT(f.share({at.min + 6.f, at.max - 6.f}, {0.96f, 0.96f, 0.97f}), 0.5f) << "the banner's card at the top right";
  // The title reaches into this strip, but its yellow letters are far from the card's near-white
  // and do not match.
  EXPECT_LT(f.share({{0, 620}, {600, 720}}, {0.96f, 0.96f, 0.97f}), 0.01f) << "nothing of it elsewhere along the top";

  auto inter = ads.create_interstitial_ad("skyrope/inter1");
  inter->load_ad({});
  tw.step_seconds(1);
  inter->show();
  // A little over a second, because the close control is not there from the start.
  tw.step_seconds(1.2);
  f = draw(1280, 720, "interstitial");
  const Vec3 red{0.85f, 0.2f, 0.2f}, blue{0.1f, 0.45f, 0.95f};
  EXPECT_LT(f.share(rect_of("Canvas/Quit"), red), 0.01f) << "the menu's buttons are covered";
  EXPECT_LT(f.share(rect_of("Canvas/Play"), blue), 0.01f);
  EXPECT_GT(f.share({{0, 0}, {1280, 720}}, {0.96f, 0.96f, 0.97f}, 0.1f), 0.3f) << "the ad's card fills the middle";
  // full_screen() is dereferenced, so this must come after show(), while the ad is up.
  const UiRect close = tw.world().system<AdOverlaySystem>().full_screen()->close;
  EXPECT_GT(f.share(close, {0.95f, 0.95f, 0.95f}, 0.15f), 0.3f) << "the close control shows after its second";
}

}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

TEST_F(WidgetDrawing, TheConsentFormIsAModalCardWithItsChoicesOverADimmedMenu) {
  ASSERT_TRUE(tw.load_scene_text(kMenu, "Menu"));
  tw.world().system<AdOverlaySystem>().enable();
  AdsOverlayRenderer ads_pass(tw.world(), *renderer_, *ui_);
  ConsentInformation& consent = tw.world().system<ServicesSystem>().services().consent();
  consent.update({}, {});
  std::shared_ptr<ConsentForm> form;
  // The callback writes to `form` by reference, so `form` has to outlive the steps below. The
  // error is not looked at: a failed load leaves the pointer empty and the assertion after the
  // steps catches it.
  consent.load_form([&](std::shared_ptr<ConsentForm> loaded, const FormError*) { form = std::move(loaded); });
  tw.step_seconds(1);
  ASSERT_TRUE(form);
  form->show({});
  tw.step();

  const Frame f = draw(1280, 720, "consent_form");
  const auto& modal = tw.world().system<AdOverlaySystem>().consent_form();
  ASSERT_TRUE(modal.has_value());
  const Vec3 card{0.96f, 0.96f, 0.97f}, ink{0.13f, 0.14f, 0.18f}, accent{0.16f, 0.5f, 0.95f};
  // The card must cover more than 368,640 of the 921,600 pixels.
  EXPECT_GT(modal->card.size().x * modal->card.size().y, 0.4f * 1280 * 720) << "a dialog, not a toast";
  EXPECT_GT(f.share(modal->card, card), 0.55f) << "the card is drawn where it is";
  // Measured over the whole screen, so it does not depend on the rectangle the overlay reports for
  // its card.
  EXPECT_GT(f.share({{0, 0}, {1280, 720}}, card), 0.3f);
  EXPECT_LT(f.share(rect_of("Canvas/Quit"), {0.85f, 0.2f, 0.2f}), 0.01f) << "the menu beside the card is dimmed";
  // A band across the card from 140 to 40 px below its top edge; y grows upwards, so both are
  // subtracted from max.y.
  const UiRect heading{{modal->card.min.x, modal->card.max.y - 140}, {modal->card.max.x, modal->card.max.y - 40}};
  EXPECT_GT(f.share(heading, ink, 0.15f), 0.03f) << "the title's letters";
  // Declining and consenting are held to the same accent colour and the same limits, so a form
  // that plays down one of them fails. The close control has a paler fill and is checked
  // separately below.
  for (int choice : {AdOverlaySystem::kDecline, AdOverlaySystem::kConsent}) {
    const UiRect& r = modal->choices[choice].rect;
    EXPECT_GT(f.share(r, accent), 0.5f) << modal->choices[choice].label;
    EXPECT_GT(f.share(r, {1, 1, 1}, 0.2f), 0.02f) << modal->choices[choice].label << "'s label";
  }
  const UiRect& close = modal->choices[AdOverlaySystem::kClose].rect;
  EXPECT_GT(f.share(close, {0.89f, 0.9f, 0.93f}), 0.3f) << "the close control";
  EXPECT_GT(f.share(close, ink, 0.15f), 0.03f) << "its cross";
}

// Runs on the game's own menu scene, loaded by name, where the tests above use the small scene
// written out in this file.
TEST_F(WidgetDrawing, TheMainMenuAt720pAnd1080pKeepsItsRightColumnOnScreenWithItsLabels) {
  ASSERT_TRUE(tw.load_scene("Main Menu"));
  tw.step_seconds(2);  // the panels' slide-in is over
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const Frame f = draw(w, h, "main_menu_" + size);
    for (const char* button : {"Menu/MainPanel/Play", "Menu/MainPanel/Exit"}) {
      const UiRect r = rect_of(button);
      EXPECT_GE(r.min.x, 0) << button << " at " << size;
      EXPECT_LE(r.max.x, w) << button << " at " << size;
      EXPECT_GT(r.min.x, w / 2) << button << " is on the right at " << size;
      const Image* image = tw.component<Image>(button);
      // The expected colours come from the live components, so restyling the scene does not break
      // the test. Alpha is dropped when comparing, which fits a fill that is close to opaque.
      const Color fill = image->color * tw.component<Button>(button)->tint();
      EXPECT_GT(f.share(r, Vec3(fill), 0.12f), 0.3f) << button << " drawn in its colour at " << size;
      const Color ink = tw.component<Text>(std::string(button) + "/Label")->color;
      EXPECT_GT(f.share(r, Vec3(ink), 0.2f), 0.01f) << button << "'s label has pixels at " << size;
    }
  }
}

}  // namespace
}  // namespace sky::test

#include "platform/render/material.h"

namespace sky::test {
namespace {

// A grey wall 8 m ahead of the camera (x -2..2, y 0.5..3.5); bars over
// characters (world canvases, 1 m x 0.2 m): red behind the wall, green in
// front of it, yellow behind it but off to its side; and a blue badge of the
// screen's own canvas over the wall.
const char* kWall = R"({"objects": [
  {"id": "cam", "name": "Camera", "tag": "MainCamera", "position": [0, 2, -8],
   "components": [{"type": "Camera", "fieldOfView": 60, "backgroundColor": [0.05, 0.06, 0.1, 1]}]},
  {"id": "wall", "name": "Wall", "position": [0, 2, 0], "scale": [4, 3, 0.2],
   "components": [{"type": "MeshRenderer", "mesh": "mesh:cube", "materials": ["material:wall_grey"]}]},
  {"id": "behind", "name": "Behind", "position": [0, 2.5, 3], "components": [
    {"type": "Canvas", "renderMode": "WorldSpace", "worldPixelSize": 0.01}, {"type": "RectTransform", "sizeDelta": [100, 20]}]},
  {"id": "behindfill", "name": "Fill", "parent": "#behind", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image", "color": [1, 0, 0, 1]}]},
  {"id": "front", "name": "Front", "position": [0, 1.5, -3], "components": [
    {"type": "Canvas", "renderMode": "WorldSpace", "worldPixelSize": 0.01}, {"type": "RectTransform", "sizeDelta": [100, 20]}]},
  {"id": "frontfill", "name": "Fill", "parent": "#front", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image", "color": [0, 1, 0, 1]}]},
  {"id": "beside", "name": "Beside", "position": [4, 2, 3], "components": [
    {"type": "Canvas", "renderMode": "WorldSpace", "worldPixelSize": 0.01}, {"type": "RectTransform", "sizeDelta": [100, 20]}]},
  {"id": "besidefill", "name": "Fill", "parent": "#beside", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image", "color": [1, 1, 0, 1]}]},
  {"id": "hud", "name": "HUD", "components": [{"type": "Canvas"}]},
  {"id": "badge", "name": "Badge", "parent": "#hud", "position": [100, 40, 0], "components": [
    {"type": "RectTransform", "sizeDelta": [40, 40]}, {"type": "Image", "color": [0.1, 0.3, 1, 1]}]}
]})";

// Checks that world canvases are hidden by nearer geometry while a screen canvas is not. "Behind"
// and "Beside" stand at the same depth, so a difference between them comes from the wall and not
// from distance: "Beside" is centred about 227 px from the middle, where the wall reaches only
// about 158 px.
TEST_F(WidgetDrawing, AWallHidesTheBarsBehindItAndScreensStayOnTop) {
  // Unlit, so the wall shows exactly this grey whatever the lighting. The material is registered
  // before the scene that refers to it by name is loaded.
  Material grey;
  grey.shader = MaterialShader::Unlit;
  grey.color = {0.5f, 0.5f, 0.5f, 1};
  tw.world().system<MaterialLibrary>().put("wall_grey", grey);
  ASSERT_TRUE(tw.load_scene_text(kWall, "Wall"));
  tw.step();
  const Vec3 wall{0.5f, 0.5f, 0.5f};
  struct Look {
    const char* what;
    const char* object;  // a bar's canvas, or nothing for the screen's badge
    Vec3 seen;
  } looks[] = {
      {"a bar behind the wall is hidden by it", "Behind", wall},
      {"a bar in front of the wall shows", "Front", {0, 1, 0}},
      {"a bar as far back but beside the wall shows", "Beside", {1, 1, 0}},
      {"the screen's badge draws over the wall", nullptr, {0.1f, 0.3f, 1}},
  };
  // With the 3D pass multisampled (resolved before the screens) and drawn straight into the window.
  for (int samples : {4, 1}) {
    renderer_->set_multisampling(samples);
    const Frame f = draw(1280, 720, "world_bars_" + std::to_string(samples) + "x");
    for (const Look& l : looks) {
      Vec2 centre;
      if (l.object) {
        Vec2 p;
        ASSERT_TRUE(renderer_->world_to_pixel(tw.find(l.object)->transform().position(), 1280, 720, p));
        // world_to_pixel() counts y from the top and Frame::at() from the bottom. The front bar,
        // 0.5 m below the camera and 5 m ahead, lies about 62 px under the middle: 422 from the
        // top, 298 from the bottom.
        centre = {p.x, 720 - p.y};
      } else {
        centre = rect_of("HUD/Badge").center();
      }
      // Across the middle (the badge is 40 px wide, a bar 57 px as far as the wall's back, 125 px in front).
      for (float dx : {-12.f, 0.f, 12.f}) {
        // Three points across the middle catch a bar that is covered only in part.
        const Vec3 c = f.at(static_cast<int>(centre.x + dx), static_cast<int>(centre.y));
        EXPECT_LT(glm::length(c - l.seen), 0.08f)
            << l.what << " (" << samples << " samples, " << dx << " px from its centre: " << c.r << " " << c.g << " " << c.b << ")";
      }
    }
    // Ninety pixels above the middle meets the wall at a height of about 3.1 m, under its top at
    // 3.5 m and clear of the hidden bar, which lies about 28 px above the middle.
    const Vec3 beside_wall = f.at(640, 360 + 90);
    EXPECT_LT(glm::length(beside_wall - wall), 0.08f) << "the wall itself is drawn where no bar is";
  }
  // The loop ends at one sample and the renderer is shared, so later tests would otherwise draw
  // without multisampling.
  renderer_->set_multisampling(4);
  EXPECT_EQ(ui_->world_draw_calls(), 1) << "the bars are one batch";
}

}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

TEST_F(WidgetDrawing, TheButtonUnderTheMouseIsDrawnHighlightedAndTheOthersPlain) {
  ASSERT_TRUE(tw.load_scene("Main Menu"));
  tw.step_seconds(2);  // the panels' slide-in is over
  draw(1280, 720, "main_menu_before_hover");  // lays the screen out at this size
  const UiRect settings = rect_of("Menu/MainPanel/Settings");
  // The hover position is given in the same pixels as rect_of(), which is why the screen had to be
  // laid out at this size first.
  tw.world().input().set_mouse_hover(settings.center().x, settings.center().y);
  // The button takes up its new state during a step, so the pointer has to be placed before it and
  // the frame drawn after it.
  tw.step();
  const Frame f = draw(1280, 720, "main_menu_hover");
  struct Look {
    const char* button;
    Button::State state;
    bool rim;
  } looks[] = {{"Menu/MainPanel/Settings", Button::State::Highlighted, true},
               {"Menu/MainPanel/Exit", Button::State::Normal, false}};
  for (const Look& l : looks) {
    const Button* b = tw.component<Button>(l.button);
    // Asserted first, because the colour expected below is built from the tint of the current
    // state.
    ASSERT_EQ(b->state(), l.state) << l.button;
    // A highlight tint can lift a channel above 1, but the frame cannot store more than 1, so the
    // expected colour is capped in the same way.
    const Vec3 fill = glm::min(Vec3(tw.component<Image>(l.button)->color * b->tint()), Vec3(1));
    const UiRect r = rect_of(l.button);
    // Half the usual tolerance, so that a fill drawn in a neighbouring state's tint is less likely
    // to pass.
    EXPECT_GT(f.share(r, fill, 0.04f), 0.3f) << l.button << " drawn in the tint of its state";
    // Two pixels outside the left edge, where a rim would be drawn and the button's own fill does
    // not reach.
    const Vec3 beside = f.at(static_cast<int>(r.min.x) - 2, static_cast<int>(r.center().y));
    // Comparing the result with `rim` checks both directions: an average brightness above 0.8 is
    // required beside the highlighted button and is an error beside the plain one.
    EXPECT_EQ((beside.r + beside.g + beside.b) / 3 > 0.8f, l.rim) << l.button << ": a light rim only around the highlighted one";
  }
}

}  // namespace
}  // namespace sky::test
