/*
 * Keeps tables that describe types at run time, found by name or by C++ type, and uses them to
 * move values between objects and JSON. Each table links to its base, and lookups walk that chain
 * from the derived type up, so the nearer entry wins. Reading an object finds the field for a key
 * and lets it read the value; faults travel to the caller as ValueError. Bindings are read into a
 * target, an operation name and an argument, and run later through the target's world.
 */
#include "platform/engine/reflection.h"

#include <cstdint>

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/base/log.h"
#include "platform/engine/world.h"

namespace sky {

// ------------------------------------------------------------ TypeInfo

const FieldInfo* TypeInfo::find_field(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

// An exact arity anywhere in the chain beats a nearer entry with another arity. Without an exact
// match the nearest entry of that name is returned, so the result may have a different arity than
// asked for. A negative arity accepts the first match.
const OpInfo* TypeInfo::find_op(std::string_view n, int arity) const {
  const OpInfo* any = nullptr;
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& o : t->ops)
      if (o.name == n) {
        if (arity < 0 || o.arity == arity) return &o;
        if (!any) any = &o;
      }
  return any;
}

const SequenceInfo* TypeInfo::find_sequence(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& s : t->sequences)
      if (s.name == n) return &s;
  return nullptr;
}

bool TypeInfo::is_a(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

bool TypeInfo::is_a(std::string_view type_name) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t->name == type_name) return true;
  return false;
}

std::vector<const FieldInfo*> TypeInfo::all_fields() const {
  std::vector<const TypeInfo*> chain;
  // Inserting at the front puts the root type first, so base fields come before derived ones. A
  // name declared in both appears twice.
  for (const TypeInfo* t = this; t; t = t->base) chain.insert(chain.begin(), t);
  std::vector<const FieldInfo*> out;
  for (const TypeInfo* t : chain)
    for (auto& f : t->fields) out.push_back(&f);
  return out;
}

TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry registry;
  return registry;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}

TypeInfo& TypeRegistry::define(std::string name, std::type_index type) {
  auto it = by_name_.find(name);
  // The table sits behind a unique_ptr, so its address stays the same while the map changes. The
  // pointers in by_type_ and in derived types' base rely on that.
  if (it == by_name_.end()) it = by_name_.emplace(name, std::make_unique<TypeInfo>()).first;
  TypeInfo& info = *it->second;
  // Re-registering replaces the table in place (components keep pointing at it).
  info.name = std::move(name);
  info.cpp_type = type;
  info.base = nullptr;
  info.is_record = false;
  info.create = nullptr;
  info.fields.clear();
  info.ops.clear();
  info.sequences.clear();
  by_type_[type] = &info;
  return info;
}

bool TypeRegistry::first_time(void (*registrations)()) { return ran_.insert(registrations).second; }

void register_once(void (*registrations)()) {
  // The function is marked as run before it is called, so a registration that leads back to itself
  // does not recurse.
  if (TypeRegistry::instance().first_time(registrations)) registrations();
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : by_name_) out.push_back(t.get());
  return out;
}

const TypeInfo* type_of(const Component& c) { return c.type_info(); }

// ------------------------------------------------------------ values

std::string json_kind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "a whole number";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "something else";
  }
}

void value_error(const std::string& expected, const Json& got) {
  std::string shown = got.dump();
  if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
  throw ValueError("expected " + expected + ", got " + json_kind(got) + " " + shown);
}

// Fills max_n floats: with 3 to 4 numbers allowed, [1, 2, 3] sets out[3] to fill. Values are
// stored as they are checked, so a fault halfway leaves the earlier ones changed.
void read_floats(float* out, int min_n, int max_n, const Json& j, float fill) {
  const std::string want = min_n == max_n ? "an array of " + std::to_string(min_n) + " numbers"
                                          : "an array of " + std::to_string(min_n) + " to " + std::to_string(max_n) + " numbers";
  if (!j.is_array() || static_cast<int>(j.size()) < min_n || static_cast<int>(j.size()) > max_n) value_error(want, j);
  for (int i = 0; i < max_n; ++i) {
    if (i < static_cast<int>(j.size())) {
      if (!j[static_cast<size_t>(i)].is_number()) value_error(want, j);
      out[i] = j[static_cast<size_t>(i)].get<float>();
      // A number that fits a double can still overflow a float, such as 1e39.
      if (!std::isfinite(out[i])) value_error(want + " within range", j);
    } else {
      out[i] = fill;
    }
  }
}

