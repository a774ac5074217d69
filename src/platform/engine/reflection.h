#pragma once
// The one reflection table per component or record type: field names and
// how to read/write them, operations and sequences by name. It serves scene
// loading, template copies, delayed calls, messages and bindings.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"
#include "platform/engine/number_text.h"
#include "platform/engine/sequence.h"

namespace sky {

using Json = nlohmann::json;
class GameObject;
class Transform;

/// A value in a file or call that does not fit its field. Caught at the edge
/// (scene loader, script runner) and turned into one message.
struct ValueError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Resolves references and assets while values are read.
class ReadContext {
public:
  virtual ~ReadContext() = default;
  /// "#id" (an object of the file being read), "@ref:i:g" (a live handle), or
  /// an object path for runtime calls. Throws ValueError when it names nothing.
  virtual Object* resolve(std::string_view text, bool want_component, std::string_view type_name) = 0;
  /// Layer number of a layer name, or -1.
  virtual int layer_by_name(std::string_view name) const = 0;
};

/// Writes references while values are saved (for copies).
class WriteContext {
public:
  virtual ~WriteContext() = default;
  virtual Json reference(const Object* target) = 0;  ///< "#id" inside the copy, "@ref:i:g" outside
};

struct FieldInfo {
  std::string name;
  std::function<void(void* owner, const Json&, ReadContext&)> read;
  std::function<Json(const void* owner, WriteContext&)> write;
  std::string description;  ///< one line: what the field means, its unit (docs/components.md)
};

struct OpInfo {
  std::string name;
  int arity = 0;  // 0 or 1
  std::function<void(Component&, const Json* arg, ReadContext&)> call;
};

struct SequenceInfo {
  std::string name;
  int arity = 0;
  std::function<Sequence(Component&, const Json* arg, ReadContext&)> make;
};

struct TypeInfo {
  std::string name;
  std::type_index cpp_type = typeid(void);
  const TypeInfo* base = nullptr;
  bool is_record = false;
  std::function<std::unique_ptr<Component>()> create;  // empty for records and abstract bases
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::vector<SequenceInfo> sequences;

  const FieldInfo* find_field(std::string_view n) const;
  /// arity -1: any; otherwise the exact arity, falling back to any arity.
  const OpInfo* find_op(std::string_view n, int arity = -1) const;
  const SequenceInfo* find_sequence(std::string_view n) const;
  bool is_a(const TypeInfo& other) const;
  bool is_a(std::string_view type_name) const;
  /// Every field including those of the bases, base fields first.
  std::vector<const FieldInfo*> all_fields() const;
};

class TypeRegistry {
public:
  static TypeRegistry& instance();
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  template <class T> const TypeInfo* of() const { return find(std::type_index(typeid(T))); }
  TypeInfo& define(std::string name, std::type_index type);
  std::vector<const TypeInfo*> all() const;
  /// True the first time it is asked about `registrations`, false after.
  bool first_time(void (*registrations)());

private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> by_name_;
  std::map<std::type_index, TypeInfo*> by_type_;
  std::set<void (*)()> ran_;
};

/// Runs a folder's registrations the first time it is handed them and never
/// again: the app, every test fixture and a test of one folder may all ask
/// for the same folder. Each register_<folder>_types() is one call of it.
void register_once(void (*registrations)());

/// The type info of a live component (its most derived registered type).
const TypeInfo* type_of(const Component& c);

// ---------------------------------------------------------------- values

/// Names of an enumeration's values (read by name or by number).
template <class E> struct EnumTable {
  static std::vector<std::pair<std::string, E>>& entries() {
    static std::vector<std::pair<std::string, E>> e;
    return e;
  }
  /// Whether a number that names none of the values is kept as it is (for
  /// settings whose other numbers mean something, such as "no move").
  static bool& any_number() {
    static bool any = false;
    return any;
  }
};

/// A number that is none of the values is refused, unless the type's other
/// numbers have a meaning of their own (`EnumNumbers::Any`).
enum class EnumNumbers { OnlyTheValues, Any };

template <class E>
void register_enum(std::initializer_list<std::pair<const char*, E>> values, EnumNumbers numbers = EnumNumbers::OnlyTheValues) {
  auto& e = EnumTable<E>::entries();
  e.clear();
  for (auto& [n, v] : values) e.emplace_back(n, v);
  EnumTable<E>::any_number() = numbers == EnumNumbers::Any;
}

/// A 32-bit set of physics layers; in files a number or a list of layer names.
struct LayerMask {
  uint32_t value = 0;
  bool contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  bool operator==(const LayerMask&) const = default;
};

/// A button/slider/event binding: a target component's operation, with an
/// optional constant argument (without one, the event passes its own value).
struct Binding {
  Ref<Component> target;
  std::string call;
  Json arg;  // null: no constant argument
};

/// Runs the bindings of an event. `event_value` is passed to operations that
/// take one argument when the binding has no constant. Returns how many ran.
int run_bindings(const std::vector<Binding>& bindings, const Json* event_value = nullptr);

template <class T, class Enable = void> struct Codec;

std::string json_kind(const Json& j);
[[noreturn]] void value_error(const std::string& expected, const Json& got);

template <> struct Codec<bool> {
  static void read(bool& v, const Json& j, ReadContext&) {
    if (!j.is_boolean()) value_error("true or false", j);
    v = j.get<bool>();
  }
  static Json write(const bool& v, WriteContext&) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void read(T& v, const Json& j, ReadContext&) {
    if (j.is_number_integer()) {
      v = static_cast<T>(j.get<long long>());
    } else if (j.is_number_float() && j.get<double>() == static_cast<double>(static_cast<long long>(j.get<double>()))) {
      v = static_cast<T>(j.get<double>());
    } else {
      value_error("a whole number", j);
    }
  }
  static Json write(const T& v, WriteContext&) { return v; }
};

/// A float as the shortest decimal that reads back as the same float, so
/// printed values say 0.8 rather than 0.800000011920929; exact either way.
inline double json_float(float v) {
  if (!std::isfinite(v)) return v;
  const double d = std::strtod(shortest_decimal(v).c_str(), nullptr);
  return static_cast<float>(d) == v ? d : static_cast<double>(v);
}

template <class T> struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void read(T& v, const Json& j, ReadContext&) {
    if (!j.is_number()) value_error("a number", j);
    const T read = j.get<T>();
    // Past the type's range a number reads as infinity, which physics and navigation cannot take.
    if (!std::isfinite(read)) value_error("a number within range", j);
    v = read;
  }
  static Json write(const T& v, WriteContext&) {
    if constexpr (std::is_same_v<T, float>) return json_float(v);
    else return v;
  }
};

