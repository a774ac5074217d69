/*
 * Feeds hand-made SDL events to the input devices and reads the outcome from the world's Input;
 * further tests hold the bindings reader against bad entries, the shipped scenes and templates,
 * and the README table. An event changes the devices' state at once, but axes and buttons follow
 * only when the AfterInput hook applies that state, so a test must step the world between sending
 * an event and reading them. The EndOfFrame hook then closes the frame for the devices. Hover is
 * different: it can be read straight after the event, with no step.
 */
#include "platform/input/input_devices.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "platform/engine/json_file.h"
#include "platform/input/virtual_inputs.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

// Devices wired into a world's frame as the window runner wires them; events are
// handed in between frames, as the window's event poll does.
class Devices : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    nlohmann::json doc;
    // These are the game's own bindings, so the keys and names used in the tests below depend on
    // that file; rebinding a key there can fail a test here.
    ASSERT_TRUE(read_json_file(source_content_dir() / "config" / "input.json", "config/input.json", doc, &error)) << error;
    ASSERT_TRUE(InputBindings::read(doc, "config/input.json", bindings, &error)) << error;
    devices.set_bindings(bindings);
    tw.world().add_frame_hook(FramePhase::AfterInput, [this] {
      // The time passed is a fixed sixtieth of a second, whatever length of frame the world steps.
      devices.apply(tw.world().input(), 1.0f / 60);
      // Plays the part of a widget that claims the click. It runs after apply, so in the frame of
      // a click apply cannot know yet whether the click will be taken.
      if (widget_takes_clicks && tw.world().input().pointer(0)) tw.world().input().take_pointer(0);
    });
    tw.world().add_frame_hook(FramePhase::EndOfFrame, [this] { devices.end_frame(tw.world().input()); });
  }
  void key(SDL_Keycode k, bool down) {
    // The braces zero the whole event, the repeat flag included, so a second down for a held key
    // looks just like a first press.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    devices.handle(e, tw.world().input());
  }
  void mouse(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = 100;
    e.button.y = 100;
    devices.handle(e, tw.world().input());
  }
  void motion(int dx, int dy, Uint32 state) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    // SDL reports the buttons held during a motion as a bit mask in the event itself, so the
    // caller passes a mask that agrees with the presses it sent.
    e.motion.state = state;
    devices.handle(e, tw.world().input());
  }
  Input& input() { return tw.world().input(); }

  TestWorld tw;
  InputBindings bindings;
  InputDevices devices;
  bool widget_takes_clicks = false;
};

TEST_F(Devices, MoveKeysDriveBothControlModesAndCancelOut) {
  key(SDLK_w, true);
  tw.step();
  EXPECT_EQ(input().get_axis("Vertical"), 1);
  EXPECT_EQ(input().get_axis("VerticalJoystick"), 1) << "the mobile control mode plays on a keyboard too";
  key(SDLK_a, true);
  // A pulls the axis to -1 and the right arrow to +1, which sum to 0. The two are different keys
  // bound to one axis, so the sum is over bindings, not over one pair of keys.
  key(SDLK_RIGHT, true);
  tw.step();
  EXPECT_EQ(input().get_axis("Horizontal"), 0) << "left and right together cancel";
  key(SDLK_w, false);
  tw.step();
  EXPECT_EQ(input().get_axis("Vertical"), 0);
}

TEST_F(Devices, ButtonsGoDownOnceAndAScriptsValuesAreLeftAlone) {
  key(SDLK_SPACE, true);
  tw.step();
  EXPECT_TRUE(input().get_button_down("Jump"));
  key(SDLK_SPACE, true);  // a key's auto-repeat arrives as another down
  tw.step();
  // The down edge belongs to the frame in which the button changed; a repeated down for a key
  // already held must not raise it again, or holding Space would jump over and over.
  EXPECT_FALSE(input().get_button_down("Jump"));
  EXPECT_TRUE(input().get_button("Jump"));
  key(SDLK_SPACE, false);
  tw.step();
  EXPECT_TRUE(input().get_button_up("Jump"));

  input().set_axis("Horizontal", 0.5f);  // as a script entry sets it
  input().hold("Crouch", 10);
  // apply runs in each of these three frames with no key held. If it wrote 0 to an axis that has
  // no input, the 0.5 would be gone after the first.
  tw.step(3);
  EXPECT_EQ(input().get_axis("Horizontal"), 0.5f) << "an idle keyboard must not reset a scripted axis";
  EXPECT_TRUE(input().get_button("Crouch"));
}

