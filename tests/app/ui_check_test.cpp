// The UI check: every screen of the game, reached from a normal start through
// its own buttons (ads on, a fresh store), laid out at a phone (1280x720), a
// large phone (1920x1080), a long phone (2400x1080) and a tablet (1600x1200):
// no two full-screen panels drawn at once, no interactive widget under another
// widget or an ad, and no text running out of its rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ads/google_ads.h"
#include "mission/game_manager.h"
#include "platform/phone/ad_overlay_system.h"
#include "platform/phone/services_system.h"
#include "platform/overlay/ui_font.h"
#include "platform/ui/joystick.h"
#include "platform/ui/touch_button.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widget_parts.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

constexpr float kFrame = 1.0f / 30;
constexpr float kSlack = 2;  // pixels: anti-aliased edges touch without covering
constexpr float kPanelAlpha = 0.3f;  // an image at least this opaque hides the text under it

const Vec2 kScreens[] = {{1280, 720}, {1920, 1080}, {2400, 1080}, {1600, 1200}};

std::string path_of(const GameObject& g) {
  std::string p = g.name();
  for (const Transform* t = g.transform().parent(); t; t = t->parent()) p = t->game_object().name() + "/" + p;
  return p;
}

bool overlap(const UiRect& a, const UiRect& b) {
  return std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x) > kSlack &&
         std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y) > kSlack;
}

bool interactive(const GameObject& g) {
  const WidgetParts parts(g);
  if (parts.button && parts.button->is_active_and_enabled() && parts.button->interactable) return true;
  if (parts.slider && parts.slider->is_active_and_enabled()) return true;
  if (auto* j = g.get_component<Joystick>(); j && j->is_active_and_enabled()) return true;
  if (parts.touch_button && parts.touch_button->is_active_and_enabled()) return true;
  return false;
}

class UiCheck {
public:
  UiCheck() {
    TestWorld::Options o;
    o.ad_frequency_cap = -1;  // the network as the game ships it
    tw_ = std::make_unique<TestWorld>(o);
    std::string error;
    EXPECT_TRUE(font_.load(source_content_dir() / "fonts" / "DejaVuSans-Bold.ttf", "font", &error)) << error;
    tw_->world().system<UiSystem>();
  }
  TestWorld& tw() { return *tw_; }

  /// Steps until no full-screen ad, waiting panel or consent form is up (they are modal by design).
  void settle(double seconds = 1.5) {
    tw().step_seconds(seconds, kFrame);
    for (int i = 0; i < 600 && modal(); ++i) tw().step(1, kFrame);
  }
  bool click(const std::string& path) {
    auto* b = tw().component<Button>(path);
    EXPECT_TRUE(b && b->is_active_and_enabled()) << where_ << ": no button " << path;
    if (!b) return false;
    const bool clicked = b->click();
    settle();
    return clicked;
  }
  void wait_for_scene(const std::string& name) {
    for (int i = 0; i < 60 * 30 && tw().world().scenes().active_name() != name; ++i) tw().step(1, kFrame);
    ASSERT_EQ(tw().world().scenes().active_name(), name);
    settle(2);
  }

