/*
 * Turns script text into checked, time-sorted JSON entries and plays them against a running world.
 * The load method reads a file and hands its text to parse, which stores the list only once each
 * entry has passed check_entry; run_due then walks the list with next_ as its cursor and gives due
 * entries to run. Since run reads keys without testing their types, a new action needs its rules
 * in check_entry as well as its branch in run. A fault in the text fails the load, while an object
 * missing during play costs one log line. The store helpers at the end convert between JSON and
 * the key-value store.
 */
#include "app/script.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "platform/engine/game_object.h"
#include "platform/engine/json_file.h"
#include "platform/base/log.h"
#include "platform/engine/world.h"
#include "platform/input/virtual_inputs.h"
#include "platform/store/kv_store.h"
#include "platform/ui/widgets.h"

namespace sky {

using Json = nlohmann::json;

namespace {

// An action has to be named here, in kKeys and in a branch of run, and the message in check_entry
// spells the same list out by hand: change them together.
const std::set<std::string> kActions = {"press", "hold", "axis", "click", "slide", "call", "set",
                                        "print", "store", "quit", "ads", "scene"};

// Returns an empty string for a usable entry, otherwise the reason it is refused. What passes here
// is what lets run call get<> on the keys without a type error.
std::string check_entry(const Json& e) {
  if (!e.is_object()) return "an entry must be a JSON object";
  if (!e.contains("at") || !e["at"].is_number() || e["at"].get<double>() < 0)
    return "every entry needs \"at\": seconds (a number, 0 or more)";
  // Both none and several are refused: {"at": 1, "press": "a", "click": "b"} counts 2. The checks
  // below and the chain of branches in run rely on there being exactly one.
  int actions = 0;
  for (auto& [k, v] : e.items())
    if (kActions.count(k)) ++actions;
  if (actions != 1)
    return "an entry needs exactly one of press, hold, axis, click, slide, call, set, print, store, quit, ads, scene";
  // A misspelt key ("fro" for "for") must not be dropped without a word.
  static const std::map<std::string, std::set<std::string>> kKeys = {
      {"press", {}}, {"hold", {"for"}}, {"axis", {"value"}}, {"click", {}}, {"slide", {"value"}},
      {"call", {"component", "op", "args"}}, {"set", {"component", "field", "value"}}, {"print", {"component", "field"}},
      {"store", {}}, {"quit", {}}, {"ads", {}}, {"scene", {}}};
  // Only the row of the entry's one action gets past the first test. A hold with "fro" is reported
  // as an unknown key here, before the missing "for" is noticed.
  for (auto& [action, extra] : kKeys) {
    if (!e.contains(action)) continue;
    for (auto& [k, v] : e.items())
      if (k != "at" && k != action && !extra.count(k)) return "unknown key \"" + k + "\" for a " + action + " entry";
  }
  auto need_string = [&](const char* key) -> std::string {
    return e.contains(key) && e[key].is_string() ? "" : std::string("\"") + key + "\" must be a string";
  };
  auto need_number = [&](const char* key) -> std::string {
    return e.contains(key) && e[key].is_number() ? "" : std::string("\"") + key + "\" must be a number";
  };
  // A name no part of the game reads would press nothing, silently.
  auto need_input = [&](const char* key, bool axis) -> std::string {
    // get throws when the value is not a string, so callers must have passed need_string for the
    // same key first.
    const std::string name = e[key].get<std::string>();
    if (axis ? virtual_input::is_axis(name) : virtual_input::is_button(name)) return "";
    return std::string("\"") + key + "\": \"" + name + "\" is not a virtual " + (axis ? "axis" : "button") +
           " of the game (the README's input table lists them)";
  };
  std::string err;
  // Each && stops at the first failure, so the input name is looked up only once it is known to be
  // a string, and an earlier message is not overwritten by a later check.
  if (e.contains("press") && (err = need_string("press")).empty()) err = need_input("press", false);
  if (e.contains("hold") && (err = need_string("hold")).empty() && (err = need_input("hold", false)).empty())
    err = need_number("for");
  if (e.contains("axis") && (err = need_string("axis")).empty() && (err = need_input("axis", true)).empty())
    err = need_number("value");
  if (e.contains("click")) err = need_string("click");
  if (e.contains("slide") && (err = need_string("slide")).empty()) err = need_number("value");
  if (e.contains("call")) {
    err = need_string("call");
    if (err.empty()) err = need_string("component");
    if (err.empty()) err = need_string("op");
    // "args" may be absent or empty. More than one value is refused because world.call takes a
    // single argument pointer.
    if (err.empty() && e.contains("args") && (!e["args"].is_array() || e["args"].size() > 1))
      err = "\"args\" must be an array of at most one value";
  }
  if (e.contains("set")) {
    err = need_string("set");
    if (err.empty()) err = need_string("component");
    if (err.empty()) err = need_string("field");
    if (err.empty() && !e.contains("value")) err = "\"set\" needs a \"value\"";
  }
  if (e.contains("print")) {
    err = need_string("print");
    // Three forms are accepted: the path alone, the path with a component, and both with a field.
    // A field alone would leave no type to look it up in.
    if (err.empty() && e.contains("component") && !e["component"].is_string()) err = "\"component\" must be a string";
    if (err.empty() && e.contains("field") && (!e["field"].is_string() || !e.contains("component")))
      err = "\"field\" must be a string and goes with \"component\"";
  }
  if (e.contains("store") && !e["store"].is_object()) err = "\"store\" must be an object of keys";
  if (e.contains("ads") && !e["ads"].is_object()) err = "\"ads\" must be an object of settings";
  // The JSON comparison is strict about type, so 1 or "true" is refused along with false.
  if (e.contains("scene") && e["scene"] != true) err = "\"scene\" must be true";
  if (e.contains("quit") && e["quit"] != true) err = "\"quit\" must be true";
  return err;
}

}  // namespace

// The old list is dropped first and the new one stored last, so a failed parse leaves an empty
// script, never half of one.
bool Script::parse(const std::string& text, const std::string& label, std::string* error) {
  entries_.clear();
  next_ = 0;
  std::vector<Json> entries;
  // The first character that is not blank picks the form: '[' means one array, anything else one
  // object per line. Blank text takes the second way and succeeds with no entries.
  auto first = text.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && text[first] == '[') {
    Json all;
    if (!parse_json(text, label, all, error)) return false;
    for (auto& e : all) entries.push_back(std::move(e));
  } else {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      // Counted before blank lines are skipped, so the number in a message matches the line in an
      // editor.
      ++n;
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      Json entry;
      if (!parse_json(line, label + ": line " + std::to_string(n), entry, error)) return false;
      entries.push_back(std::move(entry));
    }
  }
  // Checked before sorting, so the number is the entry's place in the text; blank lines do not
  // count here. The sort also needs the check, as it reads "at" as a number.
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string why = check_entry(entries[i]);
    if (!why.empty()) {
      if (error) *error = label + ": entry " + std::to_string(i + 1) + ": " + why;
      return false;
    }
  }
  // Stable, so entries with equal times keep their written order: a "set" followed by a "print" at
  // the same second prints the new value.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Json& a, const Json& b) { return a["at"].get<double>() < b["at"].get<double>(); });
  entries_ = std::move(entries);
  return true;
}

