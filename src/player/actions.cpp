#include "player/actions.h"

#include <cmath>

#include "player/actions_detail.h"

namespace sky {

using namespace actions_detail;

void Actions::Start() {
  m_Animator = get_component<Animator>();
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
      for (const Action& row : rows)
        if (!row.ButtonName.empty() && input().get_button_down(row.ButtonName)) fire(row);
    }
    co_await end_of_frame();
  }
}

void Actions::fire(const Action& row) {
  if (!row.AnimationName.empty())
    if (Animator* a = m_Animator.get()) a->Play(row.AnimationName, row.layer, row.NormalizeTime);
  if (!row.CoroutineName.empty()) start_sequence(row.CoroutineName);
}

// ------------------------------------------------------------ buttons and message

void Actions::apply(const ButtonRow& row) {
  auto set = [](Ref<GameObject>& button, Show show) {
    if (GameObject* g = button.get(); g && show != Show::Keep) g->set_active(show == Show::On);
  };
  set(Drop, row.drop);
  set(Jump, row.jump);
  set(Dock, row.dock);
  set(Grb, row.grb);
  set(Swingbtn, row.swing);
  if (row.message) set_message(row.message);
}

void Actions::set_message(const std::string& text) {
  if (Text* label = Grxb.get()) label->text = text;
  message_time_ = time().time();
  invoke("OnGrxb", kMessageSeconds);
}

void Actions::OnGrxb() {
  // Every message schedules this call; only the one 2 s after the newest clears.
  if (message_time_ < 0 || time().time() - message_time_ < kMessageSeconds - 1e-4) return;
  if (Text* label = Grxb.get()) label->text.clear();
}


void Actions::end_crawl_row() { apply(kCrawlEnd); }

// ------------------------------------------------------------ registration

void register_actions_types() {
  register_record<Action>("Action")
      .field("ButtonName", &Action::ButtonName)
      .field("AnimationName", &Action::AnimationName)
      .field("layer", &Action::layer)
      .field("NormalizeTime", &Action::NormalizeTime)
      .field("CoroutineName", &Action::CoroutineName);
  register_component<Actions>("Actions")
      .field("AllActions", &Actions::AllActions)
      .field("EnemyLayer", &Actions::EnemyLayer)
      .field("WebLine", &Actions::WebLine)
      .field("ShootPoint", &Actions::ShootPoint)
      .field("Mover", &Actions::Mover)
      .field("GroundedJoystick", &Actions::GroundedJoystick)
      .field("CrawlJoystick", &Actions::CrawlJoystick)
      .field("ShootLayer", &Actions::ShootLayer)
      .field("Dock", &Actions::Dock)
      .field("Jump", &Actions::Jump)
      .field("Drop", &Actions::Drop)
      .field("Grb", &Actions::Grb)
      .field("Grxb", &Actions::Grxb)
      .field("Rope", &Actions::Rope)
      .field("RefPoint", &Actions::RefPoint)
      .field("Swingbtn", &Actions::Swingbtn)
      .op("OnGrxb", &Actions::OnGrxb)
      .sequence("Punch", &Actions::Punch)
      .sequence("kick", &Actions::kick)
      .sequence("Grab", &Actions::Grab)
      .sequence("Crawling", &Actions::Crawling)
      .sequence("Swing", &Actions::Swing);
}

}  // namespace sky