TEST_F(Devices, AClickOnTheWorldPunchesAndOneAWidgetTookDoesNot) {
  const struct {
    const char* label;
    bool widget;
    bool release_in_same_frame;
    bool punches;
  } cases[] = {
      {"held click on the world", false, false, true},
      {"quick click on the world", false, true, true},
      {"click on a widget", true, false, false},
      {"quick click on a widget", true, true, false},
  };
  for (const auto& c : cases) {
    widget_takes_clicks = c.widget;
    // Clears what the last row left held, and the step after it lets the release take effect, so
    // the press below is a fresh one.
    devices.release_all(input());
    tw.step();
    mouse(SDL_BUTTON_LEFT, true);
    // Press and release both arrive before the next frame, so looking at the held state in apply
    // would find nothing; the click has to be remembered until then.
    if (c.release_in_same_frame) mouse(SDL_BUTTON_LEFT, false);
    bool punched = false;
    // The punch may come a frame later than the click and its down edge lasts one frame, so the
    // result is gathered over three frames instead of being read after one.
    for (int i = 0; i < 3; ++i) {
      tw.step();
      punched = punched || input().get_button_down("Punch");
    }
    EXPECT_EQ(punched, c.punches) << c.label;
    mouse(SDL_BUTTON_LEFT, false);
    tw.step();
  }
}

TEST_F(Devices, TheMouseTurnsTheCameraOnlyWhileTheLookButtonIsHeld) {
  motion(30, 0, 0);
  tw.step();
  EXPECT_EQ(input().get_axis("LookHorizontal"), 0);
  mouse(SDL_BUTTON_RIGHT, true);
  // SDL counts y downwards, so -10 is a move up; the look axis must come out positive, which means
  // the sign is turned on the way.
  motion(30, -10, SDL_BUTTON_RMASK);
  tw.step();
  EXPECT_GT(input().get_axis("LookHorizontal"), 0);
  EXPECT_GT(input().get_axis("LookVertical"), 0) << "moving the mouse up looks up";
  // No motion event comes in before this frame. Movement has to count for one frame only, or the
  // camera would go on turning.
  tw.step();
  EXPECT_EQ(input().get_axis("LookHorizontal"), 0) << "a still mouse stops turning";
}

TEST_F(Devices, LosingFocusReleasesEverythingHeld) {
  key(SDLK_d, true);
  key(SDLK_c, true);
  tw.step();
  // No key-up is sent for D or C: a window without focus may never receive one, so the release has
  // to come from here.
  devices.release_all(input());
  tw.step();
  EXPECT_EQ(input().get_axis("Horizontal"), 0);
  EXPECT_FALSE(input().get_button("Crouch"));
}

