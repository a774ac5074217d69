/*
 * Reads material JSON into Material objects through the type registry and keeps them by name for
 * one world. A first lookup checks the path, reads the file and parses it, and the outcome, good
 * or bad, stays in entries_ so that later lookups touch no disk. Changes are made inside the
 * stored object and raise its version, so pointers already handed out remain valid while the
 * library lives. The material types must be registered before the first parse, or that parse
 * fails.
 */
#include "platform/render/material.h"

#include <filesystem>

#include "platform/engine/content_path.h"
#include "platform/engine/json_file.h"
#include "platform/base/log.h"
#include "platform/engine/reflection.h"

namespace sky {

namespace {

/// Material files hold plain values: a reference in one is a mistake of the file.
class ValuesOnlyContext final : public ReadContext {
public:
  Object* resolve(std::string_view text, bool, std::string_view) override {
    throw ValueError("a material holds no object references (got \"" + std::string(text) + "\")");
  }
  int layer_by_name(std::string_view) const override { return -1; }
};

}  // namespace

// A material is handed out only when it was read whole. On a ValueError the half-filled object
// dies with its local pointer and only the message leaves.
MaterialLoad parse_material(std::string_view json_text, std::string_view label, std::string_view name) {
  MaterialLoad out;
  Json doc;
  if (!parse_json(json_text, label, doc, &out.error)) return out;
  if (!doc.is_object()) {
    out.error = std::string(label) + ": a material is a JSON object";
    return out;
  }
  const TypeInfo* type = TypeRegistry::instance().of<Material>();
  if (!type) {
    out.error = std::string(label) + ": material types are not registered";
    return out;
  }
  auto material = std::make_shared<Material>();
  ValuesOnlyContext ctx;
  std::string field;
  try {
    read_fields(*type, material.get(), doc, ctx, &field);
  } catch (const ValueError& e) {
    // For label materials/a.json and field color the message opens with: materials/a.json: field
    // "color". Without a field name that middle part is left out.
    out.error = std::string(label) + ": " + (field.empty() ? "" : "field \"" + field + "\": ") + e.what();
    return out;
  }
  // The name comes from the caller, because it is not among the registered fields.
  material->name = std::string(name);
  out.material = std::move(material);
  return out;
}

MaterialLibrary::MaterialLibrary(World& world) : world_(world) {}

Material* MaterialLibrary::find(const MaterialRef& ref) { return ref.is_set() ? find(ref.name) : nullptr; }

// A failed load is stored as well, with a null material. The name then keeps returning null
// without a second log line, even if the file appears later, until put fills the entry.
Material* MaterialLibrary::find(std::string_view name) {
  if (name.empty()) return nullptr;
  auto it = entries_.find(name);
  if (it == entries_.end()) {
    const std::string n(name);
    const std::string label = "materials/" + n + ".json";
    MaterialLoad load;
    std::filesystem::path file;
    std::string why, text;
    // The path check comes first, so a name it rejects is never looked up on disk or opened.
    if (!resolve_inside(world_.content_dir() / "materials", n + ".json", file, &why)) {
      load.error = label + ": not a material name (" + why + ")";
    } else if (std::error_code ec; !std::filesystem::exists(file, ec)) {
      load.error = label + ": no such material";
    } else if (read_text_file(file, label, text, &load.error)) {
      load = parse_material(text, label, n);
      // Its texture is a file too: one that would be read from outside
      // content/textures is dropped here, naming the material's field, and
      // the material is drawn in its plain colour.
      if (load && load.material->texture && !texture_inside(load.material->texture, &why)) {
        debug_log(label + ": field \"texture\": " + why);
        load.material->texture = {};
      }
    }
    if (!load) debug_log(load.error);
    it = entries_.emplace(n, std::move(load)).first;
  }
  return it->second.material.get();
}

Material& MaterialLibrary::put(std::string name, const Material& material) {
  // A new name gets an empty entry here. That looks the same as one left by a failed lookup, and
  // both receive a fresh Material below.
  MaterialLoad& entry = entries_[name];
  entry.error.clear();
  // Replaced in place: renderers and game code may hold the pointer.
  const uint64_t version = entry.material ? entry.material->version + 1 : 0;
  if (!entry.material) entry.material = std::make_shared<Material>();
  *entry.material = material;
  entry.material->name = std::move(name);
  // Copying the material also copied the caller's version. Writing back the entry's own counter
  // plus one keeps it rising: replacing a stored version 4 gives 5 even if the new material
  // carries 0, so renderers notice the change.
  entry.material->version = version;
  return *entry.material;
}

bool MaterialLibrary::texture_inside(const TextureRef& texture, std::string* why) const {
  // Only the verdict and the reason are wanted; the resolved path is dropped.
  std::filesystem::path unused;
  return resolve_inside(world_.content_dir() / "textures", texture.name, unused, why);
}

bool MaterialLibrary::set_main_texture(const MaterialRef& ref, const TextureRef& texture) {
  Material* m = find(ref);
  if (!m) return false;
  // An unset texture skips the path check, which is how a material goes back to its plain colour.
  if (std::string why; texture && !texture_inside(texture, &why)) {
    debug_log("material \"" + m->name + "\": main texture " + why + "; kept \"" + m->texture.name + "\"");
    return false;
  }
  // Setting the same texture again succeeds without raising the version, so renderers are not made
  // to upload anything.
  if (m->texture == texture) return true;
  m->texture = texture;
  ++m->version;
  return true;
}

TextureRef MaterialLibrary::main_texture(const MaterialRef& ref) {
  Material* m = find(ref);
  return m ? m->texture : TextureRef{};
}

Material* find_material(World& world, const MaterialRef& ref) { return world.system<MaterialLibrary>().find(ref); }

// The strings are the words material files use, so renaming one breaks the files that contain it.
// The name and version are left out because the library sets them.
void register_material_types() {
  register_enum<MaterialShader>({{"lit", MaterialShader::Lit}, {"unlit", MaterialShader::Unlit}, {"sky", MaterialShader::Sky}});
  register_enum<MaterialPattern>({{"none", MaterialPattern::None},
                                  {"windows", MaterialPattern::Windows},
                                  {"road", MaterialPattern::Road},
                                  {"tiles", MaterialPattern::Tiles}});
  register_record<Material>("Material")
      .field("shader", &Material::shader)
      .field("color", &Material::color)
      .field("texture", &Material::texture, "main texture, content/textures/<name>; none: plain colour")
      .field("tiling", &Material::tiling, "texture repeats across a mesh's 0..1 texture coordinates")
      .field("emission", &Material::emission, "added light, unaffected by the sun (lamps, lit windows)")
      .field("pattern", &Material::pattern)
      .field("patternColor", &Material::patternColor, "window glass, lane paint, tile seams")
      .field("patternSize", &Material::patternSize, "metres between pattern repeats (window bay, floor height)")
      .field("smoothness", &Material::smoothness, "0 matte .. 1 glossy highlight")
      .field("top", &Material::top)
      .field("horizon", &Material::horizon)
      .field("ground", &Material::ground)
      .field("sun", &Material::sun, "the sun disc; alpha 0 hides it")
      .field("stars", &Material::stars, "0 none .. 1 a full starry night")
      .field("ambient", &Material::ambient, "The light the sky sheds on the scene; alpha 0 (the default): taken from the gradient's colours");
}

}  // namespace sky
