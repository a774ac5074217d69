/*
 * Turns button presses into moves and holds the on-screen button and message helpers those moves
 * share. One dispatcher sequence, begun at start, scans the action table once per frame; a pressed
 * row plays its animator state and starts its named sequence, which then runs on its own. The
 * moves change the screen through button rows, which switch controls and may set a label text that
 * a delayed call clears. Registration at the end ties the fields and sequences to their names.
 */
#include "player/actions.h"

#include <cmath>

#include "player/actions_detail.h"

namespace sky {

using namespace actions_detail;

void Actions::Start() {
  m_Animator = get_component<Animator>();
  // Dispatch can fire a row in its very first pass, so m_Animator has to be set before this.
  start_sequence(Dispatch());
}

// ------------------------------------------------------------ dispatcher

Sequence Actions::Dispatch() {
  for (;;) {
    // Started from Start, the first pass and the end of that frame would
    // both see the same press: a press fires its rows once.
    const int64_t frame = time().frame_count();
    if (frame != dispatched_frame_) {
      dispatched_frame_ = frame;
      // A row's sequence may edit nothing of the table, but copy the rows
      // anyway: a sequence started here runs at once.
      const std::vector<Action> rows = AllActions;
      // Rows sharing a button all fire on one press, in index order.
      for (const Action& row : rows)
        if (!row.ButtonName.empty() && input().get_button_down(row.ButtonName)) fire(row);
    }
    co_await end_of_frame();
  }
}

// The state is played before the sequence starts because Grab already reads the animator in its
// first pass. Either half may be empty.
void Actions::fire(const Action& row) {
  if (!row.AnimationName.empty())
    if (Animator* a = m_Animator.get()) a->Play(row.AnimationName, row.layer, row.NormalizeTime);
  if (!row.CoroutineName.empty()) start_sequence(row.CoroutineName);
}

// ------------------------------------------------------------ buttons and message

void Actions::apply(const ButtonRow& row) {
  // Keep leaves a control as the previous row set it, so crawling can show Drop without disturbing
  // the others; an unset reference is skipped.
  auto set = [](Ref<GameObject>& button, Show show) {
    if (GameObject* g = button.get(); g && show != Show::Keep) g->set_active(show == Show::On);
  };
  set(Drop, row.drop);
  set(Jump, row.jump);
  set(Dock, row.dock);
  set(Grb, row.grb);
  set(Swingbtn, row.swing);
  // A null message leaves both the label and its running timer alone.
  if (row.message) set_message(row.message);
}

void Actions::set_message(const std::string& text) {
  if (Text* label = Grxb.get()) label->text = text;
  message_time_ = time().time();
  invoke("OnGrxb", kMessageSeconds);
}

// With messages at 10 s and 11 s, the call at 12 s finds an age of 1 s and returns; the one at 13
// s clears. The 1e-4 margin lets a call that rounding brings slightly early still clear, and a
// negative time means no message yet.
void Actions::OnGrxb() {
  // Every message schedules this call; only the one 2 s after the newest clears.
  if (message_time_ < 0 || time().time() - message_time_ < kMessageSeconds - 1e-4) return;
  if (Text* label = Grxb.get()) label->text.clear();
}


// Runs when a crawl's end is detected, again just before standing up, and on a cancel; repeating
// it sets the same states.
void Actions::end_crawl_row() { apply(kCrawlEnd); }

// ------------------------------------------------------------ registration

void register_actions_types() {
  register_record<Action>("Action")
      .field("ButtonName", &Action::ButtonName, "virtual button that fires the row; empty: never fires")
      .field("AnimationName", &Action::AnimationName, "animator state played; empty: none")
      .field("layer", &Action::layer, "animator layer of that state")
      .field("NormalizeTime", &Action::NormalizeTime, "normalised time the state starts at")
      .field("CoroutineName", &Action::CoroutineName, "sequence of Actions started; empty: none");
  // The op name matches the string set_message passes to invoke, and the sequence names are what a
  // row's CoroutineName holds, including the lower-case kick; change both sides together.
  register_component<Actions>("Actions")
      .field("AllActions", &Actions::AllActions, "scanned in index order every frame")
      .field("EnemyLayer", &Actions::EnemyLayer, "searched by punch and kick")
      .field("WebLine", &Actions::WebLine, "object with a two-point LineRenderer (world points)")
      .field("ShootPoint", &Actions::ShootPoint, "the hand; the player when unset")
      .field("Mover", &Actions::Mover, "what the web shot moves: the player or a pulled body")
      .field("GroundedJoystick", &Actions::GroundedJoystick, "kept for the scenes; movement reads the axes by name")
      .field("CrawlJoystick", &Actions::CrawlJoystick, "kept for the scenes; crawling reads the axes by name")
      .field("ShootLayer", &Actions::ShootLayer, "hit by the web shot and the crawl's surface rays")
      .field("Dock", &Actions::Dock, "the dock control, shown and hidden by the actions' button rows")
      .field("Jump", &Actions::Jump, "the jump control, shown and hidden by the actions' button rows")
      .field("Drop", &Actions::Drop, "pressing it (\"Drop\") ends crawling")
      .field("Grb", &Actions::Grb, "shown and hidden with the message label")
      .field("Grxb", &Actions::Grxb, "message label: \" In Range \" / \"Not In Range\"")
      .field("Rope", &Actions::Rope, "copied for each swing")
      .field("RefPoint", &Actions::RefPoint, "where the rope copy is made")
      .field("Swingbtn", &Actions::Swingbtn, "the swing control, shown and hidden by the actions' button rows")
      .op("OnGrxb", &Actions::OnGrxb)
      .sequence("Punch", &Actions::Punch)
      .sequence("kick", &Actions::kick)
      .sequence("Grab", &Actions::Grab)
      .sequence("Crawling", &Actions::Crawling)
      .sequence("Swing", &Actions::Swing);
}

}  // namespace sky