template <> struct Codec<std::string> {
  static void read(std::string& v, const Json& j, ReadContext&) {
    if (!j.is_string()) value_error("a string", j);
    v = j.get<std::string>();
  }
  static Json write(const std::string& v, WriteContext&) { return v; }
};

template <> struct Codec<Json> {
  static void read(Json& v, const Json& j, ReadContext&) { v = j; }
  static Json write(const Json& v, WriteContext&) { return v; }
};

void read_floats(float* out, int min_n, int max_n, const Json& j, float fill);

template <> struct Codec<Vec2> {
  static void read(Vec2& v, const Json& j, ReadContext&) { read_floats(&v.x, 2, 2, j, 0); }
  static Json write(const Vec2& v, WriteContext&) { return Json::array({json_float(v.x), json_float(v.y)}); }
};
template <> struct Codec<Vec3> {
  static void read(Vec3& v, const Json& j, ReadContext&) { read_floats(&v.x, 3, 3, j, 0); }
  static Json write(const Vec3& v, WriteContext&) {
    return Json::array({json_float(v.x), json_float(v.y), json_float(v.z)});
  }
};
/// Colours: [r, g, b] or [r, g, b, a], each 0..1.
template <> struct Codec<Vec4> {
  static void read(Vec4& v, const Json& j, ReadContext&) {
    v.w = 1;
    read_floats(&v.x, 3, 4, j, 1);
  }
  static Json write(const Vec4& v, WriteContext&) {
    return Json::array({json_float(v.x), json_float(v.y), json_float(v.z), json_float(v.w)});
  }
};
/// Rotations: Euler degrees [x, y, z].
template <> struct Codec<Quat> {
  static void read(Quat& q, const Json& j, ReadContext&) {
    Vec3 e;
    read_floats(&e.x, 3, 3, j, 0);
    q = quat_from_euler_degrees(e);
  }
  static Json write(const Quat& q, WriteContext&) {
    Vec3 e = euler_degrees_from_quat(q);
    return Json::array({json_float(e.x), json_float(e.y), json_float(e.z)});
  }
};

