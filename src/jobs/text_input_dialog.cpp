/*
 * Plays six scripted conversations side by side, each with its own step counter in c_. Update
 * applies every conversation's current step each frame, and the L methods move one counter on by
 * one; so a press only changes a number, and the next frame brings the scene into line with it.
 * Past the last line comes a single end step that closes the chat, opens the job panels and
 * schedules the return of the player's controls.
 */
#include "jobs/text_input_dialog.h"

#include <limits>
#include <string_view>
#include <vector>

#include "platform/engine/reflection.h"

namespace sky {

namespace {

/// Where a conversation's closing step puts the location panel among its other actions.
enum class LocPanelAt { Never, AfterPanels, BeforePanels };

// One row of the table. The end step is taken from lines.size(), so adding or removing a line
// moves the ending along with no other number to change.
struct Conversation {
  std::vector<std::string_view> lines;  // by step; the end step is one past the last line
  LocPanelAt loc_panel;
  float controls_back_after;  // game seconds from the end step to "OnRFps"
};

// The lines are the game's own text, every prefix, capital and blank as the
// players read them.
const std::array<Conversation, textinputdialog::kConversations>& conversations() {
  // Built on the first call and shared from then on, since Update asks for it six times a frame.
  // Rows stand in conversation order: conversation n is row n - 1. The views point at string
  // literals, which last as long as the program, so nothing here owns text.
  static const std::array<Conversation, textinputdialog::kConversations> table{{
      {{"Client: Hello", "Player: Hi there", "Client: How May i help you?", "Player: I wanted to buy your car",
        "Client: Yeah sure", "Player: What is the price of this car", "Client: $600", "Player: Are you serious?",
        "Client: Yes", "Player: I will give you $450 for this car", "Client: Ok then Buy this car at $450.",
        "Player: Thanks"},
       LocPanelAt::Never, 1},
      {{"Player: Hi", "Client: Hi there?", "Player: I wanted to sell this car", "Client: Yeah sure",
        "Client: What is the price of this car", "Player: $500", "Client: This is too expensive",
        "Player: No way , this car cost me $500", "Client: But still to expensive",
        "Player: But I will sell this car at $500", "Client: Ok if you say soo, i will by this car at $500",
        "Player: Thats Great", "Client: Ok then the car is now mine."},
       LocPanelAt::Never, 1},
      {{"Client: Hi", "Player: Hi there?", "Client: How May i help you?", "Player: I wanted to Advertise my showroom",
        "Client: Yeah sure", "Player: What is the price of Advertisment", "Client: $400", "Player: Are you serious?",
        "Client:Yes", "Player: When my Ad will get Live", "Client: As soon you give me money",
        "Player: Here you go, this is your money for the project."},
       LocPanelAt::Never, 1},
      {{"Player: Hello sir", "Client: Hello", "Player: How May i help you?", "Client: I wanted to repair my car",
        "Player: Yeah sure", "Client: I wanted to change the Fuel, Engine Oil and Battery repair",
        "Player: Ok sir , this all will be done.", "Client: Are you sure?", "Player: Yes",
        "Client: Now leave this car to me."},
       LocPanelAt::AfterPanels, 1},
      {{"Player: Hello", "Client: Hi, There?", "Player: How May i help you?", "Client: I want to repair my car",
        "Player: Yeah sure", "Player: Which parts you wanted to repair?", "Client: I Just Wanted a normal repair.",
        "Player: Ok sir, then it will be done shortly", "Client: Okay", "Player: Now leave this car to me."},
       LocPanelAt::BeforePanels, 2},
      {{"Client: Are you Guys Wash Cars?", "Player: Yes sir", "Client: I wanted to wash my car", "Player: Okay sir",
        "Client: Yeah", "Client: What is the price of Washing car", "Player: $300", "Client: Are you serious?",
        "Player: Yes", " Player: We wash your car properly and after the wash it will be like new", "Client: Sure!",
        "Player: Yes"},
       LocPanelAt::AfterPanels, 1},
  }};
  return table;
}

// Field names for the missing-reference report, indexed like the table. Their order has to match
// the pointer arrays in label, character and chat, or the log would name the wrong field.
constexpr std::array<std::string_view, textinputdialog::kConversations> kLabelFields{"a1", "a2", "a3", "a4", "a5", "a6"};
constexpr std::array<std::string_view, textinputdialog::kConversations> kCharacterFields{
    "Character1", "Character2", "Character3", "Character4", "Character5", "Character6"};
constexpr std::array<std::string_view, textinputdialog::kConversations> kChatFields{"Chat1", "Chat2", "Chat3",
                                                                                   "Chat4", "Chat5", "Chat6"};

}  // namespace

// Every conversation is applied in each frame, not only the one on screen; those whose counter has
// gone past the end step do nothing.
void textinputdialog::Update() {
  A1();
  A2();
  A3();
  A4();
  A5();
  A6();
}

// Brings the scene into line with conversation n's counter; n has to be 1 to 6, as n - 1 indexes
// the arrays unchecked. It keeps no record of what it did before, so each branch must bear being
// repeated frame after frame. A missing reference costs one log line, not one a frame, because
// refs_ remembers what it has reported.
void textinputdialog::apply(int n) {
  const size_t i = static_cast<size_t>(n - 1);
  const Conversation& conversation = conversations()[i];
  // Conversation 1 has 12 lines: steps 0 to 11 show them, step 12 closes, and 13 onwards does
  // nothing. So the last line stays up until one more press.
  const int end_step = static_cast<int>(conversation.lines.size());
  const int step = c_[i];
  if (step == 0) {
    // A conversation waiting at its first line keeps the zone and the
    // controls away, whichever conversation the player is in.
    refs_.set_active(DialogueCollider, "DialogueCollider", false);
    refs_.set_active(RFPSPanel, "RFPSPanel", false);
  }
  if (step >= 0 && step < end_step) {
    if (Text* t = refs_.get(label(n), kLabelFields[i])) t->text = conversation.lines[static_cast<size_t>(step)];
    return;
  }
  // An exact match, not >=: once a press takes the counter past the end step, the closing actions
  // stop, and panels closed since by other code are not opened again.
  if (step != end_step) return;
  // The closing step repeats every frame while the counter rests on it; the
  // label keeps the last line.
  refs_.set_active(character(n), kCharacterFields[i], false);
  // Conversation 5 opens the location panel ahead of the job panels, 4 and 6 after them, and 1 to
  // 3 not at all.
  if (conversation.loc_panel == LocPanelAt::BeforePanels) refs_.set_active(LocPanel, "LocPanel", true);
  refs_.set_active(Panels, "Panels", true);
  if (conversation.loc_panel == LocPanelAt::AfterPanels) refs_.set_active(LocPanel, "LocPanel", true);
  refs_.set_active(chat(n), kChatFields[i], false);
  // Delayed, so the controls come back 1 second after the ending, or 2 for conversation 5. The
  // call is made again in each frame the counter rests here.
  invoke("OnRFps", conversation.controls_back_after);
}

// One argument-free method per conversation, so that each can be registered as an op under its own
// name.
void textinputdialog::A1() { apply(1); }
void textinputdialog::A2() { apply(2); }
void textinputdialog::A3() { apply(3); }
void textinputdialog::A4() { apply(4); }
void textinputdialog::A5() { apply(5); }
void textinputdialog::A6() { apply(6); }

void textinputdialog::L1() { advance(1); }
void textinputdialog::L2() { advance(2); }
void textinputdialog::L3() { advance(3); }
void textinputdialog::L4() { advance(4); }
void textinputdialog::L5() { advance(5); }
void textinputdialog::L6() { advance(6); }

// Past the end step a counter only idles; held at the top it can never wrap
// round to a negative step however often the control is pressed.
void textinputdialog::advance(int n) {
  int& c = c_[static_cast<size_t>(n - 1)];
  // Tested before the increment, because overflowing a signed int is undefined behaviour.
  if (c < std::numeric_limits<int>::max()) ++c;
}

// Drops a pending return of the controls, so that it does not fire after this component is
// switched off.
void textinputdialog::OnDisable() { cancel_invoke("OnRFps"); }

void textinputdialog::OnRFps() { refs_.set_active(RFPSPanel, "RFPSPanel", true); }
void textinputdialog::OffRFps() { refs_.set_active(RFPSPanel, "RFPSPanel", false); }

// This and the next two turn a conversation number into its field, 1 giving a1 and 6 giving a6,
// and return a reference to the member itself. The number is not checked.
Ref<Text>& textinputdialog::label(int n) {
  Ref<Text>* all[] = {&a1, &a2, &a3, &a4, &a5, &a6};
  return *all[n - 1];
}
Ref<GameObject>& textinputdialog::character(int n) {
  Ref<GameObject>* all[] = {&Character1, &Character2, &Character3, &Character4, &Character5, &Character6};
  return *all[n - 1];
}
Ref<GameObject>& textinputdialog::chat(int n) {
  Ref<GameObject>* all[] = {&Chat1, &Chat2, &Chat3, &Chat4, &Chat5, &Chat6};
  return *all[n - 1];
}

// The name "OnRFps" is also the one passed to invoke and cancel_invoke, so a rename has to cover
// all of these places.
void register_textinputdialog() {
  register_component<textinputdialog>("textinputdialog")
      .field("a1", &textinputdialog::a1, "label that shows the current line of conversation 1 (buying a car)")
      .field("a2", &textinputdialog::a2, "label that shows the current line of conversation 2 (selling a car)")
      .field("a3", &textinputdialog::a3, "label that shows the current line of conversation 3 (advertising the showroom)")
      .field("a4", &textinputdialog::a4, "label that shows the current line of conversation 4 (a full car repair)")
      .field("a5", &textinputdialog::a5, "label that shows the current line of conversation 5 (a normal car repair)")
      .field("a6", &textinputdialog::a6, "conversation N writes its lines into label aN")
      .field("DialogueCollider", &textinputdialog::DialogueCollider, "the zone that offers the conversations; off while one is at its first line")
      .field("Character1", &textinputdialog::Character1, "the client of conversation 1 (buying a car), sent away at its end")
      .field("Character2", &textinputdialog::Character2, "the client of conversation 2 (selling a car), sent away at its end")
      .field("Character3", &textinputdialog::Character3, "the client of conversation 3 (advertising the showroom), sent away at its end")
      .field("Character4", &textinputdialog::Character4, "the client of conversation 4 (a full car repair), sent away at its end")
      .field("Character5", &textinputdialog::Character5, "the client of conversation 5 (a normal car repair), sent away at its end")
      .field("Character6", &textinputdialog::Character6, "the clients")
      .field("Panels", &textinputdialog::Panels, "the job panels, opened at every conversation's end")
      .field("LocPanel", &textinputdialog::LocPanel, "the location panel, opened at the end of conversations 4, 5 and 6")
      .field("RFPSPanel", &textinputdialog::RFPSPanel, "the player's on-screen controls")
      .field("Chat1", &textinputdialog::Chat1, "the panel of conversation 1 (buying a car), closed at its end")
      .field("Chat2", &textinputdialog::Chat2, "the panel of conversation 2 (selling a car), closed at its end")
      .field("Chat3", &textinputdialog::Chat3, "the panel of conversation 3 (advertising the showroom), closed at its end")
      .field("Chat4", &textinputdialog::Chat4, "the panel of conversation 4 (a full car repair), closed at its end")
      .field("Chat5", &textinputdialog::Chat5, "the panel of conversation 5 (a normal car repair), closed at its end")
      .field("Chat6", &textinputdialog::Chat6, "each conversation's panel")
      .op("A1", &textinputdialog::A1)
      .op("A2", &textinputdialog::A2)
      .op("A3", &textinputdialog::A3)
      .op("A4", &textinputdialog::A4)
      .op("A5", &textinputdialog::A5)
      .op("A6", &textinputdialog::A6)
      .op("L1", &textinputdialog::L1)
      .op("L2", &textinputdialog::L2)
      .op("L3", &textinputdialog::L3)
      .op("L4", &textinputdialog::L4)
      .op("L5", &textinputdialog::L5)
      .op("L6", &textinputdialog::L6)
      .op("OnRFps", &textinputdialog::OnRFps)
      .op("OffRFps", &textinputdialog::OffRFps);
}

}  // namespace sky
