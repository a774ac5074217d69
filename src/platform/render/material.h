#pragma once
// Materials: how a surface (or the sky) is shaded. Each is a file
// content/materials/<name>.json, read once per world on first use and shared
// by every renderer that names it, so changing one at run time (the skin
// shop's main texture) changes every renderer that uses it.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/assets.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"

namespace sky {

enum class MaterialShader { Lit, Unlit, Sky };

/// A procedural surface detail drawn by the lit shader over the colour or
/// texture, in world metres, so a building of any size gets whole windows.
enum class MaterialPattern { None, Windows, Road, Tiles };

struct Material {
  std::string name;  ///< the file's stem; set by the library
  MaterialShader shader = MaterialShader::Lit;
  Color color{1, 1, 1, 1};
  TextureRef texture;              ///< main texture, content/textures/<name>; none: plain colour
  Vec2 tiling{1, 1};               ///< texture repeats across a mesh's 0..1 texture coordinates
  Color emission{0, 0, 0, 1};      ///< added light, unaffected by the sun (lamps, lit windows)
  MaterialPattern pattern = MaterialPattern::None;
  Color patternColor{0.1f, 0.12f, 0.16f, 1};  ///< window glass, lane paint, tile seams
  Vec2 patternSize{3, 3.2f};       ///< metres between pattern repeats (window bay, floor height)
  float smoothness = 0.2f;         ///< 0 matte .. 1 glossy highlight

  // Sky materials only.
  Color top{0.25f, 0.45f, 0.8f, 1};
  Color horizon{0.7f, 0.8f, 0.9f, 1};
  Color ground{0.35f, 0.35f, 0.33f, 1};
  Color sun{1, 0.95f, 0.85f, 1};   ///< the sun disc; alpha 0 hides it
  float stars = 0;                 ///< 0 none .. 1 a full starry night
  /// The light the sky sheds on the scene; alpha 0 (the default): taken from the gradient's colours.
  Color ambient{0, 0, 0, 0};

  /// Bumped on every change made through the library (renderers re-upload on change).
  uint64_t version = 0;
};

/// The outcome of reading a material: the material, or one message naming the file and field.
struct MaterialLoad {
  std::shared_ptr<Material> material;
  std::string error;
  explicit operator bool() const { return material != nullptr; }
};

/// Parses a material document; `label` starts every error message. Never throws.
MaterialLoad parse_material(std::string_view json_text, std::string_view label, std::string_view name);

/// The materials of one world. Created on first use (`world.system<MaterialLibrary>()`);
/// headless runs use it too, so run-time changes are seen by game code and tests.
class MaterialLibrary final : public System {
public:
  explicit MaterialLibrary(World& world);

  /// The material `ref` names, read on first use; null for an unset ref or a
  /// missing or bad file (reported once, in one log line).
  Material* find(const MaterialRef& ref);
  Material* find(std::string_view name);

  /// Adds or replaces a material made in code (tests, generated looks).
  Material& put(std::string name, const Material& material);

  /// The skin shop's hook: every renderer sharing the material shows `texture`.
  /// False (and one log line) when the material cannot be read or `texture`
  /// names a file outside content/textures (the material is then unchanged).
  bool set_main_texture(const MaterialRef& ref, const TextureRef& texture);
  TextureRef main_texture(const MaterialRef& ref);

private:
  bool texture_inside(const TextureRef& texture, std::string* why) const;
  World& world_;
  std::map<std::string, MaterialLoad, std::less<>> entries_;
};

/// Shortcut for game code: the world's material `ref`, or null.
Material* find_material(World& world, const MaterialRef& ref);

void register_material_types();

}  // namespace sky
