/*
 * Keeps the game's objects and drives them through a frame, from clock and input through physics
 * steps, Start, Update, delayed work, sequences, animation, LateUpdate and rendering to
 * finish_frame. Destruction has two stages: the destroy calls queue handles, and finish_frame
 * tears the targets down, leaving empty slots that purge_dead later closes up. Slot numbers tie
 * the lists together: pass_slots_ indexes behaviours_, and the tag lists are sorted by an object's
 * slot in objects_, so both lists must keep creation order. Callbacks may create or destroy things
 * while a list is being walked, hence the loops by index, the handle snapshots and the swapped-out
 * queues. Copies of templates and of live objects take the same path, as JSON documents given to
 * SceneLoader.
 */
#include "platform/engine/world.h"

#include <algorithm>
#include <atomic>

#include "platform/base/log.h"
#include "platform/engine/content_path.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/json_file.h"
#include "platform/engine/scene_loader.h"
#include "platform/store/kv_store.h"

namespace sky {

namespace detail {
// Stamps a wait with the clock as it stands when the wait begins. A promise that has no world gets
// just the kind and a zero deadline; its frame number is left as it was.
void begin_wait(Sequence::promise_type& p, WaitKind kind, double amount) {
  p.wait = kind;
  p.until = 0;
  if (p.world) {
    const Clock& c = p.world->clock();
    // A physics-step wait counts steps: one begun inside a step waits for the next.
    p.frame = kind == WaitKind::FixedStep ? c.fixed_step_count() : c.frame_count();
    // The deadline is absolute, so later checks need no start time: a wait of 2 game seconds begun
    // at time 12.5 ends at 14.5. Game and real waits use different clocks and must be compared
    // with the one they were made from.
    if (kind == WaitKind::GameSeconds) p.until = c.time() + amount;
    if (kind == WaitKind::RealSeconds) p.until = c.real_time() + amount;
  }
}
}  // namespace detail

// The counter is shared by the whole process, while system_slot keeps one number per system type.
// A type therefore has the same slot in every World, and a world that has not created that system
// finds null there or a table too short to hold it.
size_t World::next_system_slot() {
  static std::atomic<size_t> next{0};
  return next++;
}

// The seed is read from options_, since the parameter has already been moved from; this relies on
// options_ being declared before random_. The scene manager is made last because it receives this
// world, which by then has its store.
World::World(WorldOptions options) : options_(std::move(options)), random_(options_.seed) {
  register_engine_types();
  if (options_.store) {
    // A store passed in is borrowed and must outlive the world. Otherwise own_store_ owns one, and
    // store_ points at whichever is in use.
    store_ = options_.store;
  } else {
    own_store_ = std::make_unique<KeyValueStore>();
    store_ = own_store_.get();
  }
  scenes_ = std::make_unique<SceneManager>(*this);
}

World::~World() {
  // Objects first (their OnDestroy may still reach systems), then systems.
  for (auto& s : sequences_)
    if (s.handle) s.handle.destroy();
  // Coroutine frames are destroyed above, before the objects, so locals in a suspended sequence
  // are destructed while the objects they may refer to still exist.
  sequences_.clear();
  // OnDestroy handlers may create objects: walk a list taken beforehand.
  std::vector<Ref<GameObject>> roots;
  // Roots are enough, because destroy_now takes the whole subtree. Handles are kept instead of
  // pointers, as tearing down one root may also remove another.
  for (auto& o : objects_)
    if (o && !o->transform().parent()) roots.emplace_back(o.get());
  for (auto& r : roots)
    if (GameObject* g = r.get()) destroy_now(*g);
  objects_.clear();
  tagged_.clear();
  systems_.clear();
}

// ------------------------------------------------------------ objects

GameObject& World::adopt(std::unique_ptr<GameObject> object) {
  // Sets the invariant objects_[slot_] == object. destroy_one uses it to find the entry without a
  // search, and the tag lists use it as creation order.
  object->slot_ = objects_.size();
  objects_.push_back(std::move(object));
  return *objects_.back();
}

// The order matters: the world and scene are set before anything is attached, and the parent is
// linked before refresh_activity, so that the activity is worked out with the object already in
// its place in the hierarchy.
GameObject& World::create_object(std::string name, Transform* parent) {
  auto owned = std::unique_ptr<GameObject>(new GameObject());
  GameObject& o = *owned;
  o.world_ = this;
  o.name_ = std::move(name);
  o.scene_ = scenes_->active_scene_handle();
  adopt(std::move(owned));
  o.attach(std::make_unique<Transform>(), nullptr);
  if (parent) parent->add_child(o.transform_);
  o.refresh_activity();
  return o;
}

void World::destroy(GameObject& object, float delay) {
  if (delay > 0) {
    // A delayed destroy does not set destroy_pending_, so the object stays findable until it is
    // due. With a delay of 0.5 at game time 10, it is queued in the first frame whose time reaches
    // 10.5 and torn down at the end of that frame.
    delayed_destroys_.push_back({Ref<GameObject>(&object), clock_.time() + delay});
    return;
  }
  // The flag makes repeated calls harmless, as the object is queued once. It also hides the object
  // from the find functions at once, although it exists until the end of the frame.
  if (object.destroy_pending_) return;
  object.destroy_pending_ = true;
  pending_destroy_.push_back(Ref<GameObject>(&object));
}

void World::destroy(Component& component) {
  // An object cannot exist without its transform: the hierarchy walks here dereference it
  // unchecked. Removing the transform therefore destroys the whole object.
  if (dynamic_cast<Transform*>(&component)) {
    destroy(component.game_object());
    return;
  }
  pending_remove_.push_back(Ref<Component>(&component));
}

// Marks the whole tree from the root down, whichever object in it was passed. Scene -1 is the
// value unload_scene_objects skips; it tests roots, and their descendants stay with them.
void World::dont_destroy_on_load(GameObject& object) {
  GameObject& root = object.transform().root()->game_object();
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->scene_ = -1;
    for (Transform* c : g->transform().children()) stack.push_back(&c->game_object());
  }
}

