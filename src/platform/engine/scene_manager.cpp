/*
 * Switches the world from one scene to another, checking names against the build list except when
 * the scene is given as text. load() only records a request, while load_async() queues one whose
 * file update_background() reads. run_pending_switch() then attempts at most one switch per call,
 * a plain load ahead of background ones. load_now() and load_text_now() bypass both queues. All
 * routes end in switch_to(), which has the old scene unloaded partway through loading and
 * publishes the new name, settings and skybox only after the load succeeds.
 */
#include "platform/engine/scene_manager.h"

#include <algorithm>
#include "platform/engine/content_path.h"
#include "platform/engine/json_file.h"
#include "platform/base/log.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/world.h"
#include "platform/store/kv_store.h"

namespace sky {

using Json = nlohmann::json;

SceneManager::SceneManager(World& world) : world_(world) {
  // All 32 layer slots exist from the start; an empty string marks one without a name.
  layer_names_.assign(32, "");
  layer_names_[0] = "Default";
}

// Parses into locals and moves them into the members only at the end, so a bad file leaves the
// previous lists in force.
bool SceneManager::load_build_list(const std::filesystem::path& file, std::string* error) {
  Json doc;
  if (!read_json_file(file, file.string(), doc, error)) return false;
  auto bad = [&](const std::string& why) {
    if (error) *error = file.string() + ": " + why;
    return false;
  };
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
    return bad("expected {\"scenes\": [names in build order]}");
  std::vector<std::string> scenes;
  for (auto& s : doc["scenes"]) {
    if (!s.is_string()) return bad("every scene name must be a string");
    std::filesystem::path unused;
    std::string why;
    // Only the verdict is used here; read_scene() resolves the path again when the scene is
    // loaded.
    if (!resolve_inside(world_.content_dir() / "scenes", s.get<std::string>() + ".json", unused, &why))
      return bad("scene " + why);
    scenes.push_back(s.get<std::string>());
  }
  std::vector<std::string> layers(32, "");
  // Slot 0 keeps this name unless the first entry of "layers" replaces it.
  layers[0] = "Default";
  if (doc.contains("layers")) {
    if (!doc["layers"].is_array() || doc["layers"].size() > 32) return bad("\"layers\" must be an array of at most 32 names");
    for (size_t i = 0; i < doc["layers"].size(); ++i) {
      if (!doc["layers"][i].is_string()) return bad("every layer name must be a string");
      layers[i] = doc["layers"][i].get<std::string>();
    }
  }
  std::vector<std::pair<int, int>> ignored;
  if (doc.contains("layer_collisions")) {
    const Json& pairs = doc["layer_collisions"];
    const char* shape = "\"layer_collisions\" must be an array of [layer name, layer name] pairs";
    if (!pairs.is_array()) return bad(shape);
    for (const Json& p : pairs) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) return bad(shape);
      int ends[2];
      for (int i = 0; i < 2; ++i) {
        const std::string name = p[i].get<std::string>();
        auto it = std::find(layers.begin(), layers.end(), name);
        // Unnamed slots hold empty strings, so an empty name could match one of them and must be
        // refused separately.
        if (name.empty() || it == layers.end())
          return bad("\"layer_collisions\" names \"" + name + "\", which is not in \"layers\"");
        // The position found is the layer number: with layers Default, Water, Player, the pair
        // [Player, Water] is stored as (2, 1). A repeated name resolves to its lowest slot.
        ends[i] = static_cast<int>(it - layers.begin());
      }
      ignored.emplace_back(ends[0], ends[1]);
    }
  }
  build_list_ = std::move(scenes);
  layer_names_ = std::move(layers);
  ignored_layer_pairs_ = std::move(ignored);
  return true;
}

void SceneManager::set_build_list(std::vector<std::string> scenes) { build_list_ = std::move(scenes); }

// Unnamed slots are skipped, so an empty name gives -1 instead of the first free slot.
int SceneManager::layer_by_name(std::string_view name) const {
  for (size_t i = 0; i < layer_names_.size(); ++i)
    if (!layer_names_[i].empty() && layer_names_[i] == name) return static_cast<int>(i);
  return -1;
}

int SceneManager::build_index_of(std::string_view name) const {
  for (size_t i = 0; i < build_list_.size(); ++i)
    if (build_list_[i] == name) return static_cast<int>(i);
  return -1;
}

// Checks the list first, so an unlisted name never reaches the disk. `label` is the short path
// used in messages in place of the full one.
bool SceneManager::read_scene(const std::string& name, Json& doc, std::string& label, std::string* error) const {
  if (build_index_of(name) < 0) {
    if (error) *error = "scene \"" + name + "\" is not in the build list";
    return false;
  }
  label = "scenes/" + name + ".json";
  std::filesystem::path file;
  std::string why;
  if (!resolve_inside(world_.content_dir() / "scenes", name + ".json", file, &why)) {
    if (error) *error = label + ": " + why;
    return false;
  }
  return read_json_file(file, label, doc, error);
}

void SceneManager::load(std::string_view name) {
  if (build_index_of(name) < 0) {
    debug_log("scene \"" + std::string(name) + "\" is not in the build list");
    return;
  }
  // Overwrites a request still waiting, so the last load() before the switch wins.
  pending_ = Pending{std::string(name), nullptr};
}

void SceneManager::load(int index) {
  if (index < 0 || index >= static_cast<int>(build_list_.size())) {
    debug_log("no scene with build index " + std::to_string(index));
    return;
  }
  load(build_list_[static_cast<size_t>(index)]);
}

std::shared_ptr<SceneLoadOperation> SceneManager::load_async(std::string_view name) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->scene = std::string(name);
  if (build_index_of(name) < 0) {
    debug_log("scene \"" + std::string(name) + "\" is not in the build list");
    // The caller still gets an operation, already finished, so code polling `done` needs no null
    // check.
    op->failed = op->done = true;
    return op;
  }
  async_.push_back(Async{op, Json(), "", 0});
  return op;
}

