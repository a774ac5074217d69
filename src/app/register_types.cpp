/*
 * Gathers the type registration of the engine and the game behind one call. The runner makes that
 * call before it loads a script or scene, and before it prints the component list.
 */
#include "app/register_types.h"

#include "ads/ads_types.h"
#include "app/demo_behaviours.h"
#include "combat/combat_types.h"
#include "frontend/frontend_types.h"
#include "jobs/jobs_types.h"
#include "mission/mission_types.h"
#include "platform/anim/anim_types.h"
#include "platform/audio/audio_types.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/reflection.h"
#include "platform/kit/kit_types.h"
#include "platform/nav/nav_types.h"
#include "platform/physics/physics_types.h"
#include "platform/render/camera.h"
#include "platform/tween/tween_types.h"
#include "platform/ui/ui_types.h"
#include "player/player_types.h"

namespace sky {

void register_app_types() {
  // The guard lets both a direct call and register_all_types come here without registering the
  // type twice.
  register_once([] { register_demo_ticker_type(); });
}

void register_all_types() {
  // A folder whose call is left out of this list has its types unregistered, so --components would
  // not show them.
  register_engine_types();
  register_ui_types();
  register_app_types();
  register_audio_types();
  register_tween_types();
  register_render_types();
  register_physics_types();
  register_nav_types();
  register_anim_types();
  register_kit_types();
  register_player_types();
  register_ads_types();
  register_combat_types();
  register_mission_types();
  register_jobs_types();
  register_frontend_types();
}

}  // namespace sky
