/*
 * Plays a shared, read-only controller asset for one object. Parameter setters write into values_,
 * and update() reads them to advance each layer's clip time, blend a running fade, pick at most
 * one transition and add up root motion. play() and cross_fade() change the same per-layer state
 * from outside, and a fade keeps its source in current until the target is copied over it. reset()
 * gives values_ and layers_ one entry per asset parameter and layer, so the indices stored in the
 * asset can be used on them directly. Lookups that fail end in index -1, which the callers turn
 * into a no-op or a zero result.
 */
#include "platform/anim/animator_runtime.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"

namespace sky {

namespace {

// Stands in for a missing asset so that reset() can run the same loops over zero parameters and
// zero layers.
const AnimatorControllerAsset& empty_asset() {
  static const AnimatorControllerAsset asset;
  return asset;
}

}  // namespace

AnimatorRuntime::AnimatorRuntime(std::shared_ptr<const AnimatorControllerAsset> asset) : asset_(std::move(asset)) {
  // Builds the id table that find(int) reads. Ids are shared by all controllers, so gaps are
  // normal: names with ids 3 and 7 give a table of 8 entries, six of them -1. With no asset the
  // table stays empty and id lookups give -1.
  if (asset_)
    for (size_t i = 0; i < asset_->parameters.size(); ++i) {
      const int id = animator_name_id(asset_->parameters[i].name);
      if (parameter_by_id_.size() <= static_cast<size_t>(id)) parameter_by_id_.resize(id + 1, -1);
      parameter_by_id_[id] = static_cast<int>(i);
    }
  // Must run before any other call, since this is what sizes values_ and layers_.
  reset();
}

// Speed, the root motion switch and the set of names already logged survive a reset; layer weights
// go back to the asset's.
void AnimatorRuntime::reset() {
  const AnimatorControllerAsset& a = asset_ ? *asset_ : empty_asset();
  // Assigning fresh Values also clears damp_velocity, so a damped float starts again from rest.
  values_.assign(a.parameters.size(), Value{});
  for (size_t i = 0; i < a.parameters.size(); ++i) {
    const auto& def = a.parameters[i];
    values_[i].f = def.default_float;
    values_[i].i = def.default_int;
    values_[i].b = def.default_bool;
  }
  layers_.assign(a.layers.size(), Layer{});
  for (size_t i = 0; i < a.layers.size(); ++i) {
    layers_[i].current.state = a.layers[i].default_state;
    // Layer 0 gets full weight whatever the asset says, matching set_layer_weight and update(),
    // which don't let it change either.
    layers_[i].weight = i == 0 ? 1.0f : a.layers[i].weight;
  }
  last_motion_ = {};
}

// ---- parameters ----------------------------------------------------------

void AnimatorRuntime::note_unknown(std::string_view what, std::string_view name) const {
  if (!asset_) return;  // no controller at all: nothing to name
  std::string key = std::string(what) + '\n' + std::string(name);
  // The key holds the kind of thing asked for as well as the name, so one name asked for as a
  // float and as a bool is logged once for each. reported_ is mutable because const getters end up
  // here too.
  if (!reported_.insert(key).second) return;
  debug_log("animator \"" + asset_->name + "\" has no " + std::string(what) + " \"" + std::string(name) + "\"");
}

namespace {

// These overloads let the templates below take a name or an id and still log a readable name.
std::string_view name_of(std::string_view name) { return name; }
std::string_view name_of(int id) { return animator_name(id); }

}  // namespace

// The range check covers negative ids and ids registered by other controllers after this table was
// built.
int AnimatorRuntime::find(int id) const {
  return id >= 0 && static_cast<size_t>(id) < parameter_by_id_.size() ? parameter_by_id_[id] : -1;
}

// The find() overload is chosen by the type of key. A hit implies that asset_ is set, because both
// overloads give -1 without one, so the kind check may dereference it.
template <class Key> int AnimatorRuntime::parameter(Key key, AnimatorParameterKind kind) const {
  int index = find(key);
  // A bool may be read from a trigger (is it set?), as engines commonly allow.
  const bool fits = index >= 0 && (asset_->parameters[index].kind == kind ||
                                   (kind == AnimatorParameterKind::Bool &&
                                    asset_->parameters[index].kind == AnimatorParameterKind::Trigger));
  if (fits) return index;
  note_unknown(std::string(parameter_kind_name(kind)) + " parameter", name_of(key));
  return -1;
}

// Setting a bool takes a bool parameter only (a trigger is set with set_trigger).
template <class Key> int AnimatorRuntime::bool_parameter(Key key) const {
  int p = find(key);
  if (p < 0 || asset_->parameters[p].kind != AnimatorParameterKind::Bool) {
    note_unknown("bool parameter", name_of(key));
    return -1;
  }
  return p;
}

bool AnimatorRuntime::has_parameter(std::string_view name) const { return find(name) >= 0; }

void AnimatorRuntime::assign_float(int p, float value) {
  if (p < 0) return;
  values_[p].f = value;
  // A hard set drops leftover spring speed; otherwise the next damped call would carry on with the
  // old movement.
  values_[p].damp_velocity = 0.0f;
}

void AnimatorRuntime::damp_float(int p, float value, float damp_time, float dt) {
  if (p < 0 || dt <= 0.0f) return;
  Value& v = values_[p];
  // No damping time means an immediate jump, which also keeps the division below away from zero.
  if (damp_time <= 0.0f) {
    v.f = value;
    v.damp_velocity = 0.0f;
    return;
  }
  // Critically damped spring (the usual "smooth damp"), exact enough for any frame step.
  const float omega = 2.0f / damp_time;
  const float x = omega * dt;
  // Polynomial approximation of exp(-x), which stays between 0 and 1 for positive x, so a long
  // frame can't make the spring blow up. Going from 0 to 1 at rest with damp_time 0.2 and dt 0.1:
  // omega is 10, x is 1, decay is about 0.368, change and temp are both -1, and out is 1 - 2 *
  // 0.368, about 0.26.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = v.f - value;
  const float temp = (v.damp_velocity + omega * change) * dt;
  v.damp_velocity = (v.damp_velocity - omega * temp) * decay;
  float out = value + (change + temp) * decay;
  // Rising values have passed the target when out is above it, falling ones when out is not above
  // it. A value already at its target with no speed also lands here and stays put.
  if ((value - v.f > 0.0f) == (out > value)) {  // never overshoot the target
    out = value;
    v.damp_velocity = 0.0f;
  }
  v.f = out;
}

void AnimatorRuntime::set_float(std::string_view name, float value) {
  assign_float(parameter(name, AnimatorParameterKind::Float), value);
}
void AnimatorRuntime::set_float(int id, float value) { assign_float(parameter(id, AnimatorParameterKind::Float), value); }

void AnimatorRuntime::set_float(std::string_view name, float value, float damp_time, float dt) {
  damp_float(parameter(name, AnimatorParameterKind::Float), value, damp_time, dt);
}
void AnimatorRuntime::set_float(int id, float value, float damp_time, float dt) {
  damp_float(parameter(id, AnimatorParameterKind::Float), value, damp_time, dt);
}

void AnimatorRuntime::set_bool(std::string_view name, bool value) {
  if (int p = bool_parameter(name); p >= 0) values_[p].b = value;
}
void AnimatorRuntime::set_bool(int id, bool value) {
  if (int p = bool_parameter(id); p >= 0) values_[p].b = value;
}

void AnimatorRuntime::set_int(std::string_view name, int value) {
  int p = parameter(name, AnimatorParameterKind::Int);
  if (p >= 0) values_[p].i = value;
}

void AnimatorRuntime::set_trigger(std::string_view name) {
  int p = parameter(name, AnimatorParameterKind::Trigger);
  if (p >= 0) values_[p].b = true;
}

void AnimatorRuntime::reset_trigger(std::string_view name) {
  int p = parameter(name, AnimatorParameterKind::Trigger);
  if (p >= 0) values_[p].b = false;
}

float AnimatorRuntime::get_float(std::string_view name) const {
  int p = parameter(name, AnimatorParameterKind::Float);
  return p < 0 ? 0.0f : values_[p].f;
}

bool AnimatorRuntime::get_bool(std::string_view name) const {
  int p = parameter(name, AnimatorParameterKind::Bool);
  return p < 0 ? false : values_[p].b;
}

int AnimatorRuntime::get_int(std::string_view name) const {
  int p = parameter(name, AnimatorParameterKind::Int);
  return p < 0 ? 0 : values_[p].i;
}

bool AnimatorRuntime::get_trigger(std::string_view name) const {
  int p = parameter(name, AnimatorParameterKind::Trigger);
  return p < 0 ? false : values_[p].b;
}

// ---- states --------------------------------------------------------------

int AnimatorRuntime::resolve_layer(std::string_view state, int layer, int* state_index) const {
  *state_index = -1;
  // On every failing path the result is -1 and *state_index is left at -1 as well.
  if (!asset_) return -1;
  if (layer == -1) {
    for (size_t l = 0; l < asset_->layers.size(); ++l) {
      *state_index = asset_->layers[l].find_state(state);
      if (*state_index >= 0) return static_cast<int>(l);
    }
  } else if (layer >= 0 && layer < layer_count()) {
    *state_index = asset_->layers[layer].find_state(state);
    if (*state_index >= 0) return layer;
  }
  // The layer number is part of the text, so the same missing state is logged separately for each
  // layer asked. Layers out of range, including those below -1, arrive here too.
  note_unknown(layer == -1 ? std::string("state") : "state on layer " + std::to_string(layer), state);
  return -1;
}

bool AnimatorRuntime::has_state(int layer, std::string_view state) const {
  return asset_ && layer >= 0 && layer < layer_count() && asset_->layers[layer].find_state(state) >= 0;
}

int AnimatorRuntime::layer_index(std::string_view name) const {
  // Without an asset layer_count() is 0, so the loop body that dereferences asset_ is not entered.
  for (int l = 0; l < layer_count(); ++l)
    if (asset_->layers[l].name == name) return l;
  return -1;
}

float AnimatorRuntime::layer_weight(int layer) const {
  return layer >= 0 && layer < layer_count() ? layers_[layer].weight : 0.0f;
}

void AnimatorRuntime::set_layer_weight(int layer, float weight) {
  // The base layer is the pose everything else lies over: always full weight.
  if (layer > 0 && layer < layer_count()) layers_[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}

void AnimatorRuntime::set_speed(float speed) { speed_ = std::max(0.0f, speed); }

void AnimatorRuntime::play(std::string_view state, int layer, float normalized_time) {
  int s = -1;
  int l = resolve_layer(state, layer, &s);
  if (l < 0) return;
  Layer& L = layers_[l];
  // Normalized time becomes clip seconds: 0.5 on a 2 second clip starts at 1.0. Negative values
  // start at 0, while values above 1 are kept.
  L.current = {s, std::max(0.0f, normalized_time) * asset_->layers[l].states[s].length};
  L.fading = false;
}

void AnimatorRuntime::cross_fade(std::string_view state, float duration, int layer, float normalized_offset) {
  int s = -1;
  int l = resolve_layer(state, layer, &s);
  if (l < 0) return;
  Layer& L = layers_[l];
  // Without this test a caller repeating its request each frame would reset fade_elapsed each time
  // and the fade would not arrive. A duration of 0 skips the test, so it can cut a running fade
  // short.
  if (duration > 0.0f && L.fading && L.next.state == s) return;  // asked again every frame: keep the fade going
  start_fade(L, s, duration, normalized_offset);
}

void AnimatorRuntime::start_fade(Layer& L, int state, float duration, float normalized_offset) {
  // The layer's index comes from its address, so L has to be an element of layers_ and not a copy.
  const auto& layer_def = asset_->layers[&L - layers_.data()];
  Playing target{state, std::max(0.0f, normalized_offset) * layer_def.states[state].length};
  // Switching at once here means a running fade has a duration above 0, which update() relies on
  // when it divides by it.
  if (duration <= 0.0f) {
    L.current = target;
    L.fading = false;
    return;
  }
  // During a running fade this replaces the target and restarts the clock; current stays the
  // source, and the old target's share of the blend is dropped.
  L.next = target;
  L.fading = true;
  L.fade_duration = duration;
  L.fade_elapsed = 0.0f;
}

AnimatorStateInfo AnimatorRuntime::info(int layer, const Playing& playing) const {
  const AnimatorStateDef& def = asset_->layers[layer].states[playing.state];
  return {def.name, normalized(def, playing.time), def.length, def.loop};
}

AnimatorStateInfo AnimatorRuntime::current_state(int layer) const {
  if (layer < 0 || layer >= layer_count()) return {};
  return info(layer, layers_[layer].current);
}

float AnimatorRuntime::current_normalized_time(int layer) const {
  if (layer < 0 || layer >= layer_count()) return 0.0f;
  const Playing& playing = layers_[layer].current;
  return normalized(asset_->layers[layer].states[playing.state], playing.time);
}

AnimatorStateInfo AnimatorRuntime::next_state(int layer) const {
  if (!in_transition(layer)) return {};
  return info(layer, layers_[layer].next);
}

bool AnimatorRuntime::in_transition(int layer) const {
  return layer >= 0 && layer < layer_count() && layers_[layer].fading;
}

float AnimatorRuntime::transition_progress(int layer) const {
  if (!in_transition(layer)) return 0.0f;
  const Layer& l = layers_[layer];
  return l.fade_duration > 0.0f ? std::clamp(l.fade_elapsed / l.fade_duration, 0.0f, 1.0f) : 1.0f;
}

// ---- stepping ------------------------------------------------------------

float AnimatorRuntime::state_rate(const AnimatorStateDef& state) const {
  float rate = state.speed;
  // A negative parameter holds the clip still instead of running it backwards. Speed 1.5 with a
  // parameter of 0.5 gives a rate of 0.75.
  if (state.speed_parameter >= 0) rate *= std::max(0.0f, values_[state.speed_parameter].f);
  return rate;
}

// Works on clip time, so the state's playback rate is already included in the distance. A one-shot
// clip of length 1 stepped from 0.9 to 1.2 counts only 0.1 seconds, and at 2 m/s moves 0.2 m;
// later steps give zero. Scale and turn parameters are not clamped, so negative ones reverse the
// motion.
AnimatorRootMotion AnimatorRuntime::state_motion(const AnimatorStateDef& state, float from_time, float to_time) const {
  if (!state.root_motion) return {};
  // A finished one-shot clip holds its last pose, which carries no motion.
  float clip_dt = state.loop ? to_time - from_time
                             : std::min(to_time, state.length) - std::min(from_time, state.length);
  const AnimatorRootMotionDef& rm = *state.root_motion;
  const float scale = rm.scale_parameter >= 0 ? values_[rm.scale_parameter].f : 1.0f;
  const float turn = rm.turn_parameter >= 0 ? values_[rm.turn_parameter].f : 1.0f;
  return {rm.velocity * (scale * clip_dt), rm.turn_rate * turn * clip_dt};
}

// A transition without conditions passes, leaving its exit time as the only gate. Equals and
// NotEquals compare the integer slot, with the threshold cut to a whole number; If and IfNot read
// the bool slot that bools and triggers share.
bool AnimatorRuntime::conditions_hold(const AnimatorTransitionDef& t) const {
  for (const auto& c : t.conditions) {
    const Value& v = values_[c.parameter];
    const bool is_float = asset_->parameters[c.parameter].kind == AnimatorParameterKind::Float;
    const float number = is_float ? v.f : static_cast<float>(v.i);
    bool ok = false;
    switch (c.op) {
      case AnimatorConditionOp::Greater: ok = number > c.value; break;
      case AnimatorConditionOp::Less: ok = number < c.value; break;
      case AnimatorConditionOp::Equals: ok = v.i == static_cast<int>(c.value); break;
      case AnimatorConditionOp::NotEquals: ok = v.i != static_cast<int>(c.value); break;
      case AnimatorConditionOp::If: ok = v.b; break;
      case AnimatorConditionOp::IfNot: ok = !v.b; break;
    }
    if (!ok) return false;
  }
  return true;
}

bool AnimatorRuntime::exit_time_reached(const AnimatorTransitionDef& t, const AnimatorStateDef& source, float before,
                                        float after) const {
  // For a looping clip with exit time 0.75, a step from 0.7 to 0.8 gives floor(0.05) = 0 above
  // floor(-0.05) = -1 and passes; 0.8 to 0.9 gives 0 and 0 and fails until 1.75 is crossed.
  // Otherwise the exit time stays reached once passed.
  if (!t.exit_time) return true;
  const float e = *t.exit_time;
  // A looping state offers an exit time below 1 once per cycle, at the moment it passes.
  if (source.loop && e < 1.0f) return std::floor(after - e) > std::floor(before - e);
  return after >= e;
}

// The first eligible transition in document order wins. The pointer refers into the asset, which
// asset_ keeps alive. While fading, exit times are still measured on the source state, as that is
// what current holds.
const AnimatorTransitionDef* AnimatorRuntime::pick_transition(int layer_index, float before, float after) const {
  const AnimatorLayerDef& def = asset_->layers[layer_index];
  const Layer& L = layers_[layer_index];
  const AnimatorStateDef& source = def.states[L.current.state];
  auto eligible = [&](const AnimatorTransitionDef& t) {
    // Otherwise a condition that stays true would restart the fade towards the same target each
    // frame.
    if (L.fading && t.to == L.next.state) return false;
    if (t.to == L.current.state && !t.can_transition_to_self) return false;
    return conditions_hold(t) && exit_time_reached(t, source, before, after);
  };
  // Any-state transitions come first and may cut into a running fade (death must win).
  for (int i : def.any_state_transitions)
    if (eligible(def.transitions[i])) return &def.transitions[i];
  if (L.fading) return nullptr;
  for (int i : def.transitions_from[L.current.state])
    if (eligible(def.transitions[i])) return &def.transitions[i];
  return nullptr;
}

AnimatorRootMotion AnimatorRuntime::update(float dt) {
  last_motion_ = {};
  if (!asset_ || dt <= 0.0f) return last_motion_;
  // With speed 0 the step is 0: clips and fades stand still, but transitions are still examined
  // and can fire on their conditions.
  const float step = dt * speed_;
  std::vector<int> fired_triggers;

  for (int l = 0; l < layer_count(); ++l) {
    const AnimatorLayerDef& def = asset_->layers[l];
    Layer& L = layers_[l];

    // Refers to the asset's definition, not to L, so it stays valid when L.current is overwritten
    // below.
    const AnimatorStateDef& source = def.states[L.current.state];
    const float source_from = L.current.time;
    L.current.time += step * state_rate(source);
    AnimatorRootMotion motion = state_motion(source, source_from, L.current.time);
    float before = normalized(source, source_from);
    float after = normalized(source, L.current.time);

    if (L.fading) {
      const AnimatorStateDef& target = def.states[L.next.state];
      const float target_from = L.next.time;
      L.next.time += step * state_rate(target);
      const AnimatorRootMotion target_motion = state_motion(target, target_from, L.next.time);
      L.fade_elapsed += step;
      // The blend is linear: 0.05 seconds into a 0.2 second fade, the target supplies a quarter of
      // the motion.
      const float w = std::min(1.0f, L.fade_elapsed / L.fade_duration);
      motion.delta_position = motion.delta_position * (1.0f - w) + target_motion.delta_position * w;
      motion.delta_yaw = motion.delta_yaw * (1.0f - w) + target_motion.delta_yaw * w;
      if (L.fade_elapsed >= L.fade_duration) {
        L.current = L.next;
        L.fading = false;
        // pick_transition now sees the arrived state as its source, so the times must be that
        // state's too, or its exit times would be tested against the old clip.
        before = normalized(target, target_from);
        after = normalized(target, L.current.time);
      }
    }

    if (const AnimatorTransitionDef* t = pick_transition(l, before, after)) {
      // Triggers are only collected here, because clearing one now would hide it from the layers
      // still to come.
      if (t->consume_triggers)
        for (const auto& c : t->conditions)
          if (asset_->parameters[c.parameter].kind == AnimatorParameterKind::Trigger) fired_triggers.push_back(c.parameter);
      // The new state adds no motion until the next update, and a chain of instant transitions
      // advances one state per update.
      start_fade(L, t->to, t->duration, t->offset);
    }

    const float weight = l == 0 ? 1.0f : L.weight;
    // Layers add up instead of being averaged: 2 cm from the base and 2 cm from a layer at weight
    // 0.5 make 3 cm.
    last_motion_.delta_position += motion.delta_position * weight;
    last_motion_.delta_yaw += motion.delta_yaw * weight;
  }

  for (int p : fired_triggers) values_[p].b = false;
  // Cleared only at the end, so switching root motion off leaves clip times, fades and transitions
  // running as before.
  if (!apply_root_motion_) last_motion_ = {};
  return last_motion_;
}

}  // namespace sky