TEST(InputBindingsFile, BadEntriesAreRefusedNamingTheEntry) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"buttons": [{"button": "Jump", "keys": ["Spacebar!"]}]})", "buttons[0] (Jump): unknown key \"Spacebar!\""},
      {R"({"buttons": [{"button": "Jump", "pad": ["z"]}]})", "unknown gamepad button \"z\""},
      {R"({"axes": [{"axis": "Look", "mouse": "z"}]})", "axes[0] (Look): \"mouse\" must be"},
      {R"({"axes": [{"negative": ["A"]}]})", "axes[0]: needs \"axis\""},
      {R"({"deadZone": 2})", "\"deadZone\" must be from"},
      {R"({"lookButton": "fourth"})", "unknown mouse button"},
      {R"({"bindings": []})", "unknown key \"bindings\""},
      {R"([1, 2])", "not a JSON object"},
  };
  for (auto& [text, message] : cases) {
    InputBindings b;
    std::string error;
    // The texts all parse as JSON, so the refusal comes from the bindings reader and not from the
    // parser.
    EXPECT_FALSE(InputBindings::read(nlohmann::json::parse(text), "input.json", b, &error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << error;
    // rfind with position 0 can match only at the very start, so this asks whether the message
    // begins with the file's name.
    EXPECT_EQ(error.rfind("input.json: ", 0), 0u) << error;
  }
}

TEST(InputBindingsFile, NamesNothingReadsAreSaidOncePerNameAndTheRestStillWorks) {
  LogCapture log;
  InputBindings b;
  std::string error;
  ASSERT_TRUE(InputBindings::read(nlohmann::json::parse(R"({
    "axes": [{"axis": "Horizontal", "positive": ["D"]}, {"axis": "Horizontl", "positive": ["L"]},
             {"axis": "Jump", "positive": ["K"]}],
    "buttons": [{"button": "Jump", "keys": ["Space"]}, {"button": "Fire", "keys": ["F"]},
                {"button": "Fire", "keys": ["G"]}, {"button": "LookVertical", "keys": ["H"]}]
  })"), "input.json", b, &error)) << error;
  // Lines come out axes first, then buttons, in file order. Fire is bound twice but named once,
  // and Jump and LookVertical are real names of the other kind, so each name is looked up by kind.
  EXPECT_EQ(log.text(),
            "input.json: \"Horizontl\" is not a virtual axis of the game; nothing reads it\n"
            "input.json: \"Jump\" is not a virtual axis of the game; nothing reads it\n"
            "input.json: \"Fire\" is not a virtual button of the game; nothing reads it\n"
            "input.json: \"LookVertical\" is not a virtual button of the game; nothing reads it\n")
      << "an axis name bound as a button (and the reverse) is a mistake too; a repeated name is said once";
  // An unknown name earns a log line but its entry is kept: 3 axes and 4 buttons, both Fire
  // entries among them.
  EXPECT_EQ(b.axes.size(), 3u);
  EXPECT_EQ(b.buttons.size(), 4u);

  // A new capture starts empty, so the four lines from the text above do not count against the
  // shipped file.
  LogCapture shipped;
  nlohmann::json doc;
  ASSERT_TRUE(read_json_file(source_content_dir() / "config" / "input.json", "config/input.json", doc, &error)) << error;
  ASSERT_TRUE(InputBindings::read(doc, "config/input.json", b, &error)) << error;
  EXPECT_EQ(shipped.text(), "") << "the game's own bindings name only its virtual inputs";
}

// The on-screen stick and buttons of every shipped scene and template write
// inputs the game reads: a misspelt "buttonName" would be a dead button.
TEST(InputBindingsFile, EveryOnScreenControlInTheContentNamesAVirtualInput) {
  int controls = 0;
  // A lambda cannot name itself, so the recursion goes through this std::function, captured by
  // reference.
  std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& j, const std::string& file) {
    if (j.is_object()) {
      for (const char* key : {"buttonName", "horizontalAxis", "verticalAxis"}) {
        if (!j.contains(key) || !j[key].is_string()) continue;
        const std::string name = j[key].get<std::string>();
        const bool axis = std::string(key) != "buttonName";
        EXPECT_TRUE(axis ? virtual_input::is_axis(name) : virtual_input::is_button(name)) << file << ": " << key << " " << name;
        ++controls;
      }
    }
    // True for arrays and objects alike; looping over an object yields its values, so a control is
    // found at any depth. Plain values end the recursion.
    if (j.is_structured())
      for (const auto& item : j) walk(item, file);
  };
  for (const char* folder : {"scenes", "templates"}) {
    for (const auto& entry : std::filesystem::directory_iterator(source_content_dir() / folder)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path());
      walk(nlohmann::json::parse(in), entry.path().filename().string());
    }
  }
  // Without a lower bound, a renamed key or an emptied folder would leave nothing to look at and
  // the test would still pass.
  EXPECT_GT(controls, 20) << "the HUDs were found";
}

