/*
 * Plays six scripted conversations through one dialogue component and checks their texts, their
 * closing actions and the return of the player's controls. The scene is generated as JSON, and
 * conversation n is advanced by calling "L" followed by n, with frames run so that the component
 * can act on its current step. A conversation shows its lines one by one, then rests at an end
 * step that closes it and schedules a delayed call to bring the controls back. The conversations
 * affect each other: while one waits at its first line, the controls and the zone are kept hidden,
 * so several tests first start the others. The expected lines, switch order and delays sit in one
 * shared table.
 */
#include "jobs/text_input_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs_scene.h"

namespace sky::test {
namespace {

// The dialogue component with every reference set: six clients, six chat
// panels each holding its line label, the zone that offers the talks, the
// on-screen controls, and the job and location panels (closed). Every
// switchable object logs its switches.
std::string dialogue_scene() {
  // This first piece leaves the component's object open, so the loop below can add the numbered
  // references before the next piece closes it. Each added group starts with its comma for that
  // reason.
  std::string objects = R"(
    {"id": "dlg", "name": "Dialogues", "components": [{"type": "textinputdialog",
      "DialogueCollider": "#zone", "Panels": "#panels", "LocPanel": "#loc", "RFPSPanel": "#controls")";
  for (int n = 1; n <= 6; ++n) {
    const std::string i = std::to_string(n);
    objects += ", \"a" + i + "\": \"#line" + i + "/Text\", \"Character" + i + "\": \"#client" + i + "\", \"Chat" + i +
               "\": \"#chat" + i + "\"";
  }
  // The zone and the controls carry no SwitchLog, so their switches do not appear in the recorded
  // order. The two panels start inactive, which makes their opening at an end step a real change.
  objects += R"(}]},
    {"id": "zone", "name": "DialogueZone"},
    {"id": "controls", "name": "Controls"},
    {"id": "panels", "name": "JobPanels", "active": false, "components": [{"type": "SwitchLog"}]},
    {"id": "loc", "name": "LocPanel", "active": false, "components": [{"type": "SwitchLog"}]})";
  // Each label is a child of its chat panel, giving paths such as "Chat3/Line". Its text starts as
  // "-", so a first line seen by a test must have been written by the component.
  for (int n = 1; n <= 6; ++n) {
    const std::string i = std::to_string(n);
    objects += ",\n{\"id\": \"client" + i + "\", \"name\": \"Client" + i + "\", \"components\": [{\"type\": \"SwitchLog\"}]}";
    objects += ",\n{\"id\": \"chat" + i + "\", \"name\": \"Chat" + i + "\", \"components\": [{\"type\": \"SwitchLog\"}]}";
    objects += ",\n{\"id\": \"line" + i + "\", \"name\": \"Line\", \"parent\": \"#chat" + i +
               "\", \"components\": [{\"type\": \"Text\", \"text\": \"-\"}]}";
  }
  return "{\"objects\": [" + objects + "]}";
}

// Holds one loaded dialogue scene per test. The dialog pointer refers to a component living in the
// world, so it is of use just while that scene stays loaded.
class Dialogues : public ::testing::Test {
protected:
  void SetUp() override {
    SwitchLog::install();
    tw.load_scene_text(dialogue_scene(), "Showroom");
    dialog = tw.component<textinputdialog>("Dialogues");
    ASSERT_NE(dialog, nullptr);
  }
  /// Presses conversation n's advance control `times` times, one frame after each.
  void advance(int n, int times = 1) {
    // Running a frame after each press means the component spends a frame at each step it passes,
    // the end step included, where that frame performs the closing actions.
    for (int k = 0; k < times; ++k) {
      tw.world().call(*dialog, "L" + std::to_string(n));
      tw.step(1, kFrame);
    }
  }
  /// Starts every conversation but `except`, so that none of them is left at its first line.
  void start_all_but(int except) {
    for (int n = 1; n <= 6; ++n)
      if (n != except) advance(n);
  }
  std::string line(int n) { return text_of(tw, "Chat" + std::to_string(n) + "/Line"); }
  bool controls() { return active(tw, "Controls"); }

  TestWorld tw;
  textinputdialog* dialog = nullptr;
};

// One line per step, so the number of lines is also the number of presses that lead from the first
// line to the end step. The delay is in seconds, counted from the end step.
struct ConversationCase {
  int n;
  std::vector<std::string> lines;
  std::vector<std::string> closing;  // the switches of the end step, in order
  double controls_back_after;
};

// The entries must stay in order of n, because tests find conversation n at index n - 1. The
// closing order is part of the expectation: conversation 4 opens JobPanels before LocPanel,
// conversation 5 the other way round and with a delay of 2 seconds instead of 1.
const std::vector<ConversationCase>& conversation_cases() {
  static const std::vector<ConversationCase> cases = {
      {1,
       {"Client: Hello", "Player: Hi there", "Client: How May i help you?", "Player: I wanted to buy your car",
        "Client: Yeah sure", "Player: What is the price of this car", "Client: $600", "Player: Are you serious?",
        "Client: Yes", "Player: I will give you $450 for this car", "Client: Ok then Buy this car at $450.",
        "Player: Thanks"},
       {"Client1 off", "JobPanels on", "Chat1 off"},
       1},
      {2,
       {"Player: Hi", "Client: Hi there?", "Player: I wanted to sell this car", "Client: Yeah sure",
        "Client: What is the price of this car", "Player: $500", "Client: This is too expensive",
        "Player: No way , this car cost me $500", "Client: But still to expensive",
        "Player: But I will sell this car at $500", "Client: Ok if you say soo, i will by this car at $500",
        "Player: Thats Great", "Client: Ok then the car is now mine."},
       {"Client2 off", "JobPanels on", "Chat2 off"},
       1},
      {3,
       {"Client: Hi", "Player: Hi there?", "Client: How May i help you?", "Player: I wanted to Advertise my showroom",
        "Client: Yeah sure", "Player: What is the price of Advertisment", "Client: $400", "Player: Are you serious?",
        "Client:Yes", "Player: When my Ad will get Live", "Client: As soon you give me money",
        "Player: Here you go, this is your money for the project."},
       {"Client3 off", "JobPanels on", "Chat3 off"},
       1},
      {4,
       {"Player: Hello sir", "Client: Hello", "Player: How May i help you?", "Client: I wanted to repair my car",
        "Player: Yeah sure", "Client: I wanted to change the Fuel, Engine Oil and Battery repair",
        "Player: Ok sir , this all will be done.", "Client: Are you sure?", "Player: Yes",
        "Client: Now leave this car to me."},
       {"Client4 off", "JobPanels on", "LocPanel on", "Chat4 off"},
       1},
      {5,
       {"Player: Hello", "Client: Hi, There?", "Player: How May i help you?", "Client: I want to repair my car",
        "Player: Yeah sure", "Player: Which parts you wanted to repair?", "Client: I Just Wanted a normal repair.",
        "Player: Ok sir, then it will be done shortly", "Client: Okay", "Player: Now leave this car to me."},
       {"Client5 off", "LocPanel on", "JobPanels on", "Chat5 off"},
       2},
      {6,
       {"Client: Are you Guys Wash Cars?", "Player: Yes sir", "Client: I wanted to wash my car", "Player: Okay sir",
        "Client: Yeah", "Client: What is the price of Washing car", "Player: $300", "Client: Are you serious?",
        "Player: Yes", " Player: We wash your car properly and after the wash it will be like new", "Client: Sure!",
        "Player: Yes"},
       {"Client6 off", "JobPanels on", "LocPanel on", "Chat6 off"},
       1},
  };
  return cases;
}

// Each conversation gets a fresh world, so the others are still at their first line when it closes
// and can be checked for staying there.
TEST(DialogueTables, EveryConversationShowsItsLinesInOrderThenClosesAtItsEndStep) {
  for (const ConversationCase& c : conversation_cases()) {
    SCOPED_TRACE("conversation " + std::to_string(c.n));
    SwitchLog::install();
    TestWorld tw;
    tw.load_scene_text(dialogue_scene(), "Showroom");
    auto* dialog = tw.component<textinputdialog>("Dialogues");
    ASSERT_NE(dialog, nullptr);
    const std::string chat = "Chat" + std::to_string(c.n);
    tw.step(1, kFrame);
    // Recording starts after the first frame, which leaves out switches made while the scene was
    // loading and starting.
    SwitchLog::arm();
    // The text is checked before each press. Conversation 1 has 12 lines: the first shows without
    // a press, the eleventh press brings the twelfth, and the twelfth press reaches the end step,
    // where the text no longer changes.
    for (size_t step = 0; step < c.lines.size(); ++step) {
      EXPECT_EQ(text_of(tw, chat + "/Line"), c.lines[step]) << "step " << step;
      tw.world().call(*dialog, "L" + std::to_string(c.n));
      tw.step(1, kFrame);
    }
    EXPECT_EQ(SwitchLog::lines(), c.closing) << "the end step's switches, in order";
    EXPECT_EQ(text_of(tw, chat + "/Line"), c.lines.back()) << "the end step keeps the last line";
    for (int other = 1; other <= 6; ++other)
      if (other != c.n) {
        EXPECT_TRUE(active(tw, "Client" + std::to_string(other)));
        EXPECT_EQ(text_of(tw, "Chat" + std::to_string(other) + "/Line"), conversation_cases()[other - 1].lines[0])
            << "the others stay at their first line";
      }
  }
}

// Measures the delay with every conversation already started, since one still at its first line
// would hide the controls again and mask their return.
TEST(DialogueTables, TheEndStepGivesTheControlsBackAfterTheConversationsDelay) {
  for (const ConversationCase& c : conversation_cases()) {
    SCOPED_TRACE("conversation " + std::to_string(c.n));
    SwitchLog::install();
    TestWorld world;
    world.load_scene_text(dialogue_scene(), "Showroom");
    auto* d = world.component<textinputdialog>("Dialogues");
    world.step(1, kFrame);
    ASSERT_FALSE(active(world, "Controls")) << "hidden by the first lines";
    for (int n = 1; n <= 6; ++n) world.world().call(*d, "L" + std::to_string(n));  // none left at step 0
    world.step(1, kFrame);
    ASSERT_FALSE(active(world, "Controls"));
    // Counting starts at 1 because the loop above has already pressed once. Conversation 1 gets 11
    // more presses here, 12 in total, with no frame between them, so the end step is first acted
    // on in the single frame that follows.
    for (size_t k = 1; k < c.lines.size(); ++k) world.world().call(*d, "L" + std::to_string(c.n));
    world.step(1, kFrame);  // the end step: the delayed call is scheduled in this frame
    // This press moves the conversation past the end step. Resting there would schedule a further
    // call on later frames and blur the moment being measured.
    world.world().call(*d, "L" + std::to_string(c.n));  // and only in this one
    // The checks sit 0.05 seconds on either side of the delay. For conversation 5 that means
    // hidden after 1.95 seconds and shown after 2.05.
    world.step_seconds(c.controls_back_after - 0.05, kFrame);
    EXPECT_FALSE(active(world, "Controls"));
    world.step_seconds(0.1, kFrame);
    EXPECT_TRUE(active(world, "Controls"));
    world.step_seconds(5, kFrame);
    EXPECT_TRUE(active(world, "Controls")) << "no conversation is at its first line: they stay";
  }
}

TEST_F(Dialogues, AConversationAtItsFirstLineKeepsTheZoneAndTheControlsHidden) {
  tw.step(1, kFrame);
  EXPECT_FALSE(active(tw, "DialogueZone"));
  EXPECT_FALSE(controls());
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(line(n), conversation_cases()[n - 1].lines[0]);

  // Conversation 1 runs to its end; its "OnRFps" shows the controls, but
  // conversation 2, still at its first line, hides them again the frame after.
  advance(1, 12);
  advance(1);  // past the end: a single delayed call
  // Longer than the 1-second delay of conversation 1, so its call has run by now and the controls
  // have been hidden again.
  tw.step_seconds(1.5, kFrame);
  EXPECT_FALSE(controls());
  set_active(tw, "DialogueZone", true);
  tw.step(1, kFrame);
  EXPECT_FALSE(active(tw, "DialogueZone")) << "switched off again while a conversation waits at step 0";

  // OffRFps hides them; OnRFps shows them; with every conversation started
  // nothing hides them any more.
  start_all_but(1);
  // Called directly instead of through a conversation's end step. The three frames that follow
  // would hide the controls again if a conversation were still at its first line.
  dialog->OnRFps();
  tw.step(3, kFrame);
  EXPECT_TRUE(controls());
  dialog->OffRFps();
  EXPECT_FALSE(controls());
  // The same switch as before, now with every conversation started: the zone has to stay on, where
  // earlier it went off within a frame.
  set_active(tw, "DialogueZone", true);
  tw.step(3, kFrame);
  EXPECT_TRUE(active(tw, "DialogueZone"));
}

// Conversation 4 has ten lines, so ten presses bring it to the end step. The other five are
// started first so that they do not hide the controls checked at the end.
TEST_F(Dialogues, AdvancingPastTheEndChangesNothingAndStopsTheClosingActions) {
  start_all_but(4);
  advance(4, 10);  // at the end step, resting there for a frame
  EXPECT_FALSE(active(tw, "Client4"));
  EXPECT_TRUE(active(tw, "LocPanel"));
  tw.step(5, kFrame);
  // The conversation is still resting at the end step, so a delayed call must be pending here.
  // That gives the later check for no pending call its meaning.
  EXPECT_TRUE(dialog->is_invoking("OnRFps"));

  advance(4, 3);  // well past the end
  // The results of the closing are undone by hand. If the closing actions were still running, the
  // next frames would switch the client and the chat off and the job panel on again.
  set_active(tw, "Client4", true);
  set_active(tw, "Chat4", true);
  set_active(tw, "JobPanels", false);
  // The delay of conversation 4 is 1 second, so 1.2 seconds let the last call from the end step
  // run out. A call still pending afterwards would have been scheduled past the end.
  tw.step_seconds(1.2, kFrame);  // every delayed call scheduled so far has run
  EXPECT_FALSE(dialog->is_invoking("OnRFps")) << "no further delayed call past the end step";
  EXPECT_TRUE(active(tw, "Client4"));
  EXPECT_TRUE(active(tw, "Chat4"));
  EXPECT_FALSE(active(tw, "JobPanels"));
  EXPECT_EQ(line(4), "Client: Now leave this car to me.");
  EXPECT_TRUE(controls());
}

}  // namespace
}  // namespace sky::test