template <class E> struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void read(E& v, const Json& j, ReadContext&) {
    const auto& table = EnumTable<E>::entries();
    if (j.is_string()) {
      for (auto& [n, e] : table)
        if (n == j.get<std::string>()) {
          v = e;
          return;
        }
    } else if (j.is_number_integer()) {
      // A number must be one of the values too: 99 is no alignment, and a
      // switch over the enumeration would find none of its cases.
      const long long n = j.get<long long>();
      using Under = std::underlying_type_t<E>;
      if (EnumTable<E>::any_number() && n >= std::numeric_limits<Under>::min() && n <= std::numeric_limits<Under>::max()) {
        v = static_cast<E>(n);
        return;
      }
      for (auto& [name, e] : table)
        if (static_cast<long long>(e) == n) {
          v = e;
          return;
        }
    }
    std::string names, numbers;
    for (auto& [n, e] : table) {
      names += (names.empty() ? "" : ", ") + n;
      numbers += (numbers.empty() ? "" : ", ") + std::to_string(static_cast<long long>(e));
    }
    value_error("one of: " + names + " (or their numbers " + numbers + ")", j);
  }
  static Json write(const E& v, WriteContext&) {
    for (auto& [n, e] : EnumTable<E>::entries())
      if (e == v) return n;
    return static_cast<long long>(v);
  }
};

template <> struct Codec<LayerMask> {
  static void read(LayerMask& m, const Json& j, ReadContext& ctx);
  static Json write(const LayerMask& m, WriteContext&) { return m.value; }
};

/// Handles: "#id" for an object, "#id/Type" for a component, "#id/Transform".
template <class T> struct Codec<Ref<T>> {
  static void read(Ref<T>& r, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
      r.reset();
      return;
    }
    if (!j.is_string()) value_error("a reference like \"#id\"", j);
    constexpr bool is_component = std::is_base_of_v<Component, T>;
    const TypeInfo* want = TypeRegistry::instance().of<T>();
    Object* o = ctx.resolve(j.get<std::string>(), is_component, want ? std::string_view(want->name) : std::string_view());
    T* t = dynamic_cast<T*>(o);
    if (!t) value_error(std::string("a reference to ") + (want ? want->name : "an object of the right type"), j);
    r = Ref<T>(t);
  }
  static Json write(const Ref<T>& r, WriteContext& ctx) { return r ? ctx.reference(r.get()) : Json(nullptr); }
};

template <class A> struct Codec<A, std::enable_if_t<std::is_base_of_v<AssetRef, A>>> {
  static void read(A& a, const Json& j, ReadContext&) {
    if (j.is_null()) {
      a = A{};
      return;
    }
    if (!j.is_string()) value_error(std::string("an asset like \"") + A::kKind + ":name\"", j);
    const std::string s = j.get<std::string>();
    const std::string prefix = std::string(A::kKind) + ":";
    if (s.rfind(prefix, 0) != 0) value_error(std::string("an asset like \"") + A::kKind + ":name\"", j);
    a = A{};
    a.name = s.substr(prefix.size());
  }
  static Json write(const A& a, WriteContext&) {
    return a.name.empty() ? Json(nullptr) : Json(std::string(A::kKind) + ":" + a.name);
  }
};

template <class T> struct Codec<std::vector<T>> {
  static void read(std::vector<T>& v, const Json& j, ReadContext& ctx);
  static Json write(const std::vector<T>& v, WriteContext& ctx) {
    Json out = Json::array();
    for (const auto& e : v) out.push_back(Codec<T>::write(e, ctx));
    return out;
  }
};

/// Field-by-field read/write of a registered type (records and components).
void read_fields(const TypeInfo& type, void* owner, const Json& object, ReadContext& ctx, std::string* error_field);
Json write_fields(const TypeInfo& type, const void* owner, WriteContext& ctx);

template <class T> struct is_ref : std::false_type {};
template <class T> struct is_ref<Ref<T>> : std::true_type {};
template <class T> struct is_vector : std::false_type {};
template <class T, class A> struct is_vector<std::vector<T, A>> : std::true_type {};

template <class R>
struct Codec<R, std::enable_if_t<std::is_class_v<R> && !is_ref<R>::value && !is_vector<R>::value &&
                                 !std::is_base_of_v<AssetRef, R> && !std::is_base_of_v<Object, R>>> {
  static void read(R& r, const Json& j, ReadContext& ctx) {
    const TypeInfo* t = TypeRegistry::instance().of<R>();
    if (!t) throw ValueError("a record type that is not registered");
    if (!j.is_object()) value_error("an object with the fields of " + t->name, j);
    read_fields(*t, &r, j, ctx, nullptr);
  }
  static Json write(const R& r, WriteContext& ctx) {
    const TypeInfo* t = TypeRegistry::instance().of<R>();
    return t ? write_fields(*t, &r, ctx) : Json(nullptr);
  }
};

template <> struct Codec<Binding> {
  static void read(Binding& b, const Json& j, ReadContext& ctx);
  static Json write(const Binding& b, WriteContext& ctx);
};

