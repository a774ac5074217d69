#pragma once
// The controller of a running level: the mission panel and camera intro,
// the start of play, pause and resume, the success flow (coins, progress,
// celebration, success panel), the fail flow, the revive paid by an ad, and
// leaving the level. Ads are asked for at fixed points, each behind a flag
// of the ad service.
#include <vector>

#include "combat/health_manager.h"
#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"

namespace sky {

class GameManager : public Behaviour {
public:
  /// Coins a won mission pays.
  static constexpr int kSuccessCoins = 200;
  /// The running level's controller; set before its first frame.
  static inline Ref<GameManager> instance;

  Ref<GameObject> Sucesspanel;   ///< opened at the end of the celebration
  Ref<GameObject> Failedpanel;   ///< this controller's own fail panel
  Ref<GameObject> Pausedpanel;
  Ref<GameObject> Missionpanel;  ///< shown from level start until play begins
  Ref<GameObject> PlayButton;    ///< the mission panel's play: up once the statement is, so play never begins on an empty panel
  Ref<GameObject> skyp;          ///< switched on when play begins
  Ref<GameObject> dummycam;      ///< camera used after the intro and during the celebration
  Ref<GameObject> celebration;   ///< shown for 12 s after success
  Ref<GameObject> gamecontroll;  ///< hidden during the celebration
  Ref<GameObject> gamecanvas;    ///< hidden during the celebration
  Ref<GameObject> voiceover1, voiceover2, voiceover3, voiceover4, voiceover5, voiceover6, voiceover7,
      voiceover8, voiceover9, voiceover10, voiceover11, voiceover12, voiceover13, voiceover14, voiceover15;
  std::vector<Ref<GameObject>> startcamrea;  ///< intro cameras, by the intro table
  Ref<GameObject> InGameUI;
  Ref<Canvas> Controls;  ///< enabled and disabled together with InGameUI
  AudioClipRef OnSucessClip, OnFailClip, BtnClip;  ///< each played once when set
  Ref<GameObject> waitingpanel;
  Ref<GameObject> TPanel;       ///< shown when play begins while "panel" is 0
  Ref<GameObject> checkpoints;  ///< on for level index 0, off for level index 1
  bool OneSceneGame = false;    ///< every level shares this scene (OnNext reloads it)
  int Level = 0;                ///< this scene's level index
  Ref<GameObject> Quality;      ///< optional
  Ref<Text> Statment;
  Ref<HealthManager> healthManager;  ///< the player's health (revive)

  void Start() override;
  /// Every frame: a pending revive ("rewadads" = 1) is granted and consumed.
  void Update() override;

  void MissionStatment();
  void StartGamePlay();
  void DisableUI();
  void ShowInGameUI();

  void OnClickPause();
  void OnResume();
  void StopTheTimeAfter();

  /// The mission is done: success `time_` game seconds later.
  void OnSucessAfter(float time_);
  void OnSucess();
  void celebratepannel();
  /// The player died: the fail panel `time_` game seconds later.
  void OnFailAfter(float time_);
  void OnFailed();

  void OnMainMenu();
  void gotohome();
  void OnRestart();
  void againrestart();
  void OnNext();

  void loadad();
  void adwaitingpanel();

  void voiceovermission1();
  void voiceovermission2();
  void voiceovermission3();
  void voiceovermission4();
  void voiceovermission5();
  void voiceovermission6();
  void voiceovermission7();
  void voiceovermission8();
  void voiceovermission9();
  void voiceovermission10();
  void voiceovermission11();
  void voiceovermission12();
  void voiceovermission13();
  void voiceovermission14();
  void voiceovermission15();

private:
  void CameraIntro();
  void play_once(const AudioClipRef& clip);
  void set_active(const Ref<GameObject>& object, bool on);
  void set_clock(float scale);
  void voiceover(int number);

  bool hint_held_ = false;  // the hint was up when the HUD went away (pause): it comes back with the HUD
  bool question_held_ = false;  // so was the day or night question
};

void register_game_manager();

}  // namespace sky
