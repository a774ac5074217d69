#pragma once
// Asset handles: a kind and a name. In files they are strings with the kind
// as prefix ("template:enemy", "clip:punch", "texture:skins/red.png").
#include <string>

namespace sky {

struct AssetRef {
  std::string name;  ///< empty: not set
  bool is_set() const { return !name.empty(); }
  explicit operator bool() const { return is_set(); }
  bool operator==(const AssetRef&) const = default;
};

/// A scene object template: content/templates/<name>.json.
struct TemplateRef : AssetRef {
  static constexpr const char* kKind = "template";
};
/// A texture: content/textures/<name>.
struct TextureRef : AssetRef {
  static constexpr const char* kKind = "texture";
};
/// A material (also the sky material of a scene).
struct MaterialRef : AssetRef {
  static constexpr const char* kKind = "material";
};
/// An audio clip: content/sounds/<name>.
struct AudioClipRef : AssetRef {
  static constexpr const char* kKind = "clip";
};
/// An animator controller: content/animators/<name>.json.
struct AnimatorRef : AssetRef {
  static constexpr const char* kKind = "animator";
};

}  // namespace sky
