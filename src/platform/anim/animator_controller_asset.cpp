/*
 * Turns a controller's JSON into an AnimatorControllerAsset and caches the outcome by name. The
 * cache finds and reads the file, ControllerParser checks and fills the asset, and the first fault
 * is thrown as BadDocument and becomes the error text of the load. Parameters are parsed before
 * layers, and states before transitions, because the later parts are stored as indexes into the
 * earlier vectors. Apart from this, a process-wide table maps names to integer ids.
 */
#include "platform/anim/animator_controller_asset.h"
#include "source_paths.h"

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/engine/content_path.h"
#include "platform/engine/json_file.h"
#include "platform/base/log.h"

namespace sky {

using nlohmann::json;

// Linear search returning the index, or -1. The parser refuses duplicate names within a layer, so
// the first match is the only one.
int AnimatorLayerDef::find_state(std::string_view state_name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == state_name) return static_cast<int>(i);
  return -1;
}

// Also used while the asset is being built, where it sees just the parameters parsed so far; the
// duplicate check relies on that.
int AnimatorControllerAsset::find_parameter(std::string_view parameter_name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameter_name) return static_cast<int>(i);
  return -1;
}

namespace {

// Two views of one table: ids[names[i]] == i. Entries are not removed, so an id stays good for the
// life of the process.
struct NameRegistry {
  std::vector<std::string> names;
  std::unordered_map<std::string, int> ids;
};

NameRegistry& name_registry() {
  // Created on first use, so it also works for a caller that runs during static initialisation.
  static NameRegistry registry;
  return registry;
}

}  // namespace

int animator_name_id(std::string_view name) {
  NameRegistry& r = name_registry();
  // The new id is the current size, which is the index the name is then given below. With "Speed"
  // and "Jump" stored, "Run" gets 2, while asking for "Speed" again adds nothing and returns 0.
  auto [it, added] = r.ids.try_emplace(std::string(name), static_cast<int>(r.names.size()));
  if (added) r.names.emplace_back(name);
  return it->second;
}

// An id that was not handed out, such as -1, gives an empty string. The result refers into the
// names vector, so do not hold it across a call to animator_name_id(), which may move the strings.
const std::string& animator_name(int id) {
  static const std::string none;
  const NameRegistry& r = name_registry();
  return id >= 0 && static_cast<size_t>(id) < r.names.size() ? r.names[static_cast<size_t>(id)] : none;
}

namespace {

// Accepted as the "from" of a transition only. parse_state refuses it as a state name, so as a
// "to" it fails as an unknown state.
constexpr std::string_view kAnyStateName = "Any State";

// Thrown inside the parser only; parse_animator_controller turns it into the message.
struct BadDocument {
  std::string message;
};

// Builds "layer 0: expected an object" from its two parts; an empty `where` means the top level
// and leaves out the prefix. It does not return, so the checks that call it need no else branch.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw BadDocument{where.empty() ? what : where + ": " + what};
}

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Refuses keys outside `allowed`, so a typo ("lenght") is an error rather than a silent default.
void check_keys(const json& object, const std::string& where, std::initializer_list<std::string_view> allowed) {
  // The value must already be known to be an object, since key() throws on iterators of other JSON
  // types.
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (auto key : allowed) known = known || it.key() == key;
    if (!known) fail(where, "unknown field " + in_quotes(it.key()));
  }
}

// The result refers into the document and lives as long as it does. A key that is present with
// null counts as found; its type is for the caller to check.
const json& require(const json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) fail(where, std::string("missing field ") + in_quotes(key));
  return *it;
}

const json& require_object(const json& value, const std::string& where) {
  if (!value.is_object()) fail(where, "expected an object");
  return value;
}

std::string read_string(const json& object, const char* key, const std::string& where) {
  const json& v = require(object, key, where);
  // The type test has to come first, because get_ref throws when the value is not a string.
  if (!v.is_string() || v.get_ref<const std::string&>().empty())
    fail(where, std::string("field ") + in_quotes(key) + " must be a non-empty string");
  return v.get<std::string>();
}

float read_number(const json& v, const char* key, const std::string& where) {
  // Integers pass as numbers too, so 1 and 1.0 are both fine here.
  if (!v.is_number()) fail(where, std::string("field ") + in_quotes(key) + " must be a number");
  return v.get<float>();
}

// The fallback is for an absent key only: "weight": null is an error, not 1.
float read_number(const json& object, const char* key, float fallback, const std::string& where) {
  auto it = object.find(key);
  return it == object.end() ? fallback : read_number(*it, key, where);
}

