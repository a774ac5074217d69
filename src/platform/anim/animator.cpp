/*
 * Forwards the component's calls to an AnimatorRuntime that is built on demand and rebuilt when
 * the controller name changes. Parameter, state and layer calls go through runtime(), so they work
 * before Awake and after a change of controller. Each frame advance() steps the runtime, turns its
 * root motion into world space, and either lets another behaviour take it or moves the transform.
 */
#include "platform/anim/animator.h"

#include <algorithm>

#include "platform/anim/anim_system.h"
#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"
#include "platform/engine/transform.h"

namespace sky {

namespace {

Animator::StateInfo to_state_info(const AnimatorStateInfo& s) {
  return Animator::StateInfo{s.name, s.normalized_time, s.length, s.loop};
}

}  // namespace

// ---- controller ------------------------------------------------------------

AnimatorRuntime& Animator::runtime() {
  // The name is compared on each call, so assigning `controller` takes effect at the next use. A
  // name that failed to load is remembered too and is not tried again. A change of name replaces
  // the runtime, which ends references from earlier calls and the old parameter values.
  if (runtime_ && loaded_name_ == controller.name) return *runtime_;
  world().system<AnimSystem>();  // points the controller cache at this world's content
  loaded_name_ = controller.name;
  std::shared_ptr<const AnimatorControllerAsset> asset;
  if (controller.is_set()) asset = animator_controllers().get(controller.name).asset;  // a bad file logs once there
  // The runtime is made even when the asset is null, so callers can use the returned reference
  // without a check.
  runtime_ = std::make_unique<AnimatorRuntime>(std::move(asset));
  runtime_->set_speed(speed_);
  return *runtime_;
}

// Not a passive query: it loads the controller if that has not happened yet.
bool Animator::has_controller() { return runtime().asset() != nullptr; }

void Animator::set_speed(float s) {
  // A speed of -2 becomes 0. The value is kept here as well, because a runtime made later takes it
  // from speed_.
  speed_ = std::max(0.0f, s);
  if (runtime_) runtime_->set_speed(speed_);
}

void Animator::Awake() {
  runtime();
  world().system<AnimSystem>().add(*this);
}

// ---- parameters and states -----------------------------------------------

void Animator::SetFloat(const std::string& name, float value) { runtime().set_float(name, value); }
void Animator::SetFloat(const std::string& name, float value, float dampTime, float deltaTime) {
  runtime().set_float(name, value, dampTime, deltaTime);
}
void Animator::SetBool(const std::string& name, bool value) { runtime().set_bool(name, value); }
// Ids come from a table shared by all controllers, so one can be fetched before any controller
// loads and stays good when the controller changes.
int Animator::StringToHash(std::string_view name) { return animator_name_id(name); }
void Animator::SetFloat(int id, float value) { runtime().set_float(id, value); }
void Animator::SetFloat(int id, float value, float dampTime, float deltaTime) {
  runtime().set_float(id, value, dampTime, deltaTime);
}
void Animator::SetBool(int id, bool value) { runtime().set_bool(id, value); }
void Animator::SetInteger(const std::string& name, int value) { runtime().set_int(name, value); }
void Animator::SetTrigger(const std::string& name) { runtime().set_trigger(name); }
void Animator::ResetTrigger(const std::string& name) { runtime().reset_trigger(name); }
float Animator::GetFloat(const std::string& name) { return runtime().get_float(name); }
bool Animator::GetBool(const std::string& name) { return runtime().get_bool(name); }
int Animator::GetInteger(const std::string& name) { return runtime().get_int(name); }

void Animator::Play(const std::string& state) { runtime().play(state); }
void Animator::Play(const std::string& state, int layer, float normalizedTime) {
  runtime().play(state, layer, normalizedTime);
}
void Animator::CrossFade(const std::string& state, float seconds, int layer, float normalizedTimeOffset) {
  runtime().cross_fade(state, seconds, layer, normalizedTimeOffset);
}
Animator::StateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
  return to_state_info(runtime().current_state(layer));
}
Animator::StateInfo Animator::GetNextAnimatorStateInfo(int layer) { return to_state_info(runtime().next_state(layer)); }
bool Animator::IsInTransition(int layer) { return runtime().in_transition(layer); }
int Animator::GetLayerIndex(const std::string& name) { return runtime().layer_index(name); }
float Animator::GetLayerWeight(int layer) { return runtime().layer_weight(layer); }
void Animator::SetLayerWeight(int layer, float weight) { runtime().set_layer_weight(layer, weight); }