void World::on_component_attached(Component& c) {
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    b->update_slot_ = behaviours_.size();
    // The new index is larger than those already listed, so appending keeps the pass lists in
    // ascending order, which is creation order, without a rebuild.
    for (int k = 0; k < 3; ++k)
      if (!(b->empty_hooks_ & kPassHooks[k])) pass_slots_[k].push_back(static_cast<uint32_t>(behaviours_.size()));
    behaviours_.push_back({b, b->empty_hooks_});
    b->in_update_list_ = true;
    pending_start_.push_back(Ref<Behaviour>(b));
  }
  GameObject& o = c.game_object();
  // On an object that is inactive, still loading or not yet awakened, nothing is called here;
  // on_object_activation_changed delivers the awake and enable calls when the object goes active.
  if (o.awakened_ && o.active_in_hierarchy_ && !o.being_loaded_) {
    c.awoken_ = true;
    c.on_awake();
    // Everything is checked again because on_awake may have disabled the component, switched the
    // object off or already caused on_enable to be sent.
    if (c.is_enabled() && o.active_in_hierarchy_ && !c.enable_sent_) {
      c.enable_sent_ = true;
      c.on_enable();
    }
  }
}

void World::on_object_activation_changed(GameObject& o, bool now_active) {
  if (o.being_loaded_) return;
  // By index: callbacks may add components (those run their own lifecycle on attach).
  if (now_active) {
    o.awakened_ = true;
    for (size_t i = 0; i < o.components_.size(); ++i) {
      if (!o.active_in_hierarchy_) return;  // a callback switched it off again
      Component* c = o.components_[i].get();
      // awoken_ stays set for the component's life, so switching an object off and on repeats
      // on_enable but not on_awake. It is set before the call so that a nested activation does not
      // wake the component twice.
      if (!c->awoken_) {
        c->awoken_ = true;
        c->on_awake();
        // If on_awake switched the object off, going on would send on_enable to a component of an
        // inactive object.
        if (!o.active_in_hierarchy_) return;
      }
      if (c->is_enabled() && !c->enable_sent_) {
        c->enable_sent_ = true;
        c->on_enable();
      }
    }
  } else {
    // The count lets a sequence notice a deactivation even when the object is active again by the
    // time of the check: one that started at count 3 and now sees 4 was interrupted.
    ++o.deactivations_;
    sequences_sweep_ = true;
    for (size_t i = 0; i < o.components_.size(); ++i) {
      if (o.active_in_hierarchy_) return;  // a callback switched it on again
      Component* c = o.components_[i].get();
      if (c->enable_sent_) {
        c->enable_sent_ = false;
        c->on_disable();
      }
    }
  }
}