template <class T> void Codec<std::vector<T>>::read(std::vector<T>& v, const Json& j, ReadContext& ctx) {
  if (!j.is_array()) value_error("an array", j);
  std::vector<T> out(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    try {
      Codec<T>::read(out[i], j[i], ctx);
    } catch (const ValueError& e) {
      throw ValueError("[" + std::to_string(i) + "]: " + e.what());
    }
  }
  v = std::move(out);
}

/// Converts a call argument (a file or script value) to the operation's parameter type.
template <class A> std::decay_t<A> arg_from_json(const Json* j, ReadContext& ctx) {
  using D = std::decay_t<A>;
  D value{};
  if (!j) throw ValueError("the operation needs an argument");
  if constexpr (std::is_pointer_v<D>) {
    using P = std::remove_pointer_t<D>;
    Ref<P> r;
    Codec<Ref<P>>::read(r, *j, ctx);
    value = r.get();
  } else {
    Codec<D>::read(value, *j, ctx);
  }
  return value;
}

// ---------------------------------------------------------- registration

/// Builds the reflection table of T. One per type, in the type's own source file:
///   register_component<GameManager>("GameManager").field("Level", &GameManager::Level).op("OnSucess", &GameManager::OnSucess);
template <class T> class TypeBuilder {
public:
  TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class B> TypeBuilder& base() {
    info_.base = TypeRegistry::instance().of<B>();
    return *this;
  }
  /// `description`: one line saying what the field means and its unit.
  template <class F> TypeBuilder& field(std::string name, F T::*member, std::string description = {}) {
    info_.fields.push_back(FieldInfo{
        std::move(name),
        [member](void* owner, const Json& j, ReadContext& ctx) { Codec<F>::read(static_cast<T*>(owner)->*member, j, ctx); },
        [member](const void* owner, WriteContext& ctx) { return Codec<F>::write(static_cast<const T*>(owner)->*member, ctx); },
        std::move(description)});
    return *this;
  }
  /// A field read and written through accessors (for values kept in range).
  template <class F, class S>
  TypeBuilder& property(std::string name, F (T::*getter)() const, void (T::*setter)(S), std::string description = {}) {
    info_.fields.push_back(FieldInfo{
        std::move(name),
        [getter, setter](void* owner, const Json& j, ReadContext& ctx) {
          std::decay_t<F> v = (static_cast<T*>(owner)->*getter)();
          Codec<std::decay_t<F>>::read(v, j, ctx);
          (static_cast<T*>(owner)->*setter)(v);
        },
        [getter](const void* owner, WriteContext& ctx) {
          return Codec<std::decay_t<F>>::write((static_cast<const T*>(owner)->*getter)(), ctx);
        },
        std::move(description)});
    return *this;
  }
  template <class R> TypeBuilder& op(std::string name, R (T::*fn)()) {
    info_.ops.push_back(OpInfo{std::move(name), 0, [fn](Component& c, const Json*, ReadContext&) {
                                 (static_cast<T&>(c).*fn)();
                               }});
    return *this;
  }
  template <class R, class A> TypeBuilder& op(std::string name, R (T::*fn)(A)) {
    info_.ops.push_back(OpInfo{std::move(name), 1, [fn](Component& c, const Json* arg, ReadContext& ctx) {
                                 auto value = arg_from_json<A>(arg, ctx);
                                 (static_cast<T&>(c).*fn)(value);
                               }});
    return *this;
  }
  TypeBuilder& sequence(std::string name, Sequence (T::*fn)()) {
    info_.sequences.push_back(SequenceInfo{std::move(name), 0, [fn](Component& c, const Json*, ReadContext&) {
                                             return (static_cast<T&>(c).*fn)();
                                           }});
    return *this;
  }
  template <class A> TypeBuilder& sequence(std::string name, Sequence (T::*fn)(A)) {
    info_.sequences.push_back(SequenceInfo{std::move(name), 1, [fn](Component& c, const Json* arg, ReadContext& ctx) {
                                             auto value = arg_from_json<A>(arg, ctx);
                                             return (static_cast<T&>(c).*fn)(value);
                                           }});
    return *this;
  }

private:
  TypeInfo& info_;
};

/// Registers (or re-registers) a component type under its game name.
template <class T> TypeBuilder<T> register_component(std::string name) {
  TypeInfo& info = TypeRegistry::instance().define(std::move(name), typeid(T));
  if constexpr (!std::is_abstract_v<T>) {
    info.create = [] { return std::unique_ptr<Component>(new T()); };
  }
  return TypeBuilder<T>(info);
}

/// Registers a plain record (Mission, Objective, ...) read field by field.
template <class T> TypeBuilder<T> register_record(std::string name) {
  TypeInfo& info = TypeRegistry::instance().define(std::move(name), typeid(T));
  info.is_record = true;
  return TypeBuilder<T>(info);
}

}  // namespace sky
