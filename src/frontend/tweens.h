#pragma once
// Slides a panel or button into place each time its object is switched on:
// remembers where it sits, pushes it off to one side and eases it back in
// real time (so menus also move while the game is paused). At the end it can
// show child objects and put itself away again.
#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/tween/ease.h"

namespace sky {

/// Where the object comes in from.
enum class Tweenbuttons {
  inGameEndScroller = 0,  ///< stays in place
  slideToLeftSide = 1,    ///< starts to the left, slides right into place
  slideToRightSide = 2,
  bringToTop = 3,         ///< starts above, moves down into place
  bringToDown = 4,
};

class tweens : public Behaviour {
public:
  Tweenbuttons buttonTween = Tweenbuttons::inGameEndScroller;
  float startpos_anim = 1000;  ///< displacement in local units
  EaseType easetype = EaseType::easeInOutBack;
  float delaytime = 0;          ///< seconds before the move
  bool ignoretimescale = true;  ///< kept for the scenes; the move is always in real time
  float complete_animtime = 1;  ///< seconds of the move
  bool canDisableOnComplete = false;
  bool onchild_obj = false;
  std::vector<Ref<GameObject>> ChildObjs;
  Vec3 startPos{0, 0, 0};  ///< local position captured when enabled

  void OnEnable() override;
  void OnDisable() override;
  /// The end of the move.
  void tweenComplete();

private:
  uint64_t move_ = 0;
};

void register_tweens();

}  // namespace sky