void Codec<LayerMask>::read(LayerMask& m, const Json& j, ReadContext& ctx) {
  if (j.is_number_integer()) {
    const long long n = j.get<long long>();
    if (n < 0 || n > static_cast<long long>(UINT32_MAX)) value_error("a layer mask (a number from 0 to 4294967295 or a list of layer names)", j);
    m.value = static_cast<uint32_t>(n);
    return;
  }
  if (j.is_array()) {
    // Collects one bit per name: layers 0 and 3 give 1 | 8 = 9, and an empty list gives 0. The
    // mask is assigned after the loop, so an unknown name leaves it unchanged.
    uint32_t v = 0;
    for (auto& e : j) {
      if (!e.is_string()) value_error("a layer mask (a number or a list of layer names)", j);
      const int layer = ctx.layer_by_name(e.get<std::string>());
      if (layer < 0) throw ValueError("unknown layer \"" + e.get<std::string>() + "\"");
      v |= 1u << layer;
    }
    m.value = v;
    return;
  }
  value_error("a layer mask (a number or a list of layer names)", j);
}

void Codec<Binding>::read(Binding& b, const Json& j, ReadContext& ctx) {
  if (!j.is_object() || !j.contains("target") || !j.contains("call") || !j["call"].is_string() ||
      !j["target"].is_string())
    value_error("a binding {\"target\": \"#id/Type\", \"call\": \"Operation\"}", j);
  for (auto& [k, v] : j.items())
    if (k != "target" && k != "call" && k != "arg") throw ValueError("unknown binding key \"" + k + "\"");
  Object* o = ctx.resolve(j["target"].get<std::string>(), true, "");
  auto* c = dynamic_cast<Component*>(o);
  if (!c) value_error("a component reference like \"#id/Type\"", j["target"]);
  b.target = Ref<Component>(c);
  b.call = j["call"].get<std::string>();
  const TypeInfo* t = type_of(*c);
  if (t && !t->find_op(b.call)) throw ValueError(t->name + " has no operation \"" + b.call + "\"");
  // A missing arg becomes null, which run_bindings takes to mean that the event's value is passed
  // instead.
  b.arg = j.contains("arg") ? j["arg"] : Json();
  // Object arguments are bound now, to the objects of this file.
  if (b.arg.is_string() && !b.arg.get<std::string>().empty() && b.arg.get<std::string>()[0] == '#') {
    Object* a = ctx.resolve(b.arg.get<std::string>(), false, "");
    b.arg = "@ref:" + std::to_string(a->handle_index()) + ":" + std::to_string(a->handle_generation());
  }
}

Json Codec<Binding>::write(const Binding& b, WriteContext& ctx) {
  Json j = Json::object();
  // A target that is gone is written as null. A null arg is left out below and reads back as null.
  j["target"] = b.target ? ctx.reference(b.target.get()) : Json(nullptr);
  j["call"] = b.call;
  if (!b.arg.is_null()) j["arg"] = b.arg;
  return j;
}

// Returns how many calls the world reported as done. Bindings whose target is gone, or whose type
// or operation is not found, are skipped without an error.
int run_bindings(const std::vector<Binding>& bindings, const Json* event_value) {
  int ran = 0;
  // Copy: a handler may change the list (or destroy its owner).
  const std::vector<Binding> copy = bindings;
  for (const Binding& b : copy) {
    Component* c = b.target.get();
    if (!c) continue;
    const TypeInfo* t = type_of(*c);
    // Asks for the one-argument form when there is a fixed argument or an event value. Since
    // find_op may return another arity, the argument is chosen by the arity of what it found, and
    // a fixed argument wins over the event's value.
    const OpInfo* op = t ? t->find_op(b.call, (!b.arg.is_null() || event_value) ? 1 : 0) : nullptr;
    if (!op) continue;
    const Json* arg = nullptr;
    if (op->arity == 1) arg = !b.arg.is_null() ? &b.arg : event_value;
    if (c->world().call(*c, b.call, arg)) ++ran;
  }
  return ran;
}

// Fields are read one by one straight into owner, so a throw leaves those read before it applied.
void read_fields(const TypeInfo& type, void* owner, const Json& object, ReadContext& ctx, std::string* error_field) {
  for (auto& [key, value] : object.items()) {
    if (key == "type" || key == "enabled") continue;
    const FieldInfo* f = type.find_field(key);
    if (!f) {
      if (error_field) *error_field = key;
      throw ValueError("unknown field \"" + key + "\" of " + type.name);
    }
    try {
      f->read(owner, value, ctx);
    } catch (const ValueError& e) {
      if (error_field) *error_field = key;
      // Records put their name and key before the message, so nested ones build a path such as
      // "A.b: C.d: expected ...". For other types the key is reported through error_field alone.
      throw ValueError(std::string(type.is_record ? type.name + "." + key + ": " : "") + e.what());
    }
  }
}

Json write_fields(const TypeInfo& type, const void* owner, WriteContext& ctx) {
  Json j = Json::object();
  // Base fields come first, so a derived field of the same name overwrites the base value, in line
  // with what find_field picks.
  for (const FieldInfo* f : type.all_fields()) j[f->name] = f->write(owner, ctx);
  return j;
}

}  // namespace sky