// ---- advancing -------------------------------------------------------------

void Animator::advance(float dt) {
  // Fetched through runtime() so that a controller name changed since the last frame is picked up
  // before the step.
  AnimatorRuntime& rt = runtime();
  rt.set_apply_root_motion(applyRootMotion);
  const AnimatorRootMotion local = rt.update(dt);
  const Quat rotation = transform().rotation();
  // The runtime reports motion relative to the object. For an object turned 180 degrees about y, a
  // local step of (0, 0, 1) becomes (0, 0, -1) in the world. Rotation is read once, before
  // anything moves, so both deltas refer to the same pose.
  delta_position_ = rotation * local.delta_position;
  delta_rotation_ = angle_axis_degrees(local.delta_yaw, rotation * kUp);
  if (applyRootMotion) apply_root_motion();
}

void Animator::collect_root_motion_takers() {
  root_motion_takers_.clear();
  // The list holds raw pointers, so it may be used only while the object's component count of
  // changes equals takers_for_.
  for (const auto& c : game_object().components())
    if (Behaviour* b = c->as_behaviour(); b && b != this && b->may_take_root_motion()) root_motion_takers_.push_back(b);
  takers_for_ = game_object().component_changes();
  takers_known_ = true;
}

void Animator::apply_root_motion() {
  // Every behaviour that wants root motion sees it; the object moves by itself only when none took it.
  GameObject& g = game_object();
  // takers_known_ covers the first call, when the initial 0 in takers_for_ could match the
  // object's count by chance.
  if (!takers_known_ || takers_for_ != g.component_changes()) collect_root_motion_takers();
  // Removals wait for the end of the frame, so the list stays good while the
  // handlers run; behaviours they add come after the known ones.
  const size_t known = g.components().size();
  bool taken = false;
  // The loop does not stop at the first taker; the later behaviours are told as well.
  for (Behaviour* b : root_motion_takers_) {
    // Asked again here because the cached list does not follow enabling, and an earlier handler
    // may have switched this one off.
    if (!b->may_take_root_motion() || !b->is_active_and_enabled()) continue;
    if (b->OnAnimatorMove(delta_position_, delta_rotation_)) taken = true;
  }
  const auto& comps = g.components();
  // Covers components added by the handlers, which the cached list lacks: with 4 components
  // before, a new one is found at index 4. Indexing and rereading size() keep the loop valid if
  // the vector grows again.
  for (size_t i = known; i < comps.size(); ++i) {
    Behaviour* b = comps[i]->as_behaviour();
    if (!b || b == this || !b->may_take_root_motion() || !b->is_active_and_enabled()) continue;
    if (b->OnAnimatorMove(delta_position_, delta_rotation_)) taken = true;
  }
  if (taken) return;
  Transform& t = transform();
  // The rotation delta is in world space, so it multiplies from the left.
  t.set_position_and_rotation(t.position() + delta_position_, delta_rotation_ * t.rotation());
}

// ---- registration ----------------------------------------------------------

void register_animator_type() {
  // speed is registered with its setter so that writes are clamped and reach the runtime;
  // controller can be a plain field because runtime() notices a new name.
  register_component<Animator>("Animator")
      .field("controller", &Animator::controller, "loaded on first use; a bad one leaves the animator inert")
      .field("applyRootMotion", &Animator::applyRootMotion, "root motion moves the object (or goes to OnAnimatorMove)")
      .property("speed", &Animator::speed, &Animator::set_speed, "playback speed factor: clip time, fades and root motion (1 normal, not below 0)")
      .op("SetTrigger", &Animator::SetTrigger)
      .op("ResetTrigger", &Animator::ResetTrigger)
      .op("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::Play));
}

}  // namespace sky