void World::destroy_now(GameObject& object) {
  // Children first (in order), then the object: a post-order walk without
  // recursion, so a chain of any depth is taken down. Pre-order with the
  // children pushed first-to-last visits them last-to-first; reversed, that
  // is the post-order.
  std::vector<Ref<GameObject>> order;
  // For A with children B and C, and D under B, the visit order is A, C, B, D; reversed it is D,
  // B, C, A, so children go before their parent.
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    order.emplace_back(g);
    for (Transform* k : g->transform().children()) stack.push_back(&k->game_object());
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (GameObject* g = it->get()) destroy_one(*g);
}

void World::destroy_one(GameObject& object) {
  // Children made by the callbacks of the subtree's own teardown go too.
  while (!object.transform().children().empty()) destroy_now(object.transform().children().back()->game_object());
  // By index: OnDisable/OnDestroy handlers may add components.
  for (size_t i = 0; i < object.components_.size(); ++i)
    if (Component* c = object.components_[i].get(); c->enable_sent_) {
      // enable_sent_ is cleared before the callback, so on_disable is sent once for each on_enable
      // even if the handler switches things itself.
      c->enable_sent_ = false;
      c->on_disable();
    }
  // Activity goes off between the two rounds of callbacks. A component added by on_disable can
  // still wake and is reached by the loop above, whereas one added by on_destroy finds the object
  // inactive and is not woken.
  object.active_in_hierarchy_ = false;
  ++object.deactivations_;
  sequences_sweep_ = true;
  for (size_t i = 0; i < object.components_.size(); ++i)
    if (Component* c = object.components_[i].get(); c->awoken_) c->on_destroy();
  object.transform().detach_from_parent();
  for (auto& c : object.components_)
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->in_update_list_) {
      // The entry is emptied, not erased: erasing would shift the later indices, on which
      // pass_slots_ and the other behaviours' update_slot_ depend. purge_dead closes the gap.
      if (b->update_slot_ < behaviours_.size() && behaviours_[b->update_slot_].behaviour == b)
        behaviours_[b->update_slot_].behaviour = nullptr;
      b->in_update_list_ = false;
      behaviours_dirty_ = true;
    }
  object.components_.clear();  // handles to them read empty from here on
  ++object.component_changes_;
  // Must come before the slot is reset, since the search uses the object's tag and slot. The reset
  // on the next line frees the object, so nothing may touch it after that.
  unindex_tag(object);
  if (object.slot_ < objects_.size() && objects_[object.slot_].get() == &object) objects_[object.slot_].reset();
  // Set even when the object had no behaviours, because this one flag makes purge_dead compact
  // objects_ as well.
  behaviours_dirty_ = true;
}

void World::unload_scene_objects(int keep_scene) {
  // The roots to go are collected first, as teardown handlers may add to objects_. Objects still
  // being loaded, kept objects and those of keep_scene are left out.
  std::vector<Ref<GameObject>> old;
  for (auto& o : objects_)
    if (o && !o->being_loaded_ && o->scene_ != -1 && o->scene_ != keep_scene && !o->transform().parent())
      old.emplace_back(o.get());
  for (auto& r : old)
    if (GameObject* g = r.get()) destroy_now(*g);
  // Their delayed calls, sequences and delayed destroys go with them.
  for (auto* q : {&game_invokes_, &real_invokes_})
    std::erase_if(*q, [](auto& e) { return !e.second.target; });
  for (auto& s : sequences_)
    if (!s.owner) release(s);
  std::erase_if(delayed_destroys_, [](auto& d) { return !d.object; });
  std::erase_if(pending_start_, [](auto& r) { return !r; });
  purge_dead();
}

