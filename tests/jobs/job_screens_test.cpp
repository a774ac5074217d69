// The side-job scenes' screens at 1280 x 720 (and a narrow 4:3 tablet): each
// screen shown on its own, every button it shows lies on screen and is what
// a tap on its centre reaches, so nothing covers a control the player sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs_scene.h"
#include "platform/ui/ui_system.h"

namespace sky::test {
namespace {

/// The screen canvases of the loaded scene (canvases not under another canvas).
std::vector<GameObject*> screens(TestWorld& tw) {
  std::vector<GameObject*> out;
  for (GameObject* g : tw.world().all_objects()) {
    if (!g->get_component<Canvas>()) continue;
    bool nested = false;
    for (const Transform* t = g->transform().parent(); t; t = t->parent())
      nested = nested || t->game_object().get_component<Canvas>() != nullptr;
    if (!nested) out.push_back(g);
  }
  return out;
}

/// What is wrong with the buttons now on screen: one line per fault.
std::vector<std::string> button_faults(TestWorld& tw, const Vec2& size) {
  UiSystem& ui = tw.world().system<UiSystem>();
  ui.set_screen_size(size);
  const std::vector<UiNode> nodes = ui.layout();
  std::vector<std::string> faults;
  for (const UiNode& n : nodes) {
    auto* button = n.object->get_component<Button>();
    if (!button || !button->is_active_and_enabled()) continue;
    const std::string name = n.object->name();
    if (n.rect.min.x < 0 || n.rect.min.y < 0 || n.rect.max.x > size.x || n.rect.max.y > size.y)
      faults.push_back(name + " is partly off screen");
    int i = ui.hit(n.rect.center());
    while (i >= 0 && nodes[static_cast<size_t>(i)].object != n.object) i = nodes[static_cast<size_t>(i)].parent;
    if (i < 0) faults.push_back(name + " is covered at its centre");
  }
  return faults;
}

TEST(JobScreens, EveryScreenShownAloneKeepsItsButtonsOnScreenAndUncovered) {
  const Vec2 sizes[] = {{1280, 720}, {1024, 768}};
  for (const char* scene : {"Showroom", "Garage", "Missions"}) {
    TestWorld tw;
    ASSERT_TRUE(tw.load_scene(scene));
    tw.step(2, kFrame);
    const std::vector<GameObject*> all = screens(tw);
    std::vector<bool> was_on;
    for (GameObject* g : all) was_on.push_back(g->active_self());
    for (GameObject* shown : all) {
      for (GameObject* g : all) g->set_active(g == shown);
      tw.step(1, kFrame);  // the screen's own components settle it (lock state, step 0)
      for (GameObject* g : all) g->set_active(g == shown);
      for (const Vec2& size : sizes) {
        SCOPED_TRACE(std::string(scene) + " " + shown->name() + " at " + std::to_string(int(size.x)) + "x" +
                     std::to_string(int(size.y)));
        EXPECT_EQ(button_faults(tw, size), std::vector<std::string>{});
      }
    }
    for (size_t i = 0; i < all.size(); ++i) all[i]->set_active(was_on[i]);
  }
}

}  // namespace
}  // namespace sky::test
