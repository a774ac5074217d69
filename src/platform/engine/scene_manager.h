#pragma once
// Scenes by name or build index, loaded at once (switching at the end of the
// frame) or in the background with progress. A load destroys the old
// scene's objects with their delayed calls and sequences; objects kept
// across loads survive.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace sky {

class World;

/// A background load. `progress` goes 0 -> 0.9 while reading, 1 when done.
struct SceneLoadOperation {
  std::string scene;
  float progress = 0;
  bool done = false;
  bool failed = false;
  /// When false the load waits at 0.9 until set true (for loading screens).
  bool allow_activation = true;
};

class SceneManager {
public:
  explicit SceneManager(World& world);

  /// Reads content/build.json: scene names in build order, layer names and
  /// the pairs of layers that never collide ("layer_collisions", optional).
  /// Returns false with one message in `error` when the file is bad.
  bool load_build_list(const std::filesystem::path& file, std::string* error);
  void set_build_list(std::vector<std::string> scenes);
  const std::vector<std::string>& build_list() const { return build_list_; }
  int layer_by_name(std::string_view name) const;
  /// Pairs of layers (0..31) whose colliders never touch, from the build list.
  const std::vector<std::pair<int, int>>& ignored_layer_pairs() const { return ignored_layer_pairs_; }
  int build_index_of(std::string_view name) const;  ///< -1 when not listed

  /// Switches to the scene at the end of this frame. An unknown name or
  /// index logs one line and changes nothing.
  void load(std::string_view name);
  void load(int build_index);
  /// Loads in the background over the next frames; switches at an end of frame.
  std::shared_ptr<SceneLoadOperation> load_async(std::string_view name);
  std::shared_ptr<SceneLoadOperation> load_async(int build_index);
  /// Loads at once (start-up and tests). Returns false and fills `error` on a bad scene.
  bool load_now(std::string_view name, std::string* error = nullptr);
  /// Loads a scene document given as text (tests), as scene `name`.
  bool load_text_now(const std::string& text, const std::string& name, std::string* error = nullptr);

  const std::string& active_name() const { return active_name_; }
  int active_build_index() const { return build_index_of(active_name_); }
  /// Top-level settings of the active scene file other than "objects"
  /// (e.g. "navigation"), for the systems.
  const nlohmann::json& active_settings() const { return active_settings_; }
  int active_scene_handle() const { return scene_handle_; }

  /// Called by the world: advances background loads, runs a pending switch.
  void update_background();
  void run_pending_switch();

private:
  struct Pending {
    std::string name;
    std::shared_ptr<SceneLoadOperation> op;  // null for a plain load
  };
  void drop_background_loads();
  bool switch_to(const std::string& name, const nlohmann::json& doc, const std::string& label, std::string* error);
  bool read_scene(const std::string& name, nlohmann::json& doc, std::string& label, std::string* error) const;

  World& world_;
  std::vector<std::string> build_list_;
  std::vector<std::string> layer_names_;
  std::vector<std::pair<int, int>> ignored_layer_pairs_;
  std::string active_name_;
  nlohmann::json active_settings_ = nlohmann::json::object();
  int scene_handle_ = 0;
  std::optional<Pending> pending_;
  struct Async {
    std::shared_ptr<SceneLoadOperation> op;
    nlohmann::json doc;
    std::string label;
    int frames = 0;
  };
  std::vector<Async> async_;
};

}  // namespace sky