void World::remove_component_now(Component& c) {
  GameObject& o = c.game_object();
  sequences_sweep_ = true;
  if (c.enable_sent_) {
    c.enable_sent_ = false;
    c.on_disable();
  }
  if (c.awoken_) c.on_destroy();
  if (auto* b = dynamic_cast<Behaviour*>(&c); b && b->in_update_list_) {
    if (b->update_slot_ < behaviours_.size() && behaviours_[b->update_slot_].behaviour == b)
      behaviours_[b->update_slot_].behaviour = nullptr;
    b->in_update_list_ = false;
    behaviours_dirty_ = true;
  }
  auto& list = o.components_;
  // The component is searched for by address after its callbacks, since they may have changed the
  // list. Erasing it destroys it, so c must not be used below this line.
  list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; }), list.end());
  ++o.component_changes_;
}

// ------------------------------------------------------------ copies

const Json* World::template_document(const TemplateRef& tmpl) {
  // Only good documents are cached. A missing or malformed template is read and logged again at
  // each request, so a corrected file is picked up without a restart.
  auto it = template_cache_.find(tmpl.name);
  if (it != template_cache_.end()) return it->second.get();
  const std::string label = "templates/" + tmpl.name + ".json";
  std::filesystem::path path;
  std::string error;
  if (!resolve_inside(options_.content_dir / "templates", tmpl.name + ".json", path, &error)) {
    debug_log("template:" + tmpl.name + ": " + error);
    return nullptr;
  }
  auto doc = std::make_unique<Json>();
  if (!read_json_file(path, label, *doc, &error)) {
    debug_log(error);
    return nullptr;
  }
  if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array() || (*doc)["objects"].empty()) {
    debug_log(label + ": not a template (a JSON object with a non-empty \"objects\" array)");
    return nullptr;
  }
  // The pointer is taken before the move and stays valid as the cache grows, because the map holds
  // the document through a unique_ptr.
  const Json* raw = doc.get();
  template_cache_[tmpl.name] = std::move(doc);
  return raw;
}

// Position and rotation are optional pointers: null leaves a root where the document puts it. When
// given, they are set through the transform's set_position and set_rotation on each root the
// loader reports.
GameObject* World::instantiate_document(const Json& doc, const std::string& label, Transform* parent,
                                        const Vec3* position, const Quat* rotation) {
  std::vector<GameObject*> roots;
  std::string error;
  const bool ok = SceneLoader::load(*this, doc, label, scenes_->active_scene_handle(), parent, &roots, &error,
                                    [&](GameObject* root) {
                                      if (!root) return;
                                      if (position) root->transform().set_position(*position);
                                      if (rotation) root->transform().set_rotation(*rotation);
                                    });
  if (!ok) {
    debug_log(error);
    return nullptr;
  }
  // A document may hold several roots; the caller gets the first one, or null when there is none.
  return roots.empty() ? nullptr : roots.front();
}

GameObject* World::instantiate(const TemplateRef& tmpl, const Vec3& position, const Quat& rotation, Transform* parent) {
  const Json* doc = template_document(tmpl);
  if (!doc) return nullptr;
  return instantiate_document(*doc, "templates/" + tmpl.name + ".json", parent, &position, &rotation);
}

GameObject* World::instantiate(const TemplateRef& tmpl, Transform* parent) {
  const Json* doc = template_document(tmpl);
  if (!doc) return nullptr;
  return instantiate_document(*doc, "templates/" + tmpl.name + ".json", parent, nullptr, nullptr);
}

