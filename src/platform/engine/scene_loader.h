#pragma once
// Reads and writes the scene object format (scene files, templates, copies).
// One code path: a copy is "write the subtree to a document, read it back",
// with references inside the subtree written as "#id" and those outside as
// live handles ("@ref:index:generation").
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sky {

/// Objects nested deeper than this under one root are refused at load.
inline constexpr int kMaxHierarchyDepth = 1000;

class World;
class GameObject;
class Transform;

class SceneLoader {
public:
  /// Creates every object of `doc["objects"]` (roots under `parent`), sets
  /// fields in a second phase once all objects exist, then activates them.
  /// On any fault nothing is left behind and `error` holds one message naming
  /// the file, the object id and the field. `before_activation` runs once all
  /// objects exist and before any Awake (it may place the first root, or
  /// clear the previous scene); its argument is null for an empty document.
  static bool load(World& world, const nlohmann::json& doc, const std::string& file_label, int scene_handle,
                   Transform* parent, std::vector<GameObject*>* roots, std::string* error,
                   const std::function<void(GameObject* first_root)>& before_activation = {});

  /// The subtree of `root` as a document of the same format.
  static nlohmann::json save_subtree(GameObject& root);
};

}  // namespace sky