bool read_bool(const json& object, const char* key, bool fallback, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_boolean()) fail(where, std::string("field ") + in_quotes(key) + " must be true or false");
  return it->get<bool>();
}

// Null means the key is absent, while an empty array gives a valid pointer, so callers can report
// the two cases differently. The pointer refers into the document.
const json* optional_array(const json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) return nullptr;
  if (!it->is_array()) fail(where, std::string("field ") + in_quotes(key) + " must be an array");
  return &*it;
}


AnimatorParameterDef parse_parameter(const json& item, const std::string& where) {
  require_object(item, where);
  check_keys(item, where, {"name", "kind", "default"});
  AnimatorParameterDef p;
  p.name = read_string(item, "name", where);
  // Before the name is known, errors can only give the index; from here on they read like:
  // parameter 0 "Speed".
  const std::string named = where + " " + in_quotes(p.name);
  std::string kind = read_string(item, "kind", named);
  if (kind == "float") p.kind = AnimatorParameterKind::Float;
  else if (kind == "bool") p.kind = AnimatorParameterKind::Bool;
  else if (kind == "int") p.kind = AnimatorParameterKind::Int;
  else if (kind == "trigger") p.kind = AnimatorParameterKind::Trigger;
  else fail(named, "unknown parameter kind " + in_quotes(kind) + " (float, bool, int or trigger)");

  auto def = item.find("default");
  // Without a default, the initial values of AnimatorParameterDef stay in place.
  if (def == item.end()) return p;
  switch (p.kind) {
    case AnimatorParameterKind::Float: p.default_float = read_number(*def, "default", named); break;
    case AnimatorParameterKind::Int:
      // Stricter than is_number(): 2.0 is refused, because it is parsed as a floating-point value.
      if (!def->is_number_integer()) fail(named, "field \"default\" must be an integer");
      p.default_int = def->get<int>();
      break;
    case AnimatorParameterKind::Bool:
    // A trigger shares default_bool with the bools.
    case AnimatorParameterKind::Trigger:
      if (!def->is_boolean()) fail(named, "field \"default\" must be true or false");
      p.default_bool = def->get<bool>();
      break;
  }
  return p;
}

// Fills the asset it is given, step by step. After a throw the asset is half built, so the caller
// must discard it, as parse_animator_controller does.
class ControllerParser {
public:
  explicit ControllerParser(AnimatorControllerAsset& asset) : asset_(asset) {}

  void parse(const json& doc) {
    require_object(doc, "");
    check_keys(doc, "", {"parameters", "layers"});
    // Has to run before the layers: states, root motion and conditions look parameters up in
    // asset_ and keep their indexes.
    if (const json* params = optional_array(doc, "parameters", "")) {
      for (size_t i = 0; i < params->size(); ++i) {
        auto p = parse_parameter((*params)[i], "parameter " + std::to_string(i));
        // Checked before the push_back, or the parameter would find itself.
        if (asset_.find_parameter(p.name) >= 0) fail("parameter " + in_quotes(p.name), "defined twice");
        asset_.parameters.push_back(std::move(p));
      }
    }
    // optional_array is used for a required field because it also checks the type; the absent case
    // is then handled by hand.
    const json* layers = optional_array(doc, "layers", "");
    if (!layers) fail("", "missing field \"layers\"");
    if (layers->empty()) fail("", "\"layers\" must hold at least one layer");
    for (size_t i = 0; i < layers->size(); ++i) parse_layer((*layers)[i], i);
  }

private:
  void parse_layer(const json& item, size_t index) {
    std::string where = "layer " + std::to_string(index);
    require_object(item, where);
    check_keys(item, where, {"name", "weight", "default_state", "states", "transitions"});
    AnimatorLayerDef layer;
    layer.name = read_string(item, "name", where);
    where = "layer " + in_quotes(layer.name);
    // The current layer is not in asset_ yet, so this compares it with the earlier ones only.
    for (const auto& other : asset_.layers)
      if (other.name == layer.name) fail(where, "defined twice");
    layer.weight = read_number(item, "weight", 1.0f, where);
    if (layer.weight < 0.0f || layer.weight > 1.0f) fail(where, "\"weight\" must lie in [0, 1]");

    const json* states = optional_array(item, "states", where);
    if (!states) fail(where, "missing field \"states\"");
    if (states->empty()) fail(where, "\"states\" must hold at least one state");
    for (size_t i = 0; i < states->size(); ++i) {
      auto state = parse_state((*states)[i], where, i);
      // Names must be unique within the layer, since transitions and default_state refer to states
      // by name. Two layers may each have a state of the same name.
      if (layer.find_state(state.name) >= 0) fail(where + ", state " + in_quotes(state.name), "defined twice");
      layer.states.push_back(std::move(state));
    }

    std::string default_state = read_string(item, "default_state", where);
    // Resolved after the states have been read, so the document's key order does not matter.
    layer.default_state = layer.find_state(default_state);
    if (layer.default_state < 0) fail(where, "default_state " + in_quotes(default_state) + " is not a state of this layer");

    // Transitions may name any state of the layer, including a later one, so they wait until the
    // state list is complete.
    if (const json* transitions = optional_array(item, "transitions", where))
      for (size_t i = 0; i < transitions->size(); ++i)
        layer.transitions.push_back(parse_transition((*transitions)[i], layer, where + ", transition " + std::to_string(i)));
    // Sized to the states so that each state index has a list, even an empty one.
    layer.transitions_from.resize(layer.states.size());
    // Sorts transition indexes by their source and keeps document order. With Idle as state 0 and
    // the transitions Idle to Run, Any State to Hit and Idle to Jump, transitions_from[0] is {0,
    // 2} and any_state_transitions is {1}.
    for (size_t i = 0; i < layer.transitions.size(); ++i) {
      const int from = layer.transitions[i].from;
      // kAnyState is tested first because it stands for no state and must not be used as an index.
      auto& list = from == AnimatorTransitionDef::kAnyState ? layer.any_state_transitions : layer.transitions_from[from];
      list.push_back(static_cast<int>(i));
    }
    asset_.layers.push_back(std::move(layer));
  }

