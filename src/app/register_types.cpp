#include "app/register_types.h"

#include "app/demo_behaviours.h"
#include "ads/google_ads.h"
#include "combat/combat_types.h"
#include "combat/fighting_types.h"
#include "frontend/frontend_types.h"
#include "jobs/jobs_types.h"
#include "mission/mission_types.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/reflection.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/physics_system.h"
#include "platform/kit/kit_types.h"
#include "platform/render/camera.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/widgets.h"
#include "player/player_types.h"

namespace sky {

void register_all_types() {
  register_engine_types();
  register_ui_types();
  register_demo_types();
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
  register_fighting_types();
  register_mission_types();
  register_jobs_types();
  register_frontend_types();
}

}  // namespace sky