std::shared_ptr<SceneLoadOperation> SceneManager::load_async(int index) {
  if (index < 0 || index >= static_cast<int>(build_list_.size())) {
    debug_log("no scene with build index " + std::to_string(index));
    auto op = std::make_shared<SceneLoadOperation>();
    op->failed = op->done = true;
    return op;
  }
  return load_async(build_list_[static_cast<size_t>(index)]);
}

void SceneManager::update_background() {
  // The file is read in the first frame after the request; the switch
  // happens at the end of a later frame, once activation is allowed.
  for (auto& a : async_) {
    // The first call finds 0 and reads the file; the second raises the count to 2, the least
    // run_pending_switch() accepts.
    if (a.frames++ == 0) {
      std::string error;
      if (!read_scene(a.op->scene, a.doc, a.label, &error)) {
        debug_log(error);
        a.op->failed = a.op->done = true;
        continue;
      }
      a.op->progress = 0.9f;
    }
  }
  // Failed entries go only after the loop, since erasing inside it would invalidate the iteration.
  // Callers still see the result through their shared pointer.
  std::erase_if(async_, [](const Async& a) { return a.op->failed; });
}

// A superseded load reports done (and failed), so nobody waits on it forever.
void SceneManager::drop_background_loads() {
  for (auto& a : async_)
    if (a.op) a.op->failed = a.op->done = true;  // the winner was moved out already
  async_.clear();
}

void SceneManager::run_pending_switch() {
  if (pending_) {
    Pending p = std::move(*pending_);
    // Cleared before switching, so a load() made while the new scene wakes up stays queued for the
    // next call.
    pending_.reset();
    drop_background_loads();  // a plain load supersedes background ones
    std::string error;
    Json doc;
    std::string label;
    if (!read_scene(p.name, doc, label, &error) || !switch_to(p.name, doc, label, &error)) debug_log(error);
    return;
  }
  for (size_t i = 0; i < async_.size(); ++i) {
    Async& a = async_[i];
    if (a.frames < 2 || !a.op->allow_activation) continue;
    // Moved out first because drop_background_loads() empties async_ and marks as failed every
    // entry that still has its operation.
    Async ready = std::move(a);
    drop_background_loads();  // the first ready load wins; the others are dropped
    std::string error;
    if (!switch_to(ready.op->scene, ready.doc, ready.label, &error)) {
      debug_log(error);
      ready.op->failed = true;
    }
    // Set on failure too, after `failed`, so a caller that sees `done` can rely on both.
    ready.op->progress = 1;
    ready.op->done = true;
    return;
  }
}

bool SceneManager::load_now(std::string_view name, std::string* error) {
  Json doc;
  std::string label;
  const std::string n(name);
  if (!read_scene(n, doc, label, error)) return false;
  return switch_to(n, doc, label, error);
}

// Skips the build list and the disk, so active_build_index() is -1 afterwards if `name` is not
// listed.
bool SceneManager::load_text_now(const std::string& text, const std::string& name, std::string* error) {
  Json doc;
  const std::string label = "scenes/" + name + ".json";
  if (!parse_json(text, label, doc, error)) return false;
  return switch_to(name, doc, label, error);
}

bool SceneManager::switch_to(const std::string& name, const Json& doc, const std::string& label, std::string* error) {
  if (doc.is_object() && doc.contains("render")) {
    const Json& r = doc["render"];
    if (!r.is_object() || (r.contains("skybox") && !(r["skybox"].is_string() || r["skybox"].is_null()))) {
      if (error) *error = label + ": \"render\" must be {\"skybox\": \"material:name\"}";
      return false;
    }
  }
  // The new scene's objects are created first, with no lifecycle yet, so a
  // bad file leaves the running scene untouched; the old objects go just
  // before the new ones wake up.
  const int old_handle = scene_handle_;
  const int new_handle = scene_handle_ + 1;
  std::string load_error;
  auto unload_old = [&](GameObject*) {
    // Runs inside SceneLoader::load, when both scenes' objects exist; new_handle tells the new
    // ones apart. Systems are told while the old objects are still there, and the store is saved
    // after the unload.
    world_.each_system([](System& s) { s.before_scene_unload(); });
    world_.unload_scene_objects(new_handle);
    world_.store().save();
  };
  // Set before loading, so active_scene_handle() already gives the new value during Awake; a
  // failed load puts the old one back.
  scene_handle_ = new_handle;
  if (!SceneLoader::load(world_, doc, label, new_handle, nullptr, nullptr, &load_error, unload_old)) {
    scene_handle_ = old_handle;
    if (error) *error = load_error;
    return false;
  }
  active_name_ = name;
  active_settings_ = Json::object();
  // Keeps every top-level key but "objects", including "render". This and the skybox are set
  // before scene_loaded(), so systems can read them there.
  for (auto& [k, v] : doc.items())
    if (k != "objects") active_settings_[k] = v;
  // Reset first, so a scene with a null or missing skybox doesn't inherit the previous one.
  world_.render_settings().skybox = MaterialRef{};
  if (doc.contains("render") && doc["render"].contains("skybox") && doc["render"]["skybox"].is_string()) {
    std::string s = doc["render"]["skybox"].get<std::string>();
    // The prefix is 9 characters long: "material:dusk" becomes "dusk", and a name without it is
    // used as it stands.
    if (s.rfind("material:", 0) == 0) s = s.substr(9);
    world_.render_settings().skybox.name = s;
  }
  world_.each_system([](System& s) { s.scene_loaded(); });
  return true;
}

}  // namespace sky