  AnimatorStateDef parse_state(const json& item, const std::string& layer_where, size_t index) {
    const std::string numbered = layer_where + ", state " + std::to_string(index);
    require_object(item, numbered);
    AnimatorStateDef s;
    s.name = read_string(item, "name", numbered);
    const std::string where = layer_where + ", state " + in_quotes(s.name);
    // A real state of this name could not be told apart from the wildcard in a transition's
    // "from".
    if (s.name == kAnyStateName) fail(where, "\"Any State\" is reserved for transitions");
    // Runs after the name has been read, so the message about a stray key can name the state.
    check_keys(item, where, {"name", "length", "loop", "speed", "speed_parameter", "root_motion"});
    s.length = read_number(require(item, "length", where), "length", where);
    // Normalized time is clip time divided by length, so zero cannot be allowed.
    if (!(s.length > 0.0f)) fail(where, "\"length\" must be above 0 seconds");
    s.loop = read_bool(item, "loop", false, where);
    s.speed = read_number(item, "speed", 1.0f, where);
    if (s.speed < 0.0f) fail(where, "\"speed\" must not be negative");
    // When the key is absent, the index keeps its initial value from AnimatorStateDef.
    if (item.contains("speed_parameter")) s.speed_parameter = float_parameter(item, "speed_parameter", where);
    if (auto rm = item.find("root_motion"); rm != item.end()) s.root_motion = parse_root_motion(*rm, where + ", root_motion");
    return s;
  }

  AnimatorRootMotionDef parse_root_motion(const json& item, const std::string& where) {
    require_object(item, where);
    check_keys(item, where, {"velocity", "scale_by", "turn_rate", "turn_scale_by"});
    AnimatorRootMotionDef rm;
    if (auto v = item.find("velocity"); v != item.end()) {
      // The size is checked before indexing, because reading past the end of a const JSON array is
      // undefined.
      if (!v->is_array() || v->size() != 3) fail(where, "\"velocity\" must be an array of 3 numbers");
      for (int i = 0; i < 3; ++i) rm.velocity[i] = read_number((*v)[i], "velocity", where);
    }
    // The scale is stored as a parameter index, not a value, so it can follow the parameter at run
    // time.
    if (item.contains("scale_by")) rm.scale_parameter = float_parameter(item, "scale_by", where);
    rm.turn_rate = read_number(item, "turn_rate", 0.0f, where);
    if (item.contains("turn_scale_by")) rm.turn_parameter = float_parameter(item, "turn_scale_by", where);
    return rm;
  }