bool Script::load(const std::filesystem::path& file, std::string* error) {
  std::string text;
  if (!read_text_file(file, file.string(), text, error)) return false;
  return parse(text, file.string(), error);
}

// Several entries may fall due in one frame, and all of them run, in order. A quit ends the loop
// at once, leaving later entries unrun even if they share its time.
void Script::run_due(World& world, double real_time) {
  while (next_ < entries_.size() && real_time_reached(real_time, entries_[next_]["at"].get<double>()) && !quit_) {
    run(world, entries_[next_++]);
  }
}

// Expects an entry that check_entry has passed. Actions that need no object return early; the rest
// look up a path first.
void Script::run(World& world, const Json& e) {
  Input& input = world.input();
  if (e.contains("press")) return input.press(e["press"].get<std::string>());
  if (e.contains("hold")) return input.hold(e["hold"].get<std::string>(), e["for"].get<double>());
  if (e.contains("axis")) return input.set_axis(e["axis"].get<std::string>(), e["value"].get<float>());
  if (e.contains("quit")) {
    quit_ = true;
    return;
  }
  if (e.contains("store")) {
    std::string error;
    // A refused object has written none of its keys, so this line stands for the whole entry.
    if (!write_store_values(world.store(), e["store"], &error)) debug_log("@store " + error);
    return;
  }
  if (e.contains("scene")) {
    SceneManager& scenes = world.scenes();
    debug_log("@scene " + scenes.active_name() + " " + std::to_string(scenes.active_build_index()));
    return;
  }
  if (e.contains("ads")) {
    if (on_ads) on_ads(e["ads"]);
    else debug_log("@ads settings ignored (no ads service)");
    return;
  }

  // Five actions remain, and each keeps the object's path under its own name. "print" can be the
  // fallback because the others have been ruled out.
  const std::string path = e.contains("click")   ? e["click"].get<std::string>()
                           : e.contains("slide") ? e["slide"].get<std::string>()
                           : e.contains("call")  ? e["call"].get<std::string>()
                           : e.contains("set")   ? e["set"].get<std::string>()
                                                 : e["print"].get<std::string>();
  GameObject* g = world.find_path(path);
  if (!g) {
    debug_log("@missing " + path);
    return;
  }
  if (e.contains("click")) {
    auto* b = g->get_component<Button>();
    // An object without a Button and a Button that refuses the click give the same log line.
    if (!b || !b->click()) debug_log("@click ignored " + path);
    return;
  }
  if (e.contains("slide")) {
    auto* s = g->get_component<Slider>();
    if (!s) debug_log("@missing " + path + " Slider");
    else s->set_value(e["value"].get<float>());
    return;
  }
  // Only "print" can get here without a component, since "call" and "set" require one. Transform
  // is fetched through its own accessor rather than by type name.
  const std::string type = e.contains("component") ? e["component"].get<std::string>() : "";
  Component* c = type.empty() ? nullptr : (type == "Transform" ? &g->transform() : g->get_component(type));
  if (e.contains("print")) {
    if (type.empty()) {
      debug_log("@print " + path + " active=" + (g->active_in_hierarchy() ? "true" : "false"));
    } else if (!c) {
      debug_log("@print " + path + " " + type + " absent");
    } else if (!e.contains("field")) {
      debug_log("@print " + path + " " + type + " enabled=" + (c->is_enabled() ? "true" : "false"));
    } else {
      const std::string field = e["field"].get<std::string>();
      const FieldInfo* f = c->type_info() ? c->type_info()->find_field(field) : nullptr;
      if (!f) {
        debug_log("@missing " + path + " " + type + "." + field);
        return;
      }
      PathWriteContext ctx;
      debug_log("@print " + path + " " + type + "." + field + "=" + f->write(c, ctx).dump());
    }
    return;
  }
  // "print" has already reported an absent component in its own way; "call" and "set" cannot go on
  // without one.
  if (!c) {
    debug_log("@missing " + path + " " + type);
    return;
  }
  if (e.contains("call")) {
    // Points into the entry itself, so no copy is made; null tells the operation that no argument
    // was given.
    const Json* arg = e.contains("args") && !e["args"].empty() ? &e["args"][0] : nullptr;
    world.call(*c, e["op"].get<std::string>(), arg);
    return;
  }
  // set
  const std::string field = e["field"].get<std::string>();
  const FieldInfo* f = c->type_info() ? c->type_info()->find_field(field) : nullptr;
  if (!f) {
    debug_log("@missing " + path + " " + type + "." + field);
    return;
  }
  PathContext ctx(world);
  // A value the field cannot take is logged and the script goes on with its next entry. Exceptions
  // of other types pass through to the caller.
  try {
    f->read(c, e["value"], ctx);
  } catch (const ValueError& err) {
    debug_log("@set " + path + " " + type + "." + field + ": " + err.what());
  }
}

