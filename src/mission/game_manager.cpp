/*
 * Takes one mission from its camera intro through play and pause to success or failure, and on to
 * the next scene. The stored level picks the intro row; a delayed call then brings up the
 * statement and the play control, and StartGamePlay starts the objectives and the HUD. Success
 * raises the stored progress and holds its panel back behind a celebration, while failure opens
 * its panel and stops the clock. The stages share the key-value store, the time scale and two held
 * flags that DisableUI sets and ShowInGameUI uses up. Delays count in game seconds, so a stage
 * that schedules one needs a running clock.
 */
#include "mission/game_manager.h"

#include <array>
#include <string>

#include "ads/google_ads.h"
#include "mission/objectives_handler.h"
#include "mission/progress_store.h"
#include "platform/audio/audio_source.h"
#include "platform/base/log.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/store/kv_store.h"

namespace sky {

namespace keys = progress::keys;

namespace {

// The extra step of an intro row. It runs as soon as the row is chosen, without waiting for the
// statement.
enum class IntroExtra { None, CheckpointsOn, CheckpointsOff, MarkVideo };

/// One row of the camera intro, by level index.
struct IntroRow {
  // Index into startcamrea. The table uses 0 to 9, and a scene may hold fewer cameras.
  int camera;
  // Name of the method handed to invoke; it has to match an op registered at the end of the file.
  const char* voiceover;
  IntroExtra extra;
  bool voiceover_first;  // level index 7 schedules its voiceover before the statement
};

// The position in the array is the level index, so inserting a row moves every later level.
// Voice-over numbers run one ahead of the index, and the cameras start again after ten rows: level
// index 12 plays voiceovermission13 with camera 2.
constexpr std::array<IntroRow, 15> kIntro{{
    {0, "voiceovermission1", IntroExtra::CheckpointsOn, false},
    {1, "voiceovermission2", IntroExtra::CheckpointsOff, false},
    {2, "voiceovermission3", IntroExtra::None, false},
    {3, "voiceovermission4", IntroExtra::None, false},
    {4, "voiceovermission5", IntroExtra::MarkVideo, false},
    {5, "voiceovermission6", IntroExtra::None, false},
    {6, "voiceovermission7", IntroExtra::MarkVideo, false},
    {7, "voiceovermission8", IntroExtra::None, true},
    {8, "voiceovermission9", IntroExtra::MarkVideo, false},
    {9, "voiceovermission10", IntroExtra::None, false},
    {0, "voiceovermission11", IntroExtra::None, false},
    {1, "voiceovermission12", IntroExtra::MarkVideo, false},
    {2, "voiceovermission13", IntroExtra::None, false},
    {3, "voiceovermission14", IntroExtra::None, false},
    {4, "voiceovermission15", IntroExtra::MarkVideo, false},
}};

constexpr float kIntroDelay = 3;        // game seconds from level start to statement and voiceover
constexpr float kCelebration = 12;      // game seconds of celebration before the success panel
// Added to LevelOpen on each success, whereas CurrentLevel goes up by 1.
constexpr int kLevelOpenStep = 2;

/// The ad service, or null when the run has none (tests, scenes started directly).
GoogleAds* ads() { return GoogleAds::instance.get(); }

}  // namespace

// ------------------------------------------------------------ level start

void GameManager::Start() {
  // A pause or a failure leaves the scale at 0, and the intro delays scheduled below need game
  // time to pass.
  set_clock(1);
  set_active(Missionpanel, true);
  instance = this;
  CameraIntro();
  if (auto* a = ads()) a->ShowBanner();
}

// The loop looks for the row whose position equals the stored level, and nothing in its body
// changes that level, so at most one row runs. A level outside 0 to 14 matches none: no camera,
// statement or voice-over is set up, and PlayButton keeps the state it had.
void GameManager::CameraIntro() {
  for (size_t level = 0; level < kIntro.size(); ++level) {
    if (store().get_int(keys::CurrentLevel, 0) != static_cast<int>(level)) continue;
    const IntroRow& row = kIntro[level];
    debug_log("hello");
    // The intro camera holds the view until the statement comes: a quick tap on
    // an empty panel would start play under it, with the mission unread.
    set_active(PlayButton, false);
    // With only five cameras in the scene, a row that asks for camera 7 switches none on and the
    // rest of the intro goes ahead.
    if (row.camera < static_cast<int>(startcamrea.size())) set_active(startcamrea[static_cast<size_t>(row.camera)], true);
    // Statement and voice-over carry the same delay; the flag changes only which of them is
    // scheduled first.
    if (row.voiceover_first) invoke(row.voiceover, kIntroDelay);
    invoke("MissionStatment", kIntroDelay);
    if (!row.voiceover_first) invoke(row.voiceover, kIntroDelay);
    switch (row.extra) {
      case IntroExtra::CheckpointsOn: set_active(checkpoints, true); break;
      case IntroExtra::CheckpointsOff: set_active(checkpoints, false); break;
      case IntroExtra::MarkVideo: store().set_int(keys::rvedio, 1); break;
      case IntroExtra::None: break;
    }
  }
}

void GameManager::MissionStatment() {
  // Without a label or an objectives handler the text is left as it was, and the cameras and the
  // play control below are still switched.
  if (Text* label = Statment.get())
    if (auto* handler = ObjectivesHandler::instance.get())
      label->text = handler->GetStatment(store().get_int(keys::CurrentLevel, 0));
  // Switching off the whole list saves remembering which camera the intro chose. dummycam is
  // switched on inside the same loop, so an empty list leaves it as it was.
  for (const Ref<GameObject>& cam : startcamrea) {
    set_active(cam, false);
    set_active(dummycam, true);
  }
  // Ends the hold that CameraIntro put on the play control, once the text is set and the intro
  // cameras are off.
  set_active(PlayButton, true);
}

// Shows the object for a voice-over number, which must be 1 to 15 because the table is indexed
// without a check. The wrappers below pass constants in that range.
void GameManager::voiceover(int number) {
  // The order of this table is the numbering: 11 picks entry 10, which is voiceover11.
  const Ref<GameObject>* all[] = {&voiceover1,  &voiceover2,  &voiceover3,  &voiceover4,  &voiceover5,
                                  &voiceover6,  &voiceover7,  &voiceover8,  &voiceover9,  &voiceover10,
                                  &voiceover11, &voiceover12, &voiceover13, &voiceover14, &voiceover15};
  set_active(*all[number - 1], true);
}

// invoke is given a name and a delay but no argument, so each number has its own method for the
// intro table to name.
void GameManager::voiceovermission1() { voiceover(1); }
void GameManager::voiceovermission2() { voiceover(2); }
void GameManager::voiceovermission3() { voiceover(3); }
void GameManager::voiceovermission4() { voiceover(4); }
void GameManager::voiceovermission5() { voiceover(5); }
void GameManager::voiceovermission6() { voiceover(6); }
void GameManager::voiceovermission7() { voiceover(7); }
void GameManager::voiceovermission8() { voiceover(8); }
void GameManager::voiceovermission9() { voiceover(9); }
void GameManager::voiceovermission10() { voiceover(10); }
void GameManager::voiceovermission11() { voiceover(11); }
void GameManager::voiceovermission12() { voiceover(12); }
void GameManager::voiceovermission13() { voiceover(13); }
void GameManager::voiceovermission14() { voiceover(14); }
void GameManager::voiceovermission15() { voiceover(15); }

// ------------------------------------------------------------ play

void GameManager::StartGamePlay() {
  set_active(Missionpanel, false);
  set_active(skyp, true);
  debug_log("m: " + std::to_string(store().get_int(keys::CurrentLevel, 0)));
  // The objectives are set up before the HUD is shown. With no handler in the scene, play begins
  // without this step.
  if (auto* handler = ObjectivesHandler::instance.get()) handler->InitMission(store().get_int(keys::CurrentLevel, 0));
  // Also brings back a hint or question that an earlier DisableUI put away.
  ShowInGameUI();
  set_clock(1);
  set_active(Quality, true);
  if (auto* a = ads()) a->PlayStarted();
  // The interstitial depends on its own placement flag, while PlayStarted above is reported
  // whenever the ad service exists.
  if (auto* a = ads(); a && a->MissionAd) a->Showinterstial();
  // A key that was never stored reads as 0, so the hint comes up at each start of play until
  // another value is stored.
  if (store().get_int(keys::panel, 0) == 0) set_active(TPanel, true);
}

// Hides the HUD and remembers which of its two pop-ups were up. A flag is set only when its object
// is found active and is never cleared here, so a second call in a row, which finds both already
// off, does not lose what the first one noted.
void GameManager::DisableUI() {
  set_active(InGameUI, false);
  // The hint belongs to the HUD: it never shows through a panel over the play.
  if (GameObject* hint = TPanel.get(); hint && hint->active_self()) {
    hint->set_active(false);
    hint_held_ = true;
  }
  // The day or night question too: its buttons would show through the pause panel, under its slider.
  if (GameObject* question = skyp.get(); question && question->active_self()) {
    question->set_active(false);
    question_held_ = true;
  }
  // Only the Canvas component is disabled; this call does not deactivate the object that carries
  // it.
  if (Canvas* c = Controls.get()) c->set_enabled(false);
}

// Brings back only what DisableUI put away, then clears the flags. If the hint was up at the
// pause, resume shows it again; if the player closes it and pauses once more, it is found
// inactive, the flag stays false and the next resume leaves it closed.
void GameManager::ShowInGameUI() {
  set_active(InGameUI, true);
  if (hint_held_) set_active(TPanel, true);
  hint_held_ = false;
  if (question_held_) set_active(skyp, true);
  question_held_ = false;
  if (Canvas* c = Controls.get()) c->set_enabled(true);
}

void GameManager::Update() {
  // Only 1 means "revive paid for"; any other value is left alone.
  if (store().get_int(keys::rewadads, 0) != 1) return;
  // OnFailed stops the clock, so it has to run again for the revived player.
  set_clock(1);
  debug_log("Revive");
  if (HealthManager* h = healthManager.get()) h->RevivePlayer();
  // Cleared in the same pass; left at 1, the request would revive the player again on every frame.
  // It is cleared even when no healthManager is set.
  store().set_int(keys::rewadads, 0);
}

// ------------------------------------------------------------ pause

void GameManager::OnClickPause() {
  // Delayed calls that count in game seconds wait from here until the scale goes back to 1.
  set_clock(0);
  DisableUI();
  set_active(Pausedpanel, true);
  play_once(BtnClip);
  if (auto* a = ads(); a && a->PauseAds) a->Showinterstial2(0);
}

// Undoes OnClickPause: the clock, the HUD with whatever it held, and the panel. The ad is asked
// for last, with play already restored.
void GameManager::OnResume() {
  set_clock(1);
  ShowInGameUI();
  set_active(Pausedpanel, false);
  // Resume shares the level-selection placement; ResumeAd is not consulted.
  if (auto* a = ads(); a && a->LevelSelectionAd) a->Showinterstial();
}

// Stops the clock at once, whatever the name suggests; a delay has to come from the caller.
void GameManager::StopTheTimeAfter() { set_clock(0); }

// ------------------------------------------------------------ success and fail

void GameManager::OnSucessAfter(float time_) {
  // Only the success screen waits for time_; the unlock on the next line is stored straight away.
  invoke("OnSucess", time_);
  // OnSucess tests Unlocked again, so one win does not count twice. With Level, CurrentLevel and
  // Unlocked all at 3, Unlocked becomes 4 here; OnSucess then raises CurrentLevel to 4, finds 4 is
  // not below 4 and adds nothing. Replaying level 1 with Unlocked at 5 changes nothing here.
  if (Level >= store().get_int(keys::Unlocked, 0)) store().add_int(keys::Unlocked, 1);
}

void GameManager::OnSucess() {
  KeyValueStore& s = store();
  // Counters stop at the top of their range rather than wrap to negative.
  s.add_int(keys::coins, GameManager::kSuccessCoins);
  s.add_int(keys::LevelOpen, kLevelOpenStep, progress::LevelOpenDefault);
  // The level is advanced in the store already at this point, so a restart or OnNext after a win
  // begins the following level.
  const int next_level = s.add_int(keys::CurrentLevel, 1);
  // Covers a win that reaches OnSucess without OnSucessAfter. It adds a single step and leaves an
  // Unlocked that is already high enough alone.
  if (s.get_int(keys::Unlocked, 0) < next_level) s.add_int(keys::Unlocked, 1);
  // celebratepannel is due after 12 game seconds and would not come with the clock stopped.
  set_clock(1);
  set_active(dummycam, true);
  DisableUI();
  set_active(celebration, true);
  // The controls and the canvas are off only for the celebration; celebratepannel switches both on
  // again.
  set_active(gamecontroll, false);
  set_active(gamecanvas, false);
  invoke("celebratepannel", kCelebration);
  play_once(OnSucessClip);
}

// Ends the celebration and opens the success panel. It restores the two objects OnSucess switched
// off but does not call ShowInGameUI, so the HUD stays hidden under the panel.
void GameManager::celebratepannel() {
  set_clock(1);
  set_active(celebration, false);
  set_active(gamecontroll, true);
  set_active(gamecanvas, true);
  set_active(Sucesspanel, true);
}

// The ad is requested now, while the fail panel is still waiting for time_. It uses the same
// RestartAd flag as OnRestart.
void GameManager::OnFailAfter(float time_) {
  invoke("OnFailed", time_);
  if (auto* a = ads(); a && a->RestartAd) a->Showinterstial2(0);
}

void GameManager::OnFailed() {
  DisableUI();
  set_active(Failedpanel, true);
  play_once(OnFailClip);
  // From here game time stands still until a revive in Update, OnRestart, OnMainMenu or another
  // call sets the scale to 1.
  set_clock(0);
}

// ------------------------------------------------------------ leaving

void GameManager::OnMainMenu() {
  // Pause and failure leave the clock stopped, so it is started before the menu scene is loaded.
  set_clock(1);
  world().scenes().load("Main Menu");
  if (auto* a = ads(); a && a->HomeAd) a->Showinterstial();
}

// Unlike OnMainMenu, this neither touches the clock nor asks for an ad.
void GameManager::gotohome() { world().scenes().load("Main Menu"); }

void GameManager::OnRestart() {
  set_clock(1);
  // Loads the scene that is already active. CurrentLevel is not touched, so the intro is chosen by
  // whatever level is stored.
  world().scenes().load(world().scenes().active_build_index());
  if (auto* a = ads(); a && a->RestartAd) a->Showinterstial();
}

// The bare reload: the time scale stays as it is and no ad is requested.
void GameManager::againrestart() { world().scenes().load(world().scenes().active_build_index()); }

void GameManager::OnNext() {
  set_clock(1);
  // "CurrentLevel" was raised on success, so the loaded scene starts the next level.
  const int here = world().scenes().active_build_index();
  // With build index 2 active, a one-scene game loads 2 again and any other loads 3.
  world().scenes().load(OneSceneGame ? here : here + 1);
  if (auto* a = ads(); a && a->NextAd) a->Showinterstial();
}

// Goes through invoke with no delay instead of calling the method directly.
void GameManager::loadad() { invoke("adwaitingpanel", 0); }

void GameManager::adwaitingpanel() {
  // The wait panel is taken down first, and also when there is no ad service, so it cannot stay up
  // over the game.
  set_active(waitingpanel, false);
  if (auto* a = ads()) a->Showinterstial2(0);
}

// ------------------------------------------------------------ helpers

void GameManager::play_once(const AudioClipRef& clip) {
  // Clips are optional: an unset one plays nothing, and so does an object without an AudioSource.
  if (!clip) return;
  if (auto* source = get_component<AudioSource>()) source->PlayOneShot(clip);
}

// Quietly skips a reference that does not resolve, which lets the stages above switch objects that
// a scene may not have.
void GameManager::set_active(const Ref<GameObject>& object, bool on) {
  if (GameObject* g = object.get()) g->set_active(on);
}

// The scale belongs to the world's clock and not to this component, so a change here reaches
// everything that runs on game time.
void GameManager::set_clock(float scale) { world().clock().set_time_scale(scale); }

void register_game_manager() {
  auto t = register_component<GameManager>("GameManager");
  t.field("Sucesspanel", &GameManager::Sucesspanel, "opened at the end of the celebration")
      .field("Failedpanel", &GameManager::Failedpanel, "this controller's own fail panel")
      .field("Pausedpanel", &GameManager::Pausedpanel, "shown by the pause button, hidden again on resume")
      .field("Missionpanel", &GameManager::Missionpanel, "shown from level start until play begins")
      .field("PlayButton", &GameManager::PlayButton,
             "the mission panel's play: up once the statement is, so play never begins on an empty panel")
      .field("skyp", &GameManager::skyp, "switched on when play begins")
      .field("dummycam", &GameManager::dummycam, "camera used after the intro and during the celebration")
      .field("celebration", &GameManager::celebration, "shown for 12 s after success")
      .field("gamecontroll", &GameManager::gamecontroll, "hidden during the celebration")
      .field("gamecanvas", &GameManager::gamecanvas, "hidden during the celebration")
      .field("voiceover1", &GameManager::voiceover1, "voice-over object shown 3 game seconds into the level whose intro plays voice-over 1")
      .field("voiceover2", &GameManager::voiceover2, "voice-over object shown 3 game seconds into the level whose intro plays voice-over 2")
      .field("voiceover3", &GameManager::voiceover3, "voice-over object shown 3 game seconds into the level whose intro plays voice-over 3")
      .field("voiceover4", &GameManager::voiceover4, "voice-over object shown 3 game seconds into the level whose intro plays voice-over 4")
      .field("voiceover5", &GameManager::voiceover5, "voice-over object shown 3 game seconds into the level whose intro plays voice-over 5")
      .field("voiceover6", &GameManager::voiceover6, "voice-over object shown 3 game seconds into the level whose intro plays voice-over 6")
      .field("voiceover7", &GameManager::voiceover7, "voice-over object shown 3 game seconds into the level whose intro plays voice-over 7")
      .field("voiceover8", &GameManager::voiceover8, "voice-over object shown 3 game seconds into the level whose intro plays voice-over 8")
      .field("voiceover9", &GameManager::voiceover9, "voice-over object shown 3 game seconds into the level whose intro plays voice-over 9")
      .field("voiceover10", &GameManager::voiceover10, "voice-over object shown 3 game seconds into the level whose intro plays voice-over 10")
      .field("voiceover11", &GameManager::voiceover11, "voice-over object shown 3 game seconds into the level whose intro plays voice-over 11")
      .field("voiceover12", &GameManager::voiceover12, "voice-over object shown 3 game seconds into the level whose intro plays voice-over 12")
      .field("voiceover13", &GameManager::voiceover13, "voice-over object shown 3 game seconds into the level whose intro plays voice-over 13")
      .field("voiceover14", &GameManager::voiceover14, "voice-over object shown 3 game seconds into the level whose intro plays voice-over 14")
      .field("voiceover15", &GameManager::voiceover15, "voice-over object shown 3 game seconds into the level whose intro plays voice-over 15")
      .field("startcamrea", &GameManager::startcamrea, "intro cameras, by the intro table")
      .field("InGameUI", &GameManager::InGameUI, "the HUD: shown when play begins and on resume, hidden under every panel")
      .field("Controls", &GameManager::Controls, "enabled and disabled together with InGameUI")
      .field("OnSucessClip", &GameManager::OnSucessClip, "played once when the mission is won")
      .field("OnFailClip", &GameManager::OnFailClip, "played once when the fail panel opens")
      .field("BtnClip", &GameManager::BtnClip, "each played once when set")
      .field("waitingpanel", &GameManager::waitingpanel, "the wait panel over an ad request; hidden when the interstitial is asked for")
      .field("TPanel", &GameManager::TPanel, "shown when play begins while \"panel\" is 0")
      .field("checkpoints", &GameManager::checkpoints, "on for level index 0, off for level index 1")
      .field("OneSceneGame", &GameManager::OneSceneGame, "every level shares this scene (OnNext reloads it)")
      .field("Level", &GameManager::Level, "this scene's level index")
      .field("Quality", &GameManager::Quality, "optional")
      .field("Statment", &GameManager::Statment, "label that shows the current level's mission statement 3 game seconds after the start")
      .field("healthManager", &GameManager::healthManager, "the player's health (revive)");
  // The names given to invoke in this file, including those in the intro table, all appear among
  // these ops. Renaming such a method means changing its string here and where it is scheduled;
  // the compiler does not compare them.
  t.op("OnSucessAfter", &GameManager::OnSucessAfter)
      .op("OnFailAfter", &GameManager::OnFailAfter)
      .op("StartGamePlay", &GameManager::StartGamePlay)
      .op("OnClickPause", &GameManager::OnClickPause)
      .op("OnResume", &GameManager::OnResume)
      .op("OnRestart", &GameManager::OnRestart)
      .op("againrestart", &GameManager::againrestart)
      .op("OnNext", &GameManager::OnNext)
      .op("OnMainMenu", &GameManager::OnMainMenu)
      .op("gotohome", &GameManager::gotohome)
      .op("loadad", &GameManager::loadad)
      .op("StopTheTimeAfter", &GameManager::StopTheTimeAfter)
      .op("DisableUI", &GameManager::DisableUI)
      .op("ShowInGameUI", &GameManager::ShowInGameUI)
      .op("MissionStatment", &GameManager::MissionStatment)
      .op("OnSucess", &GameManager::OnSucess)
      .op("OnFailed", &GameManager::OnFailed)
      .op("celebratepannel", &GameManager::celebratepannel)
      .op("adwaitingpanel", &GameManager::adwaitingpanel)
      .op("voiceovermission1", &GameManager::voiceovermission1)
      .op("voiceovermission2", &GameManager::voiceovermission2)
      .op("voiceovermission3", &GameManager::voiceovermission3)
      .op("voiceovermission4", &GameManager::voiceovermission4)
      .op("voiceovermission5", &GameManager::voiceovermission5)
      .op("voiceovermission6", &GameManager::voiceovermission6)
      .op("voiceovermission7", &GameManager::voiceovermission7)
      .op("voiceovermission8", &GameManager::voiceovermission8)
      .op("voiceovermission9", &GameManager::voiceovermission9)
      .op("voiceovermission10", &GameManager::voiceovermission10)
      .op("voiceovermission11", &GameManager::voiceovermission11)
      .op("voiceovermission12", &GameManager::voiceovermission12)
      .op("voiceovermission13", &GameManager::voiceovermission13)
      .op("voiceovermission14", &GameManager::voiceovermission14)
      .op("voiceovermission15", &GameManager::voiceovermission15);
}

}  // namespace sky
