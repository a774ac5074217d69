/*
 * Slides an object into its resting place whenever it is enabled. OnEnable records that place,
 * displaces the object and starts a tween back, whose end calls tweenComplete by name to show the
 * children and optionally switch the object off. OnDisable cancels a running move and restores the
 * recorded place, so each enable starts from the same position.
 */
#include "frontend/tweens.h"

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/tween/tween_system.h"

namespace sky {

void tweens::OnEnable() {
  Transform& t = transform();
  // Must be read before the displacement below, because the move's target and both restores use
  // it.
  startPos = t.local_position();
  Vec3 offset{0, 0, 0};
  switch (buttonTween) {
    // The offset stays zero but the tween still runs, so tweenComplete still comes after the delay
    // and the move time.
    case Tweenbuttons::inGameEndScroller: break;
    case Tweenbuttons::slideToLeftSide: offset = {-startpos_anim, 0, 0}; break;
    case Tweenbuttons::slideToRightSide: offset = {startpos_anim, 0, 0}; break;
    case Tweenbuttons::bringToTop: offset = {0, startpos_anim, 0}; break;
    case Tweenbuttons::bringToDown: offset = {0, -startpos_anim, 0}; break;
    default: return;  // not a direction: the object stays and nothing moves
  }
  // Along the object's own axes, in its parent's units.
  t.set_local_position(startPos + t.local_rotation() * offset);

  TweenSettings move;
  move.time = complete_animtime;
  move.delay = delaytime;
  move.local = true;
  move.real_time = true;  // whatever ignoretimescale says
  move.ease = easetype;
  move.oncomplete = "tweenComplete";
  move_ = world().system<TweenSystem>().move_to(t, startPos, move);
}

void tweens::OnDisable() {
  // A tween left running would go on moving the object and later call tweenComplete on a disabled
  // panel.
  if (move_) world().system<TweenSystem>().stop(move_);
  move_ = 0;
  // Without this, a panel disabled halfway would have its halfway position captured as startPos on
  // the next enable.
  transform().set_local_position(startPos);
  if (onchild_obj)
    for (auto& child : ChildObjs) set_active(child, false);
}

void tweens::tweenComplete() {
  // The move has ended, so its handle is cleared and OnDisable has nothing to stop.
  move_ = 0;
  if (onchild_obj)
    for (auto& child : ChildObjs) set_active(child, true);
  if (canDisableOnComplete) {
    transform().set_local_position(startPos);
    game_object().set_active(false);
  }
}

void register_tweens() {
  register_enum<Tweenbuttons>({{"inGameEndScroller", Tweenbuttons::inGameEndScroller},
                               {"slideToLeftSide", Tweenbuttons::slideToLeftSide},
                               {"slideToRightSide", Tweenbuttons::slideToRightSide},
                               {"bringToTop", Tweenbuttons::bringToTop},
                               {"bringToDown", Tweenbuttons::bringToDown}},
                              EnumNumbers::Any);  // any other number is a panel that does not move
  // The tweenComplete operation must keep the name that OnEnable puts in move.oncomplete.
  register_component<tweens>("tweens")
      .field("buttonTween", &tweens::buttonTween, "the side the object comes in from each time it is switched on")
      .field("startpos_anim", &tweens::startpos_anim, "displacement in local units")
      .field("easetype", &tweens::easetype, "easing of the move back into place")
      .field("delaytime", &tweens::delaytime, "seconds before the move")
      .field("ignoretimescale", &tweens::ignoretimescale, "kept for the scenes; the move is always in real time")
      .field("complete_animtime", &tweens::complete_animtime, "seconds of the move")
      .field("canDisableOnComplete", &tweens::canDisableOnComplete, "at the end of the move the object returns to its place and switches itself off")
      .field("onchild_obj", &tweens::onchild_obj, "ChildObjs are shown at the end of the move and hidden when the object is switched off")
      .field("ChildObjs", &tweens::ChildObjs, "objects shown at the end of the move while onchild_obj is set")
      .field("startPos", &tweens::startPos, "local position captured when enabled")
      .op("tweenComplete", &tweens::tweenComplete);
}

}  // namespace sky
