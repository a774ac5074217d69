/*
 * Builds live objects from a JSON document and turns a live subtree back into such a document.
 * Loading runs in four phases: create objects and components, link parents, read component fields,
 * then activate. References are read only in the third phase, so a field may name an object that
 * stands later in the document. Saving writes the same layout under new ids, and its references
 * come out as text that the loading side resolves. A fault in the first three phases destroys
 * everything created so far.
 */
#include "platform/engine/scene_loader.h"

#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"

namespace sky {

namespace {

// An object key outside this set fails the load, so a misspelt key is reported instead of being
// ignored.
const std::set<std::string, std::less<>> kObjectKeys = {"id",       "name",     "tag",   "layer",     "active",
                                                       "parent",   "position", "rotation", "scale", "components"};

/// One load's fault, already worded with the file, object and field.
struct LoadFault {
  std::string message;
};

// Turns reference text into live objects for one load. It holds the world and the id map by
// reference, so it must not outlive either, and it sees ids added to the map after it was built.
class FileContext final : public ReadContext {
public:
  FileContext(World& w, const std::map<std::string, GameObject*, std::less<>>& ids) : world_(w), ids_(ids) {}

  // The result may be a component of another type than the field wants; Codec<Ref<T>>::read makes
  // the final check with its dynamic_cast.
  Object* resolve(std::string_view text, bool want_component, std::string_view type_name) override {
    std::string_view object_part = text;
    std::string_view type_part;
    Object* base = nullptr;
    if (text.rfind("@ref:", 0) == 0) {
      unsigned idx = 0, gen = 0;
      if (std::sscanf(std::string(text).c_str(), "@ref:%u:%u", &idx, &gen) != 2)
        throw ValueError("bad live reference \"" + std::string(text) + "\"");
      // The generation belongs to the lookup: in "@ref:3:7" slot 3 must still hold generation 7,
      // otherwise the text names an object that is gone.
      base = HandleTable::lookup(idx, gen);
      if (!base) throw ValueError("the referenced object no longer exists");
      if (auto* c = dynamic_cast<Component*>(base)) return c;  // saved component handles name the component itself
    } else {
      if (text.empty() || text[0] != '#') throw ValueError("expected a reference like \"#id\", got \"" + std::string(text) + "\"");
      const auto slash = text.find('/');
      // For "#door/Hinge" the slash is at 5, so four characters from 1 give "door" and the rest
      // gives "Hinge". Without a slash everything after "#" is the id.
      object_part = text.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1);
      if (slash != std::string_view::npos) type_part = text.substr(slash + 1);
      auto it = ids_.find(object_part);
      if (it == ids_.end()) throw ValueError("no object with id \"" + std::string(object_part) + "\" in this file");
      base = it->second;
    }
    auto* object = dynamic_cast<GameObject*>(base);
    if (!object) throw ValueError("not an object reference");
    // A bare "#id" in a component field means the component of the field's own type on that
    // object. If that type is not registered its name is empty, and the next check asks for the
    // long form.
    if (type_part.empty() && want_component && !type_name.empty()) type_part = type_name;
    if (type_part.empty()) {
      if (want_component) throw ValueError("expected a component reference like \"#id/Type\", got \"" + std::string(text) + "\"");
      return object;
    }
    if (type_part == "Transform") return &object->transform();
    Component* c = object->get_component(type_part);
    if (!c) throw ValueError("object \"" + std::string(object_part) + "\" has no " + std::string(type_part) + " component");
    return c;
  }
  int layer_by_name(std::string_view name) const override { return world_.scenes().layer_by_name(name); }

private:
  World& world_;
  const std::map<std::string, GameObject*, std::less<>>& ids_;
};

class CopyContext final : public WriteContext {
public:
  std::map<const Object*, std::string> names;  // objects, transforms and components inside the copy
  // Targets inside the copy get their new "#id" text, so the copy points at its own parts; others
  // keep a handle to the live original. The target must not be null: Codec<Ref<T>>::write handles
  // empty references itself.
  Json reference(const Object* target) override {
    auto it = names.find(target);
    if (it != names.end()) return it->second;
    return "@ref:" + std::to_string(target->handle_index()) + ":" + std::to_string(target->handle_generation());
  }
};

std::string where(const std::string& file, const std::string& id) { return file + ": object \"" + id + "\""; }

// Finds parent cycles and hierarchies deeper than kMaxHierarchyDepth in one
// linear pass: each object's depth is worked out once, walking up only to
// the first object whose depth is known.
bool check_depths(const std::vector<GameObject*>& created, const Transform* parent, const std::string& file,
                  const std::vector<std::string>& id_of, std::string& why) {
  int base = 0;  // the depth of the object a template is copied under
  for (const Transform* t = parent; t; t = t->parent()) ++base;
  // Only objects of this load are indexed, so a walk upwards ends at a root of the file even when
  // that root hangs under the outside parent, whose levels are already in base.
  std::unordered_map<const Transform*, size_t> index;
  for (size_t i = 0; i < created.size(); ++i) index[&created[i]->transform()] = i;
  // kWalking marks objects on the current path. Meeting one again means the walk has come back to
  // itself: with A under B and B under A, the walk from A marks A, then B, and finds A marked.
  constexpr int kUnknown = -1, kWalking = -2;
  std::vector<int> depth(created.size(), kUnknown);
  std::vector<size_t> path;
  for (size_t i = 0; i < created.size(); ++i) {
    path.clear();
    size_t at = i;
    int above = base;
    while (depth[at] == kUnknown) {
      depth[at] = kWalking;
      path.push_back(at);
      const Transform* up = created[at]->transform().parent();
      auto it = up ? index.find(up) : index.end();
      if (it == index.end()) break;  // a root of the file
      at = it->second;
      if (depth[at] == kWalking) {
        why = where(file, id_of[at]) + ": \"parent\" makes a cycle";
        return false;
      }
    }
    // The walk stopped at an object of known depth, so the path continues one level below it.
    // After a root the count starts at base.
    if (depth[at] >= 0 && depth[at] != kWalking) above = depth[at] + 1;
    // The path was collected from the bottom up, so going backwards numbers the topmost object
    // first. With base 2 and a child below a root, the root gets 2 and the child 3.
    for (auto p = path.rbegin(); p != path.rend(); ++p) {
      depth[*p] = above++;
      if (depth[*p] >= kMaxHierarchyDepth) {
        why = where(file, id_of[*p]) + ": nested deeper than " + std::to_string(kMaxHierarchyDepth) +
              " levels of parents";
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// Each failure return comes before before_activation and before roots_out is written, so a caller
// that gets false finds roots_out unchanged and the reason in error.
bool SceneLoader::load(World& world, const Json& doc, const std::string& file, int scene_handle, Transform* parent,
                       std::vector<GameObject*>* roots_out, std::string* error,
                       const std::function<void(GameObject*)>& before_activation) {
  // Holds one entry per element of the "objects" array, in the same order; later phases use one
  // index for created, parents, id_of and the JSON. The world owns the objects, these are plain
  // pointers.
  std::vector<GameObject*> created;
  std::map<std::string, GameObject*, std::less<>> ids;
  auto fail = [&](const std::string& message) {
    // All parent links are undone before anything is destroyed, because the load may have failed
    // on a cycle, and so that each object is destroyed on its own.
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
      (*it)->transform().detach_from_parent();
    }
    for (GameObject* g : created) world.destroy_now(*g);
    world.purge_dead();
    if (error) *error = message;
    return false;
  };

  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
    return fail(file + ": expected a JSON object with an \"objects\" array");
  const Json& objects = doc["objects"];

  // Phase 1: create every object and its components with default values.
  std::vector<std::string> parents(objects.size());
  std::vector<std::string> id_of(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    const Json& o = objects[i];
    // An object without an id gets "#" and its index, so the third one is "#2" in messages and, if
    // it has no name either, as its name.
    std::string id = "#" + std::to_string(i);
    if (!o.is_object()) return fail(file + ": objects[" + std::to_string(i) + "] is not a JSON object");
    if (o.contains("id")) {
      if (!o["id"].is_string() || o["id"].get<std::string>().empty())
        return fail(file + ": objects[" + std::to_string(i) + "]: \"id\" must be a non-empty string");
      id = o["id"].get<std::string>();
      if (ids.count(id)) return fail(where(file, id) + ": duplicate id");
      // "#root" as a parent means "no parent", so an object with this id could never have children.
      if (id == "root") return fail(where(file, id) + ": the id \"root\" is reserved (\"parent\": \"#root\" means no parent)");
    }
    id_of[i] = id;
    for (auto& [k, v] : o.items())
      if (!kObjectKeys.count(k)) return fail(where(file, id) + ": unknown key \"" + k + "\"");

    auto owned = std::unique_ptr<GameObject>(new GameObject());
    GameObject& g = *owned;
    g.world_ = &world;
    // Stays set until phase 4, when all objects have their parents and field values.
    g.being_loaded_ = true;
    g.scene_ = scene_handle;
    world.adopt(std::move(owned));
    created.push_back(&g);
    ids[id] = &g;
    // The transform must be attached first: phase 3 takes slot 0 of components_ for it and matches
    // the file's components from slot 1.
    g.attach(std::make_unique<Transform>(), nullptr);

    try {
      // The id map is still incomplete here. That does no harm, since the string, bool, Vec3 and
      // Quat codecs used below do not resolve references.
      FileContext none(world, ids);
      if (o.contains("name")) Codec<std::string>::read(g.name_, o["name"], none);
      else g.name_ = id;
      if (o.contains("tag")) {
        std::string tag;
        Codec<std::string>::read(tag, o["tag"], none);
        g.set_tag(std::move(tag));
      }
      if (o.contains("active")) Codec<bool>::read(g.active_self_, o["active"], none);
      if (o.contains("layer")) {
        const Json& l = o["layer"];
        // An unknown layer name and a value of the wrong JSON kind both leave -1, so the single
        // range check below refuses them too.
        int layer = -1;
        if (l.is_string()) layer = world.scenes().layer_by_name(l.get<std::string>());
        else if (l.is_number_integer()) layer = l.get<int>();
        if (layer < 0 || layer > 31) throw ValueError("\"layer\" must be 0..31 or a layer name, got " + l.dump());
        g.layer_ = layer;
      }
      Vec3 v{0, 0, 0};
      if (o.contains("position")) {
        Codec<Vec3>::read(v, o["position"], none);
        g.transform_->local_position_ = v;
      }
      if (o.contains("rotation")) {
        Quat q;
        Codec<Quat>::read(q, o["rotation"], none);
        g.transform_->local_rotation_ = q;
      }
      if (o.contains("scale")) {
        Codec<Vec3>::read(v, o["scale"], none);
        g.transform_->local_scale_ = v;
      }
      if (o.contains("parent")) {
        if (!o["parent"].is_string()) throw ValueError("\"parent\" must be \"#root\" or \"#id\"");
        // Kept as text until phase 2, because the parent may come later in the array.
        parents[i] = o["parent"].get<std::string>();
      }
    } catch (const ValueError& e) {
      return fail(where(file, id) + ": " + e.what());
    }

    if (o.contains("components")) {
      if (!o["components"].is_array()) return fail(where(file, id) + ": \"components\" must be an array");
      for (const Json& c : o["components"]) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
          return fail(where(file, id) + ": every component needs a \"type\"");
        const std::string type = c["type"].get<std::string>();
        if (type == "Transform") return fail(where(file, id) + ": Transform is not a component to add");
        const TypeInfo* t = TypeRegistry::instance().find(type);
        // Records and abstract bases are registered but cannot be created as components, so they
        // are refused like names nobody registered.
        if (!t || !t->create || t->is_record) return fail(where(file, id) + ": unknown component type \"" + type + "\"");
        auto comp = t->create();
        Component* raw = comp.get();
        // Attached in file order, and every entry is either attached or ends the load; phase 3
        // relies on this to pair JSON entries with components.
        g.attach(std::move(comp), t);
        if (c.contains("enabled")) {
          if (!c["enabled"].is_boolean()) return fail(where(file, id) + ", field \"" + type + ".enabled\": expected true or false");
          // "enabled" must be a boolean on any component, but it takes effect only on a Behaviour.
          if (auto* b = dynamic_cast<Behaviour*>(raw)) b->enabled_ = c["enabled"].get<bool>();
        }
      }
    }
  }

  // Phase 2: the hierarchy.
  std::vector<GameObject*> roots;
  for (size_t i = 0; i < created.size(); ++i) {
    GameObject* g = created[i];
    const std::string& p = parents[i];
    // A missing parent, an empty one and "#root" all mean a root of the file, which goes under the
    // caller's parent if there is one.
    if (p.empty() || p == "#root") {
      if (parent) {
        parent->add_child(g->transform_);
      }
      roots.push_back(g);
      continue;
    }
    if (p[0] != '#') return fail(where(file, id_of[i]) + ": \"parent\" must be \"#root\" or \"#id\"");
    auto it = ids.find(std::string_view(p).substr(1));
    if (it == ids.end()) return fail(where(file, id_of[i]) + ", field \"parent\": no object with id \"" + p.substr(1) + "\" in this file");
    Transform* pt = &it->second->transform();
    // An object naming itself is refused before linking; longer cycles show only once all links
    // exist, and check_depths finds those.
    if (pt == g->transform_) return fail(where(file, id_of[i]) + ": \"parent\" makes a cycle");
    pt->add_child(g->transform_);
  }
  if (std::string why; !check_depths(created, parent, file, id_of, why)) return fail(why);

  // Phase 3: field values, now that every reference can be resolved.
  FileContext ctx(world, ids);
  for (size_t i = 0; i < created.size(); ++i) {
    const Json& o = objects[i];
    if (!o.contains("components")) continue;
    size_t ci = 1;  // 0 is the transform
    for (const Json& c : o["components"]) {
      // Advances in step with the JSON entries, so c is the entry this component was created from.
      Component* comp = created[i]->components_[ci++].get();
      const TypeInfo* t = comp->type_info();
      std::string field;
      try {
        // The name left in field goes into the message below, so the fault is reported with file,
        // object, component type and field.
        read_fields(*t, comp, c, ctx, &field);
      } catch (const ValueError& e) {
        return fail(where(file, id_of[i]) + ", field \"" + t->name + "." + field + "\": " + e.what());
      }
    }
  }

  // The caller's last chance to change the objects with their fields set but nothing activated
  // yet. It gets the first root, or null when the array was empty.
  if (before_activation) before_activation(roots.empty() ? nullptr : roots.front());
  if (roots_out) *roots_out = roots;
  // Phase 4: bring them to life (Awake, OnEnable) in hierarchy order.
  for (GameObject* g : created) {
    // Cleared on all objects before the first root is activated, so code run by one root does not
    // meet others still marked as loading.
    g->being_loaded_ = false;
    g->active_in_hierarchy_ = false;
  }
  for (GameObject* r : roots) {
    Ref<GameObject> alive(r);
    if (alive) r->refresh_activity();
  }
  return true;
}

// Returns a document that load accepts. The subtree's root becomes a root of the document whatever
// its parent in the world, so the copy can be placed anywhere.
Json SceneLoader::save_subtree(GameObject& root) {
  CopyContext ctx;
  std::vector<GameObject*> order;
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    order.push_back(g);
    const auto& kids = g->transform().children();
    // Children are pushed last to first so that the first is popped first. With children A and B
    // the order is root, A, A's descendants, B: parents come before children and siblings keep
    // their order.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->game_object());
  }
  // Every name must exist before the first field is written, because a component may refer to an
  // object later in the order; it would otherwise be written as a handle to the original.
  for (size_t i = 0; i < order.size(); ++i) {
    const std::string id = "o" + std::to_string(i);
    ctx.names[order[i]] = "#" + id;
    ctx.names[&order[i]->transform()] = "#" + id + "/Transform";
    for (auto& c : order[i]->components())
      if (c->type_info() && !dynamic_cast<Transform*>(c.get())) ctx.names[c.get()] = "#" + id + "/" + c->type_info()->name;
  }
  Json objects = Json::array();
  for (size_t i = 0; i < order.size(); ++i) {
    GameObject* g = order[i];
    const Transform& t = g->transform();
    Json o = Json::object();
    o["id"] = "o" + std::to_string(i);
    o["name"] = g->name();
    o["tag"] = g->tag();
    o["layer"] = g->layer();
    o["active"] = g->active_self();
    // Only the first object can have a parent outside the copy; the parent of each later one was
    // named above, so this gives "#o" and its number.
    o["parent"] = i == 0 ? Json("#root") : ctx.reference(&t.parent()->game_object());
    o["position"] = Codec<Vec3>::write(t.local_position(), ctx);
    // Goes through the codec because load expects Euler degrees, not the quaternion's four
    // numbers.
    o["rotation"] = Codec<Quat>::write(t.local_rotation(), ctx);
    o["scale"] = Codec<Vec3>::write(t.local_scale(), ctx);
    Json comps = Json::array();
    for (auto& c : g->components()) {
      const TypeInfo* type = c->type_info();
      // Transforms are already saved as position, rotation and scale, and load refuses them as
      // components. Types without create are left out because load could not make them.
      if (!type || dynamic_cast<Transform*>(c.get()) || !type->create) continue;
      Json cj = write_fields(*type, c.get(), ctx);
      // Added after the fields, since load needs "type" to pick the component and write_fields is
      // given only the type's registered fields.
      cj["type"] = type->name;
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) cj["enabled"] = b->enabled();
      comps.push_back(std::move(cj));
    }
    o["components"] = std::move(comps);
    objects.push_back(std::move(o));
  }
  return Json{{"objects", objects}};
}

}  // namespace sky