GameObject* World::instantiate(GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
  // A live object is copied by saving its subtree and loading the result, so a copy carries what
  // save_subtree writes. The document is a local and is needed only during the call.
  const Json doc = SceneLoader::save_subtree(original);
  return instantiate_document(doc, "copy of " + original.name(), parent, &position, &rotation);
}

// ------------------------------------------------------------ finding

std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o && !o->being_loaded_ && !o->transform().parent()) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> World::all_objects() const {
  std::vector<GameObject*> out;
  std::vector<GameObject*> stack;
  for (GameObject* r : roots()) {
    stack.push_back(r);
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      out.push_back(g);
      const auto& kids = g->transform().children();
      // Children are pushed last to first so that the first is popped next: for children B and C,
      // B and its whole subtree come out before C.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->game_object());
    }
  }
  return out;
}

static GameObject* find_by_path_from(const std::vector<GameObject*>& roots, std::string_view path, bool active_only) {
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (GameObject* r : roots) {
    if (r->name() != first || r->is_destroy_pending()) continue;
    if (active_only && !r->active_in_hierarchy()) continue;
    if (slash == std::string_view::npos) return r;
    std::vector<GameObject*> kids;
    for (Transform* c : r->transform().children()) kids.push_back(&c->game_object());
    // A match on the first name is not final. If one \"Canvas\" has no \"Panel\" below it, the
    // loop goes on to the next object named \"Canvas\" at the same level.
    if (GameObject* g = find_by_path_from(kids, path.substr(slash + 1), active_only)) return g;
  }
  return nullptr;
}

GameObject* World::find_path(std::string_view path) const { return find_by_path_from(roots(), path, false); }

GameObject* World::find(std::string_view name_or_path) const {
  if (name_or_path.find('/') != std::string_view::npos) return find_by_path_from(roots(), name_or_path, true);
  for (GameObject* g : all_objects())
    if (g->name() == name_or_path && g->active_in_hierarchy() && !g->is_destroy_pending()) return g;
  return nullptr;
}

namespace {
constexpr std::string_view kDefaultTag = "Untagged";
}  // namespace

// The two kinds of empty answer differ: null means the tag is not indexed and the caller must scan
// objects_, while an empty list means that no object carries the tag.
const std::vector<GameObject*>* World::tagged(std::string_view tag) const {
  if (tag == kDefaultTag) return nullptr;
  static const std::vector<GameObject*> none;
  auto it = tagged_.find(tag);
  return it == tagged_.end() ? &none : &it->second;
}

void World::index_tag(GameObject& o) {
  if (o.tag_ == kDefaultTag) return;
  auto& list = tagged_[o.tag_];
  // New objects come last; a re-tagged old one goes back to its place in creation order.
  auto at = std::lower_bound(list.begin(), list.end(), o.slot_,
                             [](const GameObject* g, size_t slot) { return g->slot_ < slot; });
  list.insert(at, &o);
}

// Call this while the object still has the tag and slot it was indexed with, since both are used
// to find it. The pointer is compared before erasing, so an object that is not listed changes
// nothing.
void World::unindex_tag(GameObject& o) {
  if (o.tag_ == kDefaultTag) return;
  auto it = tagged_.find(o.tag_);
  if (it == tagged_.end()) return;
  auto& list = it->second;
  auto at = std::lower_bound(list.begin(), list.end(), o.slot_,
                             [](const GameObject* g, size_t slot) { return g->slot_ < slot; });
  if (at != list.end() && *at == &o) list.erase(at);
  if (list.empty()) tagged_.erase(it);
}