  /// Checks the screen as it is now at every size; `where` names it in the faults.
  void check(const std::string& where) {
    where_ = where;
    UiSystem& ui = tw().world().system<UiSystem>();
    for (const Vec2& screen : kScreens) {
      ui.set_screen_size(screen);
      const std::string at = where + " at " + std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
      check_layout(ui.layout(), banners(screen), screen, at);
    }
    ui.set_screen_size(kScreens[0]);
  }
  const std::vector<std::string>& faults() const { return faults_; }

private:
  bool modal() {
    auto* services = tw().world().find_system<ServicesSystem>();
    if (services && services->has_services()) {
      PhoneServices& s = services->services();
      if (s.ads().showing_full_screen_ad() || s.consent().form_on_screen()) return true;
    }
    GameObject* wait = tw().find("GoogleAds/AdCanvace");
    return wait && wait->active_in_hierarchy();
  }
  std::vector<std::pair<std::string, UiRect>> banners(const Vec2& screen) {
    std::vector<std::pair<std::string, UiRect>> out;
    auto* services = tw().world().find_system<ServicesSystem>();
    if (!services || !services->has_services()) return out;
    for (const BannerOverlay& b : services->services().ads().visible_banners())
      out.push_back({"the ad " + b.unit_id, AdOverlaySystem::banner_rect(b.size, b.position, screen)});
    return out;
  }
  /// What a node draws, in screen pixels: its image, or the ink of its text.
  bool drawn(const UiNode& n, UiRect& out) {
    const WidgetParts parts(*n.object);
    if (parts.image && parts.image->is_active_and_enabled() && parts.image->color.a > 0.02f) {
      out = n.rect;
      return true;
    }
    if (parts.raw_image && parts.raw_image->is_active_and_enabled()) {
      out = n.rect;
      return true;
    }
    if (parts.text && parts.text->is_active_and_enabled() && !parts.text->text.empty()) return ink(n, *parts.text, out);
    return false;
  }
  bool ink(const UiNode& n, const Text& t, UiRect& out) {
    std::vector<GlyphQuad> quads;
    font_.layout(t.text, static_cast<float>(t.fontSize) * n.scale.y, n.rect, t.alignment, quads);
    if (quads.empty()) return false;
    out = quads.front().rect;
    for (const GlyphQuad& q : quads) {
      out.min = glm::min(out.min, q.rect.min);
      out.max = glm::max(out.max, q.rect.max);
    }
    return true;
  }
  static bool inside(const std::vector<UiNode>& nodes, int node, int ancestor) {
    for (int i = node; i >= 0; i = nodes[static_cast<size_t>(i)].parent)
      if (i == ancestor) return true;
    return false;
  }
  void fault(const std::string& what) {
    if (std::find(faults_.begin(), faults_.end(), what) == faults_.end()) faults_.push_back(what);
  }

  void check_layout(const std::vector<UiNode>& nodes, const std::vector<std::pair<std::string, UiRect>>& ads,
                    const Vec2& screen, const std::string& at) {
    if (modal()) return;
    // One screen at a time: a full-screen opaque panel hides what is under it, so two are one too many.
    std::vector<std::string> panels;
    for (const UiNode& n : nodes) {
      const Image* image = WidgetParts(*n.object).image;
      if (!n.has_rect || !image || !image->is_active_and_enabled() || image->color.a < 0.9f) continue;
      const Vec2 size = n.rect.size();
      if (size.x >= 0.95f * screen.x && size.y >= 0.95f * screen.y) panels.push_back(path_of(*n.object));
    }
    if (panels.size() > 1) {
      std::string list;
      for (auto& p : panels) list += (list.empty() ? "" : ", ") + p;
      fault(at + ": " + std::to_string(panels.size()) + " full-screen panels at once: " + list);
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
      const UiNode& n = nodes[i];
      if (!n.has_rect) continue;
      // Text stays inside its rectangle.
      if (const Text* t = WidgetParts(*n.object).text; t && t->is_active_and_enabled() && !t->text.empty()) {
        UiRect ink_rect;
        if (ink(n, *t, ink_rect)) {
          if (ink_rect.min.x < n.rect.min.x - kSlack || ink_rect.max.x > n.rect.max.x + kSlack ||
              ink_rect.min.y < n.rect.min.y - kSlack || ink_rect.max.y > n.rect.max.y + kSlack)
            fault(at + ": the text \"" + t->text + "\" of " + path_of(*n.object) + " runs out of its rectangle");
          // Nor is it under a control drawn over it.
          for (size_t j = i + 1; j < nodes.size(); ++j) {
            UiRect r;
            if (!inside(nodes, static_cast<int>(j), static_cast<int>(i)) && interactive(*nodes[j].object) &&
                !inside(nodes, static_cast<int>(i), static_cast<int>(j)) && drawn(nodes[j], r) && overlap(r, ink_rect))
              fault(at + ": the text \"" + t->text + "\" of " + path_of(*n.object) + " is covered by " +
                    path_of(*nodes[j].object));
          }
          // Nor under a panel of another screen drawn over it: a dimmed box of
          // the day or night question over the objective marker reads as a
          // smudge. A full-screen panel is a screen of its own, meant to hide
          // what is under it.
          for (size_t j = i + 1; j < nodes.size(); ++j) {
            if (nodes[j].canvas == n.canvas) continue;
            const Image* image = WidgetParts(*nodes[j].object).image;
            if (!nodes[j].has_rect || !image || !image->is_active_and_enabled() || image->color.a < kPanelAlpha) continue;
            const Vec2 size = nodes[j].rect.size();
            if (size.x >= 0.95f * screen.x && size.y >= 0.95f * screen.y) continue;
            if (overlap(nodes[j].rect, ink_rect))
              fault(at + ": the text \"" + t->text + "\" of " + path_of(*n.object) + " is under the panel " +
                    path_of(*nodes[j].object));
          }
          // Text the player reads is never under an ad either.
          for (const auto& [ad, rect] : ads)
            if (overlap(rect, ink_rect)) fault(at + ": the text \"" + t->text + "\" of " + path_of(*n.object) + " is under " + ad);
        }
      }
      if (!interactive(*n.object)) continue;
      // Nothing drawn later lies over an interactive widget, and no ad does.
      for (const auto& [ad, rect] : ads)
        if (overlap(rect, n.rect)) fault(at + ": " + path_of(*n.object) + " is under " + ad);
      for (size_t j = i + 1; j < nodes.size(); ++j) {
        if (inside(nodes, static_cast<int>(j), static_cast<int>(i))) continue;  // its own label or icon
        UiRect r;
        if (drawn(nodes[j], r) && overlap(r, n.rect))
          fault(at + ": " + path_of(*n.object) + " is covered by " + path_of(*nodes[j].object));
      }
    }
  }