TEST(InputBindingsFile, TheReadmeControlsTableListsEveryBinding) {
  std::ifstream in(source_content_dir().parent_path() / "README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ifstream file(source_content_dir() / "config" / "input.json");
  const nlohmann::json doc = nlohmann::json::parse(file);
  auto row_of = [&](const std::string& virtual_name) {
    std::smatch m;
    // Matches one table row: the first cell is passed over, the second and third are captured as
    // keys and pad, and the quoted name must follow later on the same line. From a row "| Leap |
    // Space | A | "Jump" |" it takes " Space " and " A ". The name goes into the pattern
    // unescaped, so it must hold no regex characters.
    const std::regex row("\\n\\|[^|]+\\|([^|]*)\\|([^|]*)\\|[^\\n]*\"" + virtual_name + "\"[^\\n]*");
    return std::regex_search(readme, m, row) ? std::make_pair(m[1].str(), m[2].str()) : std::make_pair(std::string("?"), std::string("?"));
  };
  auto lists = [](std::string cell, std::string name) {
    auto squash = [](std::string s) {
      std::string out;
      // Spaces and letter case are dropped on both sides, so "Left Shift" in the table matches
      // "left shift" in the file. The cast matters because tolower is undefined for negative
      // values, which the bytes of non-ASCII text can be where char is signed.
      for (char ch : s)
        if (ch != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return out;
    };
    return squash(cell).find(squash(name)) != std::string::npos;
  };
  for (const auto& b : doc["buttons"]) {
    const auto [keys, pad] = row_of(b["button"].get<std::string>());
    // A missing list falls back to an empty array, so an entry without keys asks nothing of this
    // cell.
    for (const auto& k : b.value("keys", nlohmann::json::array())) EXPECT_TRUE(lists(keys, k)) << b["button"] << " " << k << " in: " << keys;
    for (const auto& m : b.value("mouse", nlohmann::json::array())) EXPECT_TRUE(lists(keys, m)) << b["button"] << " " << m;
    for (const auto& p : b.value("pad", nlohmann::json::array())) EXPECT_TRUE(lists(pad, p)) << b["button"] << " " << p << " in: " << pad;
  }
  for (const auto& a : doc["axes"]) {
    const auto [keys, pad] = row_of(a["axis"].get<std::string>());
    for (const char* side : {"negative", "positive"})
      for (const auto& k : a.value(side, nlohmann::json::array())) EXPECT_TRUE(lists(keys, k)) << a["axis"] << " " << k << " in: " << keys;
    // A stick has no key name to look for, so the axis is only required to have a row; "?" is what
    // row_of gives when there is none.
    if (a.contains("stick")) {
      EXPECT_NE(pad, "?") << a["axis"];
    }
  }
}

// Only the real mouse, resting with no button held, hovers; touches (and the mouse
// events SDL makes up from them) never do. The window is 1280 x 720 pixels, y up.
TEST_F(Devices, OnlyARestingMouseHovers) {
  auto event = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
  };
  auto move = [&](int x, int y, Uint32 state, Uint32 which = 0) {
    SDL_Event e = event(SDL_MOUSEMOTION);
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    // SDL marks mouse events it makes up from touches with SDL_TOUCH_MOUSEID here; the default 0
    // stands for a real mouse.
    e.motion.which = which;
    return e;
  };
  auto press = [&](bool down, Uint8 button, int x, int y) {
    SDL_Event e = event(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
  };
  auto finger = [&](Uint32 type, float x, float y) {
    // SDL gives finger positions as fractions of the window, not pixels. The fixed finger id makes
    // the down, motion and up rows one continuous touch.
    SDL_Event e = event(type);
    e.tfinger.fingerId = 7;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  };
  SDL_Event leave = event(SDL_WINDOWEVENT);
  leave.window.event = SDL_WINDOWEVENT_LEAVE;
  struct Step {
    const char* what;
    SDL_Event event;
    bool hovers;
    Vec2 at;
  } steps[] = {
      {"moved with no button", move(100, 100, 0), true, {100, 620}},
      {"left button down", press(true, SDL_BUTTON_LEFT, 100, 100), false, {}},
      {"dragged with it held", move(150, 100, SDL_BUTTON_LMASK), false, {}},
      {"let go", press(false, SDL_BUTTON_LEFT, 200, 100), true, {200, 620}},
      {"right button down (camera drag)", press(true, SDL_BUTTON_RIGHT, 200, 100), false, {}},
      {"left down too", press(true, SDL_BUTTON_LEFT, 200, 100), false, {}},
      {"right up, left still held", press(false, SDL_BUTTON_RIGHT, 200, 100), false, {}},
      {"left up: none held", press(false, SDL_BUTTON_LEFT, 300, 200), true, {300, 520}},
      {"left the window", leave, false, {}},
      {"a mouse motion SDL made from a touch", move(400, 300, 0, SDL_TOUCH_MOUSEID), false, {}},
      {"a finger lands", finger(SDL_FINGERDOWN, 0.5f, 0.5f), false, {}},
      {"a finger slides", finger(SDL_FINGERMOTION, 0.6f, 0.5f), false, {}},
      {"a finger lifts", finger(SDL_FINGERUP, 0.6f, 0.5f), false, {}},
      {"the mouse comes back", move(10, 710, 0), true, {10, 10}},
  };
  for (const Step& s : steps) {
    // The rows share one device state, so their order is part of the test: letting go of the right
    // button does not hover because the left went down a row earlier. Window y counts down and
    // hover y counts up, so y=200 becomes 720 - 200 = 520.
    devices.handle(s.event, input());
    Vec2 at{-1, -1};
    EXPECT_EQ(input().mouse_hover(at.x, at.y), s.hovers) << s.what;
    if (s.hovers) {
      EXPECT_EQ(at, s.at) << s.what;
    }
  }
  // The last row left the mouse hovering at (10, 10), so there is a hover here to end.
  devices.release_all(input());
  float x, y;
  EXPECT_FALSE(input().mouse_hover(x, y)) << "losing focus ends the hover";
}

}  // namespace
}  // namespace sky::test