GameObject* World::find_with_tag(std::string_view tag) const {
  if (const std::vector<GameObject*>* list = tagged(tag)) {
    for (GameObject* o : *list)
      if (findable(*o)) return o;
    return nullptr;
  }
  for (auto& o : objects_)
    if (o && findable(*o) && o->tag() == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::find_objects_with_tag(std::string_view tag) const {
  std::vector<GameObject*> out;
  each_object_with_tag(tag, [&](GameObject& g) { out.push_back(&g); });
  return out;
}

// ------------------------------------------------------------ calls by name

Object* PathContext::resolve(std::string_view text, bool want_component, std::string_view type_name) {
  Object* o = nullptr;
  if (text.rfind("@ref:", 0) == 0) {
    unsigned idx = 0, gen = 0;
    // \"@ref:12:3\" reads as index 12, generation 3. If either number is missing, o stays null and
    // the error below is thrown.
    if (std::sscanf(std::string(text).c_str(), "@ref:%u:%u", &idx, &gen) == 2) o = HandleTable::lookup(idx, gen);
  } else {
    o = world_.find_path(text);
  }
  if (!o) throw ValueError("nothing named \"" + std::string(text) + "\"");
  if (want_component) {
    if (auto* g = dynamic_cast<GameObject*>(o)) {
      Component* c = type_name.empty() ? nullptr : g->get_component(type_name);
      // The transform is fetched directly by name; other types go through get_component. An empty
      // type name leaves c null and so ends in the error.
      if (type_name == "Transform") c = &g->transform();
      if (!c) throw ValueError("\"" + std::string(text) + "\" has no " + std::string(type_name));
      return c;
    }
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    return &c->game_object();
  }
  return o;
}

int PathContext::layer_by_name(std::string_view name) const { return world_.scenes().layer_by_name(name); }

std::string object_path(const GameObject& g) {
  std::string path = g.name();
  // Walks up and puts each parent in front: Button, then Panel/Button, then Canvas/Panel/Button.
  // find_path returns the first match for such a path, so it leads back to the same object only if
  // the names are unambiguous.
  for (const Transform* t = g.transform().parent(); t; t = t->parent()) path = t->game_object().name() + "/" + path;
  return path;
}

Json PathWriteContext::reference(const Object* target) {
  if (auto* g = dynamic_cast<const GameObject*>(target)) return object_path(*g);
  if (auto* c = dynamic_cast<const Component*>(target))
    return object_path(c->game_object()) + "/" + (c->type_info() ? c->type_info()->name : std::string("?"));
  return nullptr;
}

bool World::call(Component& target, std::string_view op, const Json* arg) {
  const TypeInfo* t = type_of(target);
  const OpInfo* info = t ? t->find_op(op, arg ? 1 : 0) : nullptr;
  if (!info) {
    debug_log((t ? t->name : std::string("component")) + " has no operation " + std::string(op));
    return false;
  }
  PathContext ctx(*this);
  Json none;
  // An operation that takes an argument but was called without one receives a JSON null; one
  // without parameters receives a null pointer.
  const Json* a = info->arity == 1 ? (arg ? arg : &none) : nullptr;
  try {
    // Only ValueError, which PathContext also throws for an unknown name, becomes a log line and
    // false. Other exceptions pass through to the caller.
    info->call(target, a, ctx);
  } catch (const ValueError& e) {
    debug_log(t->name + "." + std::string(op) + ": " + e.what());
    return false;
  }
  return true;
}

int World::send_message(GameObject& object, std::string_view op, const Json* arg) {
  int n = 0;
  // Works on a snapshot of handles because an operation may add or remove components. Those
  // removed meanwhile are skipped, and those added are not called for this message.
  std::vector<Ref<Component>> targets;
  for (auto& c : object.components_) targets.emplace_back(c.get());
  for (auto& r : targets) {
    Component* c = r.get();
    if (!c) continue;
    const TypeInfo* t = type_of(*c);
    // Checked before call so that components without the operation are passed over without a log
    // line.
    if (!t || !t->find_op(op)) continue;
    if (call(*c, op, arg)) ++n;
  }
  return n;
}

// ------------------------------------------------------------ frame

void World::add_frame_hook(FramePhase phase, std::function<void()> hook) {
  (phase == FramePhase::AfterInput ? after_input_hooks_ : end_of_frame_hooks_).push_back(std::move(hook));
}

// ------------------------------------------------------------ behaviour hooks

void Behaviour::note_empty_hook(uint8_t hook) {
  // The base hooks land here, so a class that does not override one is found out on its first call
  // and then left out of that pass. An override that calls the base version is marked in the same
  // way and stops being called.
  empty_hooks_ |= hook;
  if (!in_update_list_) return;
  World& w = world();
  if (update_slot_ < w.behaviours_.size() && w.behaviours_[update_slot_].behaviour == this) {
    w.behaviours_[update_slot_].empty_hooks |= hook;
    // The lists are only flagged, not rebuilt, because run_hook is usually walking one of them at
    // this moment.
    w.pass_slots_stale_ = true;
  }
}

void Behaviour::FixedUpdate() { note_empty_hook(kNoFixedUpdate); }
void Behaviour::Update() { note_empty_hook(kNoUpdate); }
void Behaviour::LateUpdate() { note_empty_hook(kNoLateUpdate); }
bool Behaviour::OnAnimatorMove(const Vec3&, const Quat&) {
  note_empty_hook(kNoAnimatorMove);
  return false;
}

void World::rebuild_pass_slots() {
  for (auto& list : pass_slots_) list.clear();
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    const UpdateSlot& u = behaviours_[i];
    if (!u.behaviour) continue;
    for (int k = 0; k < 3; ++k)
      if (!(u.empty_hooks & kPassHooks[k])) pass_slots_[k].push_back(static_cast<uint32_t>(i));
  }
  pass_slots_stale_ = false;
}

template <class Hook> void World::run_hook(uint8_t empty, Hook&& hook) {
  if (pass_slots_stale_) rebuild_pass_slots();
  const std::vector<uint32_t>& slots = pass_slots_[empty == Behaviour::kNoFixedUpdate ? 0 : empty == Behaviour::kNoUpdate ? 1 : 2];
  // Behaviours added meanwhile wait for the next pass; the list may grow under the loop.
  const size_t n = slots.size();
  for (size_t k = 0; k < n; ++k) {
    // The entry is copied, since a hook that adds a behaviour may reallocate behaviours_. It is
    // checked again because it may have been emptied or marked after the lists were built.
    const UpdateSlot u = behaviours_[slots[k]];
    if (!u.behaviour || (u.empty_hooks & empty)) continue;
    Behaviour& b = *u.behaviour;
    if (b.started_ && b.enabled_ && b.game_object().active_in_hierarchy_) hook(b);
  }
}

void World::run_fixed_steps() {
  clock_.fixed_accumulator_ += clock_.delta_;
  // A tiny epsilon so that 0.02 + 0.02 + ... accumulates into whole steps.
  while (clock_.fixed_accumulator_ + 1e-9 >= Clock::kFixedStep && clock_.scale_ > 0) {
    // What does not fill a step is carried over: with a step of 0.02, a frame of 0.05 runs two
    // steps and leaves 0.01 for the next frame.
    clock_.fixed_accumulator_ -= Clock::kFixedStep;
    ++clock_.fixed_steps_;
    clock_.in_fixed_step_ = true;
    run_hook(Behaviour::kNoFixedUpdate, [](Behaviour& b) { b.FixedUpdate(); });
    run_sequences(WaitKind::FixedStep);
    each_system([&](System& s) { s.physics_step(Clock::kFixedStep); });
    clock_.in_fixed_step_ = false;
  }
  // The loop tests the scale before each step, so a step that pauses the game is the last one. The
  // remainder is dropped, and no stored time is caught up on resuming.
  if (clock_.scale_ <= 0) clock_.fixed_accumulator_ = 0;
}

void World::run_start_and_update() {
  if (!pending_start_.empty()) {
    std::vector<Ref<Behaviour>> pending;
    // Swapped out first, because Start may create behaviours that append to pending_start_. Those
    // start in the next frame, and run_hook skips them until started_ is set.
    pending.swap(pending_start_);
    for (auto& r : pending) {
      Behaviour* b = r.get();
      if (!b || b->started_) continue;
      if (!b->is_active_and_enabled() || b->game_object().is_destroy_pending()) {
        pending_start_.push_back(r);  // starts once it is active and enabled
        continue;
      }
      b->started_ = true;
      b->Start();
    }
  }
  run_hook(Behaviour::kNoUpdate, [](Behaviour& b) { b.Update(); });
}

void World::step_frame(float real_delta) {
  // 1. Time.
  clock_.begin_frame(real_delta);
  // 2. Input (and the runner's script, the phone services' callbacks).
  input_.begin_frame(clock_.real_time());
  for (auto& h : after_input_hooks_) h();
  each_system([&](System& s) { s.after_input(); });
  scenes_->update_background();
  // 3. Physics steps.
  run_fixed_steps();
  // 4. Start, then Update.
  each_system([&](System& s) { s.before_update(); });
  run_start_and_update();
  each_system([&](System& s) { s.after_update(); });
  // 5. Delayed calls; delayed destroys that are due.
  run_due_invokes();
  for (auto it = delayed_destroys_.begin(); it != delayed_destroys_.end();) {
    if (clock_.time() >= it->due) {
      // This only queues the object; the teardown follows in finish_frame of the same frame, so
      // sequences, animation and LateUpdate still see it existing.
      if (GameObject* g = it->object.get()) destroy(*g);
      it = delayed_destroys_.erase(it);
    } else {
      ++it;
    }
  }
  // 6. Sequences whose wait is over.
  run_sequences(WaitKind::NextFrame);
  // 7. Animators (root motion is handed over inside).
  each_system([&](System& s) { s.animate(clock_.delta_); });
  // 8. LateUpdate.
  run_hook(Behaviour::kNoLateUpdate, [](Behaviour& b) { b.LateUpdate(); });
  // 9. Render.
  if (options_.window)
    each_system([&](System& s) { s.render(); });
  // 10. End of frame.
  finish_frame();
}

void World::finish_frame() {
  // Runs before the queues are emptied, so what these sequences destroy goes in this frame too.
  run_sequences(WaitKind::EndOfFrame);
  // Destroys and removals requested by OnDestroy handlers run in the same pass.
  for (int guard = 0; guard < 64 && (!pending_destroy_.empty() || !pending_remove_.empty()); ++guard) {
    std::vector<Ref<Component>> removes;
    // Handlers append to the member queue while the local one is walked. The loop is limited to 64
    // rounds so that handlers which keep requesting destroys cannot hang the frame; what is left
    // stays queued for the next one.
    removes.swap(pending_remove_);
    for (auto& r : removes)
      if (Component* c = r.get()) remove_component_now(*c);
    std::vector<Ref<GameObject>> destroys;
    destroys.swap(pending_destroy_);
    for (auto& r : destroys)
      if (GameObject* g = r.get()) destroy_now(*g);
  }
  for (auto& h : end_of_frame_hooks_) h();
  each_system([&](System& s) { s.end_of_frame(); });
  scenes_->run_pending_switch();
  // Comes after the scene switch, so that slots emptied by it are closed up as well. The store
  // then ticks on real time, which goes on while the game is paused.
  purge_dead();
  if (store_) store_->tick(clock_.real_time());
}

void World::purge_dead() {
  if (behaviours_dirty_) {
    std::erase_if(behaviours_, [](const UpdateSlot& u) { return !u.behaviour; });
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    // Renumbers after closing the gaps: with slot 1 emptied, the behaviour at 2 moves to 1.
    // pass_slots_ still holds the old numbers, hence the stale flag.
    for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i].behaviour->update_slot_ = i;
    pass_slots_stale_ = true;
    // Closing up keeps the relative order, so the tag lists stay sorted by slot without being
    // touched.
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
    behaviours_dirty_ = false;
  }
  // Not while a sequence runs (a failed copy inside one cleans up here): the
  // frame is walking this list by index.
  if (executing_.empty() && sequences_ended_) {
    sequences_ended_ = false;
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                    [](const RunningSequence& s) { return !s.handle; }),
                     sequences_.end());
  }
}

}  // namespace sky