// Checks all values before writing the first, so a failure leaves the store untouched: {"a": 1,
// "b": true} does not store "a" either.
bool write_store_values(KeyValueStore& store, const Json& values, std::string* error) {
  if (!values.is_object()) {
    if (error) *error = "expected a JSON object of keys";
    return false;
  }
  for (auto& [k, v] : values.items()) {
    if (v.is_number_integer()) {
      // Read as unsigned first: 18446744073709551615 would wrap to -1 as a signed number.
      const bool too_big = v.is_number_unsigned() ? v.get<unsigned long long>() > INT32_MAX
                                                  : v.get<long long>() < INT32_MIN || v.get<long long>() > INT32_MAX;
      // 2147483647 still fits; 2147483648 is refused rather than wrapped to a negative number.
      if (too_big) {
        if (error) *error = "key \"" + k + "\": " + v.dump() + " does not fit a 32-bit integer";
        return false;
      }
    } else if (v.is_number_float()) {
      // The test is made on the narrowed value: 1e39 is finite as a double but not as a float. A
      // number written 2.0 comes this way too and is stored as a float, whereas 2 is an int.
      if (!std::isfinite(v.get<float>())) {
        if (error) *error = "key \"" + k + "\": " + v.dump() + " is past the range of a float";
        return false;
      }
    } else if (!v.is_string()) {
      if (error) *error = "key \"" + k + "\": only whole numbers, numbers with a fraction and strings can be stored";
      return false;
    }
  }
  // The first pass has bounded the integers, so the narrowing cast keeps their value.
  for (auto& [k, v] : values.items()) {
    if (v.is_number_integer()) store.set_int(k, static_cast<int>(v.get<long long>()));
    else if (v.is_number_float()) store.set_float(k, v.get<float>());
    else store.set_string(k, v.get<std::string>());
  }
  return true;
}

// Tries int, then float, and takes whatever is left as a string; a further type in the store's
// variant would need a branch here, or std::get throws.
Json store_as_json(const KeyValueStore& store) {
  Json out = Json::object();
  for (auto& [k, v] : store.entries()) {
    if (auto* i = std::get_if<int>(&v)) out[k] = *i;
    else if (auto* f = std::get_if<float>(&v)) {
      // JSON has no infinity or NaN (nlohmann prints null): their names, as JavaScript spells them.
      if (std::isnan(*f)) out[k] = "NaN";
      else if (std::isinf(*f)) out[k] = *f > 0 ? "Infinity" : "-Infinity";
      else out[k] = json_float(*f);
    }
    else out[k] = std::get<std::string>(v);
  }
  return out;
}

}  // namespace sky