  // The layer is passed in because it is still local to parse_layer and not yet in asset_.
  AnimatorTransitionDef parse_transition(const json& item, const AnimatorLayerDef& layer, const std::string& where) {
    require_object(item, where);
    check_keys(item, where, {"from", "to", "conditions", "duration", "exit_time", "offset", "consume_triggers",
                             "can_transition_to_self"});
    AnimatorTransitionDef t;
    std::string from = read_string(item, "from", where);
    std::string to = read_string(item, "to", where);
    // Gives errors such as: layer "Base", transition 2 (Idle -> Run): unknown state "Run".
    const std::string named = where + " (" + from + " -> " + to + ")";
    if (from == kAnyStateName) {
      t.from = AnimatorTransitionDef::kAnyState;
    } else {
      t.from = layer.find_state(from);
      if (t.from < 0) fail(named, "unknown state " + in_quotes(from));
    }
    t.to = layer.find_state(to);
    if (t.to < 0) fail(named, "unknown state " + in_quotes(to));
    t.duration = read_number(item, "duration", 0.0f, named);
    if (t.duration < 0.0f) fail(named, "\"duration\" must not be negative");
    // exit_time is an optional, so leaving it out differs from writing 0.
    if (item.contains("exit_time")) {
      t.exit_time = read_number(item, "exit_time", 0.0f, named);
      if (*t.exit_time < 0.0f) fail(named, "\"exit_time\" must not be negative");
    }
    t.offset = read_number(item, "offset", 0.0f, named);
    t.consume_triggers = read_bool(item, "consume_triggers", true, named);
    t.can_transition_to_self = read_bool(item, "can_transition_to_self", false, named);
    if (const json* conditions = optional_array(item, "conditions", named))
      for (size_t i = 0; i < conditions->size(); ++i)
        t.conditions.push_back(parse_condition((*conditions)[i], named + ", condition " + std::to_string(i)));
    // A transition with just "from" and "to" is refused; it needs at least one of the two gates.
    if (t.conditions.empty() && !t.exit_time)
      fail(named, "needs conditions or an exit_time, or it would fire every frame");
    return t;
  }

  AnimatorConditionDef parse_condition(const json& item, const std::string& where) {
    require_object(item, where);
    check_keys(item, where, {"parameter", "op", "value"});
    AnimatorConditionDef c;
    std::string name = read_string(item, "parameter", where);
    c.parameter = asset_.find_parameter(name);
    if (c.parameter < 0) fail(where, "unknown parameter " + in_quotes(name));
    // The index was checked just above, so this lookup stays in range. The kind decides which ops
    // are allowed below.
    const AnimatorParameterKind kind = asset_.parameters[c.parameter].kind;
    std::string op = read_string(item, "op", where);
    if (op == "greater") c.op = AnimatorConditionOp::Greater;
    else if (op == "less") c.op = AnimatorConditionOp::Less;
    else if (op == "equals") c.op = AnimatorConditionOp::Equals;
    else if (op == "not_equals") c.op = AnimatorConditionOp::NotEquals;
    else if (op == "if") c.op = AnimatorConditionOp::If;
    else if (op == "if_not") c.op = AnimatorConditionOp::IfNot;
    else fail(where, "unknown op " + in_quotes(op) + " (greater, less, equals, not_equals, if, if_not)");

    // The ops fall into three groups: ordering, equality, and the remaining if and if_not.
    // "greater" on a bool sets comparing, so fits comes out false and the document is refused.
    const bool comparing = c.op == AnimatorConditionOp::Greater || c.op == AnimatorConditionOp::Less;
    const bool matching = c.op == AnimatorConditionOp::Equals || c.op == AnimatorConditionOp::NotEquals;
    // Starts false, so a kind without a case in the switch would be refused.
    bool fits = false;
    switch (kind) {
      case AnimatorParameterKind::Float: fits = comparing; break;
      case AnimatorParameterKind::Int: fits = comparing || matching; break;
      case AnimatorParameterKind::Bool: fits = !comparing && !matching; break;
      // Triggers accept "if" only; "if_not" is an error for them.
      case AnimatorParameterKind::Trigger: fits = c.op == AnimatorConditionOp::If; break;
    }
    if (!fits) fail(where, "op " + in_quotes(op) + " does not apply to " + parameter_kind_name(kind) + " parameter " + in_quotes(name));
    if (comparing || matching) {
      const json& v = require(item, "value", where);
      c.value = read_number(v, "value", where);
      // Equality needs a whole number written as an integer, while ordering does not: on an int
      // parameter "greater" 2.5 is accepted and "equals" 2.5 is not.
      if (matching && !v.is_number_integer()) fail(where, "field \"value\" must be an integer");
    } else if (item.contains("value")) {
      // A value that would be ignored is reported instead, in the same spirit as unknown keys.
      fail(where, "op " + in_quotes(op) + " takes no \"value\"");
    }
    return c;
  }