  std::unique_ptr<TestWorld> tw_;
  UiFont font_;
  std::string where_;
  std::vector<std::string> faults_;
};

std::string listed(const std::vector<std::string>& faults) {
  std::ostringstream out;
  for (const auto& f : faults) out << "\n  " << f;
  return out.str();
}

TEST(UiCheck, TheFrontEndFromANormalStart) {
  UiCheck c;
  ASSERT_TRUE(c.tw().load_scene("Splash"));
  c.wait_for_scene("Main Menu");
  c.check("the main menu");
  c.click("Menu/MainPanel/Settings");
  c.check("the settings panel");
  c.click("Menu/SettingsPanel/Ok");
  c.check("the main menu after settings");
  c.click("Menu/MainPanel/Exit");
  c.check("the exit dialog");
  c.click("Menu/ExitPanel/No");
  c.check("the main menu after the exit dialog");
  c.click("Menu/MainPanel/Play");
  c.check("the shop");
  c.click("ShopCanvas/Next");
  c.click("ShopCanvas/Buy");
  c.check("the shop refusing a suit");
  c.click("ShopCanvas/NotEnoughCoins/Close");
  c.click("ShopCanvas/Previous");
  c.click("ShopCanvas/Select");
  c.check("the level selection");
  c.click("LevelCanvas/LevelSelection/Grid/Level5/Lock");
  c.check("the level selection saying a level is locked");
  c.click("LevelCanvas/LevelSelection/Back");
  c.check("the main menu back from the level selection");
  c.click("Menu/MainPanel/Play");
  c.click("ShopCanvas/Select");
  c.click("LevelCanvas/LevelSelection/AllLevels");
  c.wait_for_scene("levelscene");
  c.check("all levels");
  EXPECT_TRUE(c.faults().empty()) << listed(c.faults());
}

TEST(UiCheck, ALevelFromTheMenu) {
  UiCheck c;
  ASSERT_TRUE(c.tw().load_scene("Splash"));
  c.wait_for_scene("Main Menu");
  c.click("Menu/MainPanel/Play");
  c.click("ShopCanvas/Select");
  c.click("LevelCanvas/LevelSelection/Grid/Level1");
  c.wait_for_scene("GamePlay 2");
  c.settle(3.5);  // the intro camera, then the statement
  c.check("the mission panel of level 0");
  c.click("Panels/MissionPanel/Play");
  c.check("the day or night question");
  c.click("HUD/InGameUI/Pause");
  c.check("the pause panel over the day or night question");
  c.click("Panels/PausePanel/Resume");
  c.click("Sky/Day");
  c.settle(3);
  c.check("the HUD of level 0");
  c.tw().component<Text>("Controls/PlayerHUD/Grxb")->text = "Not In Range";  // a web shot that missed
  c.check("the HUD with the web shot's message");
  c.tw().component<Text>("Controls/PlayerHUD/Grxb")->text = "";
  c.tw().find("Controls/PlayerHUD/Drop")->set_active(true);  // up while the hero hangs on a web line
  c.check("the HUD with the drop button");
  c.tw().find("Controls/PlayerHUD/Drop")->set_active(false);
  c.click("HUD/InGameUI/Pause");
  c.check("the pause panel");
  c.click("Panels/PausePanel/Resume");
  c.check("the HUD after the pause");
  c.tw().component<GameManager>("GameManager")->OnFailed();
  c.settle(2);
  c.check("the fail panel");
  EXPECT_TRUE(c.faults().empty()) << listed(c.faults());
}