  // Shared by the fields that scale something by a parameter. It returns an index into
  // asset_.parameters and refuses bools, ints and triggers.
  int float_parameter(const json& item, const char* key, const std::string& where) {
    std::string name = read_string(item, key, where);
    int index = asset_.find_parameter(name);
    if (index < 0) fail(where, "unknown parameter " + in_quotes(name));
    if (asset_.parameters[index].kind != AnimatorParameterKind::Float)
      fail(where, std::string(key) + " " + in_quotes(name) + " must be a float parameter");
    return index;
  }

  // The asset under construction, owned by the caller; it must outlive the parser.
  AnimatorControllerAsset& asset_;
};

}  // namespace

// The result holds either an asset or an error text, not both. name_for_errors labels the messages
// and also serves as the asset's name when asset_name is empty.
AnimatorControllerLoad parse_animator_controller(std::string_view json_text, std::string_view name_for_errors,
                                                 std::string_view asset_name) {
  const std::string file(name_for_errors);
  AnimatorControllerLoad out;
  json doc;
  // parse_json writes its own message into out.error, so a syntax error returns as it is. Comments
  // are allowed in controller files.
  if (!parse_json(json_text, file, doc, &out.error, JsonReadOptions{.comments = true})) return out;
  auto asset = std::make_shared<AnimatorControllerAsset>();
  asset->name = asset_name.empty() ? file : std::string(asset_name);
  try {
    ControllerParser(*asset).parse(doc);
  } catch (const BadDocument& bad) {
    out.error = file + ": " + bad.message;
    return out;
  } catch (const std::exception& e) {
    out.error = file + ": " + e.what();
    return out;
  }
  // Set only after the whole document has passed, so a half-filled asset does not get out.
  out.asset = std::move(asset);
  return out;
}

AnimatorControllerLoad load_animator_controller(const std::filesystem::path& path) {
  std::string text;
  AnimatorControllerLoad out;
  if (!read_text_file(path, path.string(), text, &out.error)) return out;
  // The full path labels the errors and the stem names the asset: animators/character.json becomes
  // "character".
  return parse_animator_controller(text, path.string(), path.stem().string());
}

// Only stores the folder; files are read one by one as get() asks for them.
AnimatorControllerCache::AnimatorControllerCache(std::filesystem::path animators_dir) : dir_(std::move(animators_dir)) {}

void AnimatorControllerCache::set_directory(std::filesystem::path animators_dir) {
  dir_ = std::move(animators_dir);
  // Entries are keyed by name alone, so those of the old folder would answer for the new one if
  // they stayed. Assets already handed out live on through their shared pointers.
  entries_.clear();
}

AnimatorControllerLoad AnimatorControllerCache::get(const std::string& name) {
  // Failures are stored as well, so a bad file is read and logged once and then returns the same
  // error until set_directory() clears the cache.
  if (auto it = entries_.find(name); it != entries_.end()) return it->second;
  AnimatorControllerLoad load;
  std::filesystem::path file;
  // A name that does not resolve within the folder gets no file read; its error is prefixed with
  // the animator name, since there is no path to show.
  if (resolve_inside(dir_, name + ".json", file, &load.error))
    load = load_animator_controller(file);
  else
    load.error = "animator:" + name + ": " + load.error;
  if (!load) debug_log(load.error);
  // `load` is moved from here, so it must be logged before this line and not used after it.
  return entries_.emplace(name, std::move(load)).first->second;
}

// One cache for the whole process, so worlds share it. The folder set here is only the starting
// value; AnimSystem points the cache at its world's content.
AnimatorControllerCache& animator_controllers() {
#ifdef SKY_SOURCE_CONTENT_DIR
  static AnimatorControllerCache cache(std::filesystem::path(SKY_SOURCE_CONTENT_DIR) / "animators");
#else
  static AnimatorControllerCache cache(std::filesystem::path("content") / "animators");
#endif
  return cache;
}

// Returns the same words that parse_parameter accepts for "kind", so error messages match what is
// written in the file.
const char* parameter_kind_name(AnimatorParameterKind kind) {
  switch (kind) {
    case AnimatorParameterKind::Float: return "float";
    case AnimatorParameterKind::Bool: return "bool";
    case AnimatorParameterKind::Int: return "int";
    case AnimatorParameterKind::Trigger: return "trigger";
  }
  // Reached only by a value outside the four kinds.
  return "?";
}

}  // namespace sky