TEST(UiCheck, TheShowroomGarageAndMissions) {
  UiCheck c;
  ASSERT_TRUE(c.tw().load_scene("Splash"));
  c.wait_for_scene("Main Menu");
  ASSERT_TRUE(c.tw().load_scene("Showroom"));  // the city's showroom door
  c.settle(2);
  c.check("the showroom");
  c.click("FPS Player/PlayerHUD/Cars");
  c.check("the car chooser");
  c.click("CarChooser/Screen/Bar/Right");
  c.click("CarChooser/Screen/Bar/Buy");
  c.check("the car chooser refusing a car");
  c.click("CarChooser/Screen/Bar/Back");
  c.click("FPS Player/PlayerHUD/Cars");
  c.click("CarChooser/Screen/Bar/Left");  // back to the first car, the one the player owns
  c.click("CarChooser/Screen/Bar/Play");  // drive the first car into "Missions"
  c.wait_for_scene("Missions");
  c.check("the missions screen with the chosen car");
  ASSERT_TRUE(c.tw().load_scene("Showroom"));
  c.settle(2);
  GameObject* player = c.tw().find("FPS Player");
  player->transform().set_position(Vec3(0, 0, -7));  // the price zone
  c.settle(1);
  c.check("the showroom's price panel");
  player->transform().set_position(Vec3(6, 0, 9.5f));  // the sales desk
  c.settle(1);
  c.check("a conversation at the desk");
  for (int k = 0; k < 14 && c.tw().find("Conversation1/Chat1")->active_in_hierarchy(); ++k)
    c.tw().component<Button>("Conversation1/Chat1/Next")->click(), c.tw().step(2, kFrame);
  c.settle(2);
  c.check("the showroom's job panel");
  c.click("JobPanel1/Box/BuyStockCars");
  c.settle(2);
  c.check("the stock screen");
  c.click("StockScreen/Screen/Bar/Close");
  c.tw().store().set_int("TotalEarning", 123456);  // the longest pay line a player meets
  c.tw().find("JobPanel2")->set_active(true);  // the client who buys the player's car
  c.settle(1);
  c.check("the job panel of a paid conversation");
  c.tw().find("JobPanel2")->set_active(false);

  ASSERT_TRUE(c.tw().load_scene("Garage"));
  c.settle(2);
  c.check("the garage");
  // Driving the car to the parking spot: the car's own stick and its way out.
  c.click("FPS Player/PlayerHUD/DriveTheCar");
  c.check("the garage while driving the car");
  c.click("CarControls/GetOut");
  c.tw().find("FPS Player")->transform().set_position(Vec3(0, 0, 9.5f));  // the counter
  c.settle(1);
  c.check("a conversation at the garage counter");
  for (const char* panel : {"TyrePanel", "MirrorDone", "ParkedPanel", "SuccessPanel"}) {
    c.tw().find(panel)->set_active(true);
    c.settle(1);
    c.check(std::string("the garage's ") + panel);
    c.tw().find(panel)->set_active(false);
  }
  // The pet yard: a player who walks on past the adoption desk (the keyboard
  // still moves him while its question is up) into the food shelf.
  GameObject* walker = c.tw().find("FPS Player");
  walker->transform().set_position(Vec3(-4, 0, -12));  // the adoption desk
  c.settle(1);
  c.check("the pet yard's adoption desk");
  walker->transform().set_position(Vec3(-4, 0, -16));  // the food shelf, the question unanswered
  c.settle(1);
  c.check("the pet yard's food shelf after the adoption desk");
  ASSERT_TRUE(c.tw().load_scene("Missions"));
  c.settle(2);
  c.check("the missions screen");
  EXPECT_TRUE(c.faults().empty()) << listed(c.faults());
}

}  // namespace
}  // namespace sky::test
