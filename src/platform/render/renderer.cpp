#include "platform/render/renderer.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/content_path.h"
#include "platform/base/log.h"
#include "platform/render/gl.h"
#include "platform/render/material.h"
#include "platform/render/mesh_data.h"
#include "platform/render/shaders.h"

namespace sky {

namespace {

GLuint compile(GLenum kind, const char* source, std::string& log) {
  GLuint s = glCreateShader(kind);
  // Every source is written once for both dialects; the prelude says which one this context speaks.
  const char* parts[2] = {shader_prelude(current_gl_dialect()), source};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char text[2048];
    glGetShaderInfoLog(s, sizeof text, nullptr, text);
    log += text;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint link(const char* vertex, const char* fragment, const char* name, std::string* error) {
  std::string log;
  GLuint vs = compile(GL_VERTEX_SHADER, vertex, log);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, log);
  GLuint p = 0;
  if (vs && fs) {
    p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      char text[2048];
      glGetProgramInfoLog(p, sizeof text, nullptr, text);
      log += text;
      glDeleteProgram(p);
      p = 0;
    }
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  if (!p && error) *error = std::string("the ") + name + " shader does not build: " + log;
  return p;
}

}  // namespace

unsigned shaders::link_program(const char* vertex, const char* fragment, const char* name, std::string* error) {
  return link(vertex, fragment, name, error);
}

namespace {

/// Uniform locations looked up once per program.
class Uniforms {
public:
  void bind(GLuint program) { program_ = program; }
  GLint operator[](const char* name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    const GLint loc = glGetUniformLocation(program_, name);
    cache_.emplace(name, loc);
    return loc;
  }

private:
  GLuint program_ = 0;
  std::map<std::string, GLint> cache_;
};

Vec3 rgb(const Color& c) { return Vec3(c); }

}  // namespace

Frustum::Frustum(const glm::mat4& m) {
  const glm::mat4 t = glm::transpose(m);
  planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (Vec4& p : planes) p /= glm::length(Vec3(p));
}

bool Frustum::sees(const Vec3& centre, const Vec3& extent) const {
  for (const Vec4& p : planes) {
    const float reach = glm::dot(glm::abs(Vec3(p)), extent);
    if (glm::dot(Vec3(p), centre) + p.w < -reach) return false;
  }
  return true;
}

void world_bounds(const MeshData& mesh, const glm::mat4& model, Vec3& centre, Vec3& extent) {
  const Vec3 c = (mesh.bounds_min + mesh.bounds_max) * 0.5f;
  const Vec3 e = (mesh.bounds_max - mesh.bounds_min) * 0.5f;
  centre = Vec3(model * Vec4(c, 1));
  const glm::mat3 m(model);
  extent = glm::abs(m[0]) * e.x + glm::abs(m[1]) * e.y + glm::abs(m[2]) * e.z;
}

ViewMatrices view_matrices(const RenderView& v, int width, int height) {
  ViewMatrices m;
  const float fov = std::clamp(v.field_of_view, 1.0f, 179.0f);
  const float near_clip = std::max(v.near_clip, 0.001f);
  m.far_clip = std::max(v.far_clip, near_clip * 2);
  m.view = glm::lookAt(v.eye, v.eye + v.forward, v.up);
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  // The game looks down +z with +x on the right; glm's view looks down -z, so mirror x.
  m.projection = glm::scale(glm::perspective(glm::radians(fov), aspect, near_clip, m.far_clip), Vec3(-1, 1, 1));
  m.view_projection = m.projection * m.view;
  return m;
}

void DrawList::clear() {
  view = RenderView{};
  sky = nullptr;
  lights.clear();
  meshes.clear();
  groups.clear();
  line_points.clear();
  lines.clear();
  particles.clear();
  quads.clear();
  joints.clear();
}

void DrawList::begin_group(const Vec3& centre, const Vec3& extent) {
  groups.push_back({centre, extent, static_cast<uint32_t>(meshes.size()), 0});
}

void DrawList::end_group() {
  if (!groups.empty()) groups.back().count = static_cast<uint32_t>(meshes.size()) - groups.back().first;
}

void DrawList::add_line(const std::vector<Vec3>& points, float width, const Color& color) {
  lines.push_back({static_cast<uint32_t>(line_points.size()), static_cast<uint32_t>(points.size()), width, color});
  line_points.insert(line_points.end(), points.begin(), points.end());
}

namespace {

/// Feature bits of a lit program variant: the material's pattern, then what it and the frame use.
constexpr unsigned kLitPatternMask = 3, kLitTextured = 4, kLitUnlit = 8, kLitShadows = 16, kLitPoints = 32,
                   kLitSoftShadows = 64, kLitSkinned = 128;
constexpr unsigned kLitFullFeatures = kLitPatternMask | kLitTextured | kLitShadows | kLitSoftShadows | kLitPoints;
/// The frame's joint matrices (u_joints): three RGBA32F texels per joint, this many joints to a texture row.
constexpr int kJointsPerRow = 256;
constexpr GLenum kJointUnit = GL_TEXTURE3;  ///< 0 the material's texture, 1 the shadow map, 2 the facade atlas
/// A skinned body's coarse copy: its vertices merged in cubes of this many metres.
constexpr float kCoarseBodyCell = 0.09f;
/// Bodies drawn shorter than this many pixels take their coarse copy (a cube then spans about a pixel).
constexpr float kCoarseBodyPixels = 64;

unsigned lit_features(const Material& m, bool shadows, bool soft_shadows, bool points, bool skinned) {
  unsigned f = static_cast<unsigned>(m.pattern) & kLitPatternMask;
  if (skinned) f |= kLitSkinned;
  if (m.texture.is_set()) f |= kLitTextured;
  if (m.shader == MaterialShader::Unlit) return f | kLitUnlit;  // no light to take
  if (shadows) f |= kLitShadows | (soft_shadows ? kLitSoftShadows : 0);
  if (points) f |= kLitPoints;
  return f;
}

std::string lit_defines(unsigned f) {
  std::string d = "#define PATTERN " + std::to_string(f & kLitPatternMask) + "\n";
  if (f & kLitTextured) d += "#define TEXTURED\n";
  if (f & kLitUnlit) d += "#define UNLIT\n";
  if (f & kLitShadows) d += "#define SHADOWS\n";
  if (f & kLitSoftShadows) d += "#define SOFT_SHADOWS\n";
  if (f & kLitPoints) d += "#define POINT_LIGHTS\n";
  if (f & kLitSkinned) d += "#define SKINNED\n";
  return d;
}

/// What every lit variant is told once per frame, kept to hand to variants first used mid-frame.
struct LitFrame {
  glm::mat4 view_proj{1}, light_view_proj{1};
  Vec3 camera{0}, sun_dir{0, -1, 0}, sun_color{0}, sky_top{0}, sky_horizon{0}, sky_ground{0}, fog_color{0};
  float night = 0, fog_density = 0, shadow_texel = 1;
  bool shadows = false;
  struct Point {
    Vec3 position, color;
    float range;
  };
  std::vector<Point> points;
};

/// The shadows of what stands still, drawn once into a map of their own and copied into the
/// frame's map, over which only what moves is drawn. Redrawn when the shadow box steps, the
/// sun turns, something in it moves or goes, or something that came to rest can join it.
struct ShadowCache {
  GLuint fbo = 0, tex = 0;
  bool valid = false;
  glm::mat4 light_view_proj{1};  ///< the box and sun it was drawn for
  std::vector<uint64_t> keys;    ///< its casters (mesh, sub-mesh, transform), sorted
  struct Seen {
    uint64_t since, last;  ///< frames: first seen where it is now, last seen
  };
  std::unordered_map<uint64_t, Seen> casters;  ///< every rigid caster of the last frame
  /// The texels of each frame map that differ from the kept map (x0, y0, x1, y1): where the
  /// moving casters fell when it was last drawn, or all of it after the kept map was redrawn.
  glm::ivec4 dirty[2]{};
  uint64_t frame = 0;
};

/// A caster where it is: its mesh, sub-mesh and transform, hashed (FNV-1a).
uint64_t caster_key(const MeshDraw& d) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t size) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(&d.mesh, sizeof d.mesh);
  mix(&d.submesh, sizeof d.submesh);
  mix(glm::value_ptr(d.model), sizeof(glm::mat4));
  return h;
}

/// Sub-meshes of up to this many triangles are drawn in the depth pass (boxes, planes).
constexpr uint32_t kDepthPassTriangles = 32;
/// Frames a caster stays put before it joins the cached shadows (a car waiting at a corner).
constexpr uint64_t kSettledFrames = 10;
/// The shadow box moves in steps of this many texels: the static shadows stay on the same
/// texels between steps (no crawling edges) and are redrawn only at a step.
constexpr float kShadowStepTexels = 128;

}  // namespace

/// One compiled variant of the lit shader and the frame whose settings it holds.
struct Renderer::LitProgram {
  GLuint program = 0;
  Uniforms u;
  uint64_t frame = 0;
};

struct Renderer::Gpu {
  GLuint lit = 0, shadow = 0, shadow_skinned = 0, sky = 0, line = 0, sprite = 0;
  Uniforms shadow_u, shadow_skinned_u, sky_u, line_u, sprite_u;
  glm::mat4 depth_view_proj{1};  ///< what the shadow and depth passes draw through
  std::map<unsigned, LitProgram> lit_variants;  ///< by feature bits
  LitFrame lit_frame;
  uint64_t frame = 0;
  bool software = false;  ///< a CPU rasteriser (llvmpipe, SwiftShader): every pixel is dear
  GLuint instance_vbo = 0;
  size_t instance_capacity = 0;
  GLuint joint_first_vbo = 0;  ///< per instance: where a skinned body's joints start in joint_tex
  size_t joint_first_capacity = 0;
  GLuint joint_tex = 0;
  int joint_rows = 0;  ///< joint_tex's height
  GLuint empty_vao = 0;
  GLuint line_vao = 0, line_vbo = 0;
  GLuint sprite_vao = 0, sprite_vbo = 0;
  /// Two frame maps taken in turn: the one drawn now is not the one the last frame's lit pass
  /// reads, so on a CPU rasteriser the copy into it does not wait for that frame's pixels.
  GLuint shadow_fbo[2]{}, shadow_tex[2]{};
  int shadow_turn = 0;
  ShadowCache shadow_cache;
  std::vector<const MeshDraw*> still_casters, moving_casters;
  GLuint white = 0;
  int shadow_size = 0;
  GLuint msaa_fbo = 0, msaa_color = 0, msaa_depth = 0;
  int msaa_width = 0, msaa_height = 0, msaa_samples = 0;
  bool msaa_broken = false;  // the driver refused the target once: draw straight to the window
};

struct Renderer::GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLuint skin_vbo = 0;  ///< joints (4 bytes) and weights (4 floats) per vertex of a skinned mesh
};

struct Renderer::Texture {
  GLuint id = 0;
  glm::ivec2 size{1, 1};
};

Renderer::Renderer(std::filesystem::path content_dir)
    : content_dir_(std::move(content_dir)), gpu_(std::make_unique<Gpu>()),
      meshes_(std::make_unique<MeshCache>(content_dir_ / "meshes")) {}

Renderer::~Renderer() {
  // The context may already be gone at process exit; GL objects go with it then.
  if (!gpu_->lit) return;
  for (auto& [mesh, g] : gpu_meshes_) {
    glDeleteVertexArrays(1, &g->vao);
    glDeleteBuffers(1, &g->vbo);
    glDeleteBuffers(1, &g->ebo);
    if (g->skin_vbo) glDeleteBuffers(1, &g->skin_vbo);
  }
  for (auto& [name, t] : textures_) glDeleteTextures(1, &t->id);
  for (auto& [features, p] : gpu_->lit_variants) glDeleteProgram(p.program);
  glDeleteProgram(gpu_->shadow);
  glDeleteProgram(gpu_->shadow_skinned);
  glDeleteProgram(gpu_->sky);
  glDeleteProgram(gpu_->line);
  glDeleteProgram(gpu_->sprite);
  glDeleteBuffers(1, &gpu_->instance_vbo);
  glDeleteBuffers(1, &gpu_->joint_first_vbo);
  glDeleteTextures(1, &gpu_->joint_tex);
  glDeleteBuffers(1, &gpu_->line_vbo);
  glDeleteBuffers(1, &gpu_->sprite_vbo);
  glDeleteVertexArrays(1, &gpu_->empty_vao);
  glDeleteVertexArrays(1, &gpu_->line_vao);
  glDeleteVertexArrays(1, &gpu_->sprite_vao);
  glDeleteFramebuffers(2, gpu_->shadow_fbo);
  glDeleteTextures(2, gpu_->shadow_tex);
  glDeleteFramebuffers(1, &gpu_->shadow_cache.fbo);
  glDeleteTextures(1, &gpu_->shadow_cache.tex);
  glDeleteTextures(1, &gpu_->white);
  glDeleteFramebuffers(1, &gpu_->msaa_fbo);
  glDeleteRenderbuffers(1, &gpu_->msaa_color);
  glDeleteRenderbuffers(1, &gpu_->msaa_depth);
}

bool Renderer::bind_scene_target(int width, int height) {
  Gpu& g = *gpu_;
  int max_samples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
  const int samples = std::min(samples_, max_samples);
  if (samples <= 1 || g.msaa_broken) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
  }
  if (!g.msaa_fbo || g.msaa_width != width || g.msaa_height != height || g.msaa_samples != samples) {
    if (!g.msaa_fbo) {
      glGenFramebuffers(1, &g.msaa_fbo);
      glGenRenderbuffers(1, &g.msaa_color);
      glGenRenderbuffers(1, &g.msaa_depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, g.msaa_color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, g.msaa_depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, g.msaa_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.msaa_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g.msaa_depth);
    g.msaa_width = width;
    g.msaa_height = height;
    g.msaa_samples = samples;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      g.msaa_broken = true;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return false;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, g.msaa_fbo);
  return true;
}

bool Renderer::init(std::string* error) {
  Gpu& g = *gpu_;
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer_name = name ? name : "";
  g.software = renderer_name.find("llvmpipe") != std::string::npos || renderer_name.find("softpipe") != std::string::npos ||
               renderer_name.find("SwiftShader") != std::string::npos;
  // A rasteriser on the CPU pays for every sample and shadow texel: one sample, a smaller map.
  if (samples_ < 0) samples_ = g.software ? 1 : 4;
  if (shadow_size_ < 0) shadow_size_ = g.software ? 1024 : 2048;
  // Every feature on: if this builds, each variant with fewer does.
  LitProgram* full = lit_program(kLitFullFeatures, error);
  if (!full) return false;
  g.lit = full->program;
  if (!g.lit) return false;
  const std::string shadow_vertex = std::string(shaders::kModelMatrix) + shaders::kShadowVertex;
  g.shadow = link(shadow_vertex.c_str(), shaders::kShadowFragment, "shadow", error);
  std::string skinned_shadow = shadow_vertex;
  skinned_shadow.insert(0, "#define SKINNED\n");
  g.shadow_skinned = link(skinned_shadow.c_str(), shaders::kShadowFragment, "skinned shadow", error);
  if (!g.shadow_skinned) return false;
  g.shadow_skinned_u.bind(g.shadow_skinned);
  glUseProgram(g.shadow_skinned);
  glUniform1i(g.shadow_skinned_u["u_joints"], static_cast<GLint>(kJointUnit - GL_TEXTURE0));
  g.sky = link(shaders::kSkyVertex, shaders::kSkyFragment, "sky", error);
  g.line = link(shaders::kLineVertex, shaders::kLineFragment, "line", error);
  g.sprite = link(shaders::kSpriteVertex, shaders::kSpriteFragment, "sprite", error);
  if (!g.shadow || !g.sky || !g.line || !g.sprite) return false;
  g.shadow_u.bind(g.shadow);
  g.sky_u.bind(g.sky);
  g.line_u.bind(g.line);
  g.sprite_u.bind(g.sprite);
  glGenBuffers(1, &g.instance_vbo);
  glGenBuffers(1, &g.joint_first_vbo);
  glGenTextures(1, &g.joint_tex);
  glBindTexture(GL_TEXTURE_2D, g.joint_tex);
  // Read texel by texel (float textures filter on neither dialect without an extension).
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenVertexArrays(1, &g.empty_vao);
  glGenVertexArrays(1, &g.line_vao);
  glGenBuffers(1, &g.line_vbo);
  glBindVertexArray(g.line_vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.line_vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
  // Sprites: position, corner (-1..1 across the sprite), colour.
  glGenVertexArrays(1, &g.sprite_vao);
  glGenBuffers(1, &g.sprite_vbo);
  glBindVertexArray(g.sprite_vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.sprite_vbo);
  constexpr GLsizei kSpriteStride = 9 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kSpriteStride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kSpriteStride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, kSpriteStride, reinterpret_cast<void*>(5 * sizeof(float)));
  glBindVertexArray(0);
  glGenTextures(1, &g.white);
  glBindTexture(GL_TEXTURE_2D, g.white);
  const uint32_t white = 0xffffffffu;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  set_shadow_map_size(shadow_size_);
  return true;
}

void Renderer::set_shadow_map_size(int texels) {
  shadow_size_ = std::max(0, texels);
  Gpu& g = *gpu_;
  if (!g.lit) return;  // applied at init
  ShadowCache& cache = g.shadow_cache;
  for (GLuint* tex : {&g.shadow_tex[0], &g.shadow_tex[1], &cache.tex})
    if (*tex) glDeleteTextures(1, tex);
  for (GLuint* fbo : {&g.shadow_fbo[0], &g.shadow_fbo[1], &cache.fbo})
    if (*fbo) glDeleteFramebuffers(1, fbo);
  g.shadow_tex[0] = g.shadow_tex[1] = g.shadow_fbo[0] = g.shadow_fbo[1] = cache.tex = cache.fbo = 0;
  cache.valid = false;
  g.shadow_size = shadow_size_;
  if (!shadow_size_) return;
  // The frame's maps and the still casters' map, alike so that one is copied into the others.
  for (auto [tex, fbo] : {std::pair{&g.shadow_tex[0], &g.shadow_fbo[0]}, std::pair{&g.shadow_tex[1], &g.shadow_fbo[1]},
                          std::pair{&cache.tex, &cache.fbo}}) {
    glGenTextures(1, tex);
    glBindTexture(GL_TEXTURE_2D, *tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadow_size_, shadow_size_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);  // the format and type pair both dialects accept
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, *tex, 0);
    const GLenum no_colour = GL_NONE;  // glDrawBuffer is desktop GL only
    glDrawBuffers(1, &no_colour);
    glReadBuffer(GL_NONE);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Renderer::LitProgram* Renderer::lit_program(unsigned features, std::string* error) {
  Gpu& g = *gpu_;
  auto it = g.lit_variants.find(features);
  if (it != g.lit_variants.end()) return it->second.program ? &it->second : nullptr;
  std::string vertex = std::string(shaders::kModelMatrix) + shaders::kLitVertex, fragment = shaders::kLitFragment;
  vertex.insert(0, lit_defines(features));
  fragment.insert(0, lit_defines(features));
  LitProgram& p = g.lit_variants[features];
  std::string why;
  p.program = link(vertex.c_str(), fragment.c_str(), "lit", &why);
  if (!p.program) {
    if (error) *error = why;
    else debug_log(why);  // once: the failed variant stays in the table
    return nullptr;
  }
  p.u.bind(p.program);
  return &p;
}

void Renderer::use_lit(LitProgram& p) {
  Gpu& g = *gpu_;
  glUseProgram(p.program);
  if (p.frame == g.frame) return;
  p.frame = g.frame;
  const LitFrame& f = g.lit_frame;
  glUniformMatrix4fv(p.u["u_view_proj"], 1, GL_FALSE, glm::value_ptr(f.view_proj));
  glUniformMatrix4fv(p.u["u_light_view_proj"], 1, GL_FALSE, glm::value_ptr(f.light_view_proj));
  glUniform3fv(p.u["u_camera"], 1, glm::value_ptr(f.camera));
  glUniform3fv(p.u["u_sun_dir"], 1, glm::value_ptr(f.sun_dir));
  glUniform3fv(p.u["u_sun_color"], 1, glm::value_ptr(f.sun_color));
  glUniform3fv(p.u["u_sky_top"], 1, glm::value_ptr(f.sky_top));
  glUniform3fv(p.u["u_sky_horizon"], 1, glm::value_ptr(f.sky_horizon));
  glUniform3fv(p.u["u_sky_ground"], 1, glm::value_ptr(f.sky_ground));
  glUniform1f(p.u["u_night"], f.night);
  glUniform3fv(p.u["u_fog_color"], 1, glm::value_ptr(f.fog_color));
  glUniform1f(p.u["u_fog_density"], f.fog_density);
  glUniform2f(p.u["u_shadow_texel"], f.shadow_texel, f.shadow_texel);
  glUniform1i(p.u["u_texture"], 0);
  glUniform1i(p.u["u_shadow_map"], 1);
  glUniform1i(p.u["u_facade"], 2);
  glUniform1i(p.u["u_joints"], static_cast<GLint>(kJointUnit - GL_TEXTURE0));
  glUniform1i(p.u["u_point_count"], static_cast<int>(f.points.size()));
  static const char* const kPosition[] = {"u_point_position[0]", "u_point_position[1]", "u_point_position[2]",
                                          "u_point_position[3]", "u_point_position[4]", "u_point_position[5]",
                                          "u_point_position[6]", "u_point_position[7]"};
  static const char* const kColor[] = {"u_point_color[0]", "u_point_color[1]", "u_point_color[2]", "u_point_color[3]",
                                       "u_point_color[4]", "u_point_color[5]", "u_point_color[6]", "u_point_color[7]"};
  static const char* const kRange[] = {"u_point_range[0]", "u_point_range[1]", "u_point_range[2]", "u_point_range[3]",
                                       "u_point_range[4]", "u_point_range[5]", "u_point_range[6]", "u_point_range[7]"};
  for (size_t i = 0; i < f.points.size() && i < 8; ++i) {
    glUniform3fv(p.u[kPosition[i]], 1, glm::value_ptr(f.points[i].position));
    glUniform3fv(p.u[kColor[i]], 1, glm::value_ptr(f.points[i].color));
    glUniform1f(p.u[kRange[i]], f.points[i].range);
  }
}

Renderer::GpuMesh* Renderer::gpu_mesh(const MeshData& mesh) {
  auto& slot = gpu_meshes_[&mesh];
  if (slot) return slot.get();
  slot = std::make_unique<GpuMesh>();
  glGenVertexArrays(1, &slot->vao);
  glGenBuffers(1, &slot->vbo);
  glGenBuffers(1, &slot->ebo);
  glBindVertexArray(slot->vao);
  glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot->ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(),
               GL_STATIC_DRAW);
  for (GLuint i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(3 + i);
    glVertexAttribDivisor(3 + i, 1);
  }
  if (const MeshSkin* skin = mesh.skin.get(); skin && skin->joints.size() == mesh.vertices.size()) {
    struct SkinVertex {
      glm::u8vec4 joints;
      Vec4 weights;
    };
    std::vector<SkinVertex> skin_vertices(mesh.vertices.size());
    for (size_t i = 0; i < skin_vertices.size(); ++i) {
      skin_vertices[i] = {skin->joints[i], skin->weights[i]};
      // A joint without weight may name any number: the body's first joint keeps its read inside the body's own.
      for (int c = 0; c < 4; ++c)
        if (!(skin_vertices[i].weights[c] > 0)) skin_vertices[i].joints[c] = 0;
    }
    glGenBuffers(1, &slot->skin_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, slot->skin_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin_vertices.size() * sizeof(SkinVertex)), skin_vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(SkinVertex), reinterpret_cast<void*>(offsetof(SkinVertex, joints)));
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(SkinVertex), reinterpret_cast<void*>(offsetof(SkinVertex, weights)));
    glEnableVertexAttribArray(9);
    glVertexAttribDivisor(9, 1);
  }
  glBindVertexArray(0);
  return slot.get();
}

Renderer::Texture& Renderer::load_texture(const TextureRef& ref) {
  auto it = textures_.find(ref.name);
  if (it != textures_.end()) return *it->second;
  auto t = std::make_unique<Texture>();
  t->id = gpu_->white;
  const std::string& n = ref.name;
  std::filesystem::path file;
  std::string why;
  std::error_code ec;
  // Names come from materials, widgets and the ads SDK: all kept inside content/textures.
  if (!resolve_inside(content_dir_ / "textures", n, file, &why)) {
    debug_log("texture " + why);
  } else if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec)) {
    debug_log("textures/" + n + ": not a regular file");  // a FIFO would block the frame for good
  } else {
    int w = 0, h = 0, channels = 0;
    const std::string path = file.string();
    stbi_set_flip_vertically_on_load(1);
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
      // stb's reason can be empty (a PNG cut short after its header): say something either way.
      const char* reason = stbi_failure_reason();
      debug_log("textures/" + n + ": " + (reason && *reason ? reason : "cannot read the image (cut short or damaged)"));
    } else {
      GLuint id = 0;
      glGenTextures(1, &id);
      glBindTexture(GL_TEXTURE_2D, id);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
      glGenerateMipmap(GL_TEXTURE_2D);
      // One mip level per lookup on a CPU rasteriser (half the taps); blending two levels elsewhere.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, gpu_->software ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
      // Walls and streets are seen at grazing angles; where the GPU filters anisotropically
      // (and is not the CPU, for which each extra tap is dear) they stay sharp without shimmer.
      if (!gpu_->software && gl_has_extension("GL_EXT_texture_filter_anisotropic")) {
        float most = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(8.0f, most));
      }
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      stbi_image_free(pixels);
      t->id = id;
      t->size = {w, h};
    }
  }
  return *textures_.emplace(n, std::move(t)).first->second;
}

unsigned Renderer::texture(const TextureRef& ref) { return ref.is_set() ? load_texture(ref).id : gpu_->white; }

glm::ivec2 Renderer::texture_size(const TextureRef& ref) { return ref.is_set() ? load_texture(ref).size : glm::ivec2(1); }

namespace {

template <class List, class Pass>
int add_in_order(List& list, int id, int order, Pass pass) {
  list.push_back({id, order, std::move(pass)});
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  return id;
}

}  // namespace

int Renderer::add_overlay(int order, OverlayPass pass) {
  return add_in_order(overlays_, next_overlay_id_++, order, std::move(pass));
}

int Renderer::add_scene_overlay(int order, OverlayPass pass) {
  return add_in_order(scene_overlays_, next_overlay_id_++, order, std::move(pass));
}

void Renderer::remove_overlay(int id) {
  std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
  std::erase_if(scene_overlays_, [id](const Overlay& o) { return o.id == id; });
}

const MeshData* Renderer::coarse_body(const MeshData& mesh) {
  auto& slot = coarse_bodies_[&mesh];
  if (!slot) slot = coarse_copy(mesh, kCoarseBodyCell);
  return slot.get();
}

void Renderer::cull(const DrawList& list, const glm::mat4& view_proj, int height) {
  items_.clear();
  shadow_items_.clear();
  coarse_draws_.clear();
  coarse_draws_.reserve(list.meshes.size());  // the items point into it
  const Frustum view(view_proj);
  // A body's height in pixels is its height in metres over its distance, times this.
  const float pixels_per_unit_angle =
      static_cast<float>(height) / (2 * std::tan(glm::radians(std::clamp(list.view.field_of_view, 1.0f, 179.0f)) * 0.5f));
  for (const DrawGroup& group : list.groups) {
    const bool seen = view.sees(group.centre, group.extent);
    const uint32_t end = std::min<uint32_t>(group.first + group.count, static_cast<uint32_t>(list.meshes.size()));
    for (uint32_t i = group.first; i < end; ++i) {
      const MeshDraw& d = list.meshes[i];
      if (!d.mesh || !d.material || d.material->shader == MaterialShader::Sky) continue;
      if (d.submesh < 0 || static_cast<size_t>(d.submesh) >= d.mesh->submeshes.size()) continue;
      if (d.joint_count > 0 && (!d.mesh->skin || static_cast<size_t>(d.joint_count) < d.mesh->skin->joint_names.size() ||
                                d.joints_first < 0 ||
                                static_cast<size_t>(d.joints_first) + static_cast<size_t>(d.joint_count) > list.joints.size()))
        continue;
      if (d.joint_count > 0) {
        // A shadow in the map's texels and a body a few dozen pixels tall show none of the
        // full body's detail; its coarse copy bends a fraction of the vertices.
        coarse_draws_.push_back(d);
        coarse_draws_.back().mesh = coarse_body(*d.mesh);
        const MeshDraw* coarse = &coarse_draws_.back();
        if (d.cast_shadows) shadow_items_.push_back(coarse);
        if (!seen) continue;
        Vec3 centre, extent;
        world_bounds(*d.mesh, d.model, centre, extent);
        const float distance = std::max(glm::distance(centre, list.view.eye), 1e-3f);
        items_.push_back(2 * extent.y / distance * pixels_per_unit_angle < kCoarseBodyPixels ? coarse : &d);
        continue;
      }
      if (d.cast_shadows) shadow_items_.push_back(&d);
      if (seen) items_.push_back(&d);
    }
    if (seen) ++stats_.objects_drawn;
    else ++stats_.objects_culled;
  }
}

void Renderer::sort_items(std::vector<const MeshDraw*>& items, bool shadow_pass) {
  // Same mesh and material side by side: each run is one instanced draw. Colours with alpha go last, blended.
  std::sort(items.begin(), items.end(), [shadow_pass](const MeshDraw* pa, const MeshDraw* pb) {
    const MeshDraw& a = *pa;
    const MeshDraw& b = *pb;
    // Skinned bodies after the rigid meshes: their program is another.
    const bool sa = a.joint_count > 0, sb = b.joint_count > 0;
    if (sa != sb) return sb;
    if (!shadow_pass) {
      const bool ta = a.material->color.a < 1, tb = b.material->color.a < 1;
      if (ta != tb) return tb;
      if (a.material != b.material) return a.material < b.material;
    }
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.submesh != b.submesh) return a.submesh < b.submesh;
    return a.joints_first < b.joints_first;
  });
}

void Renderer::draw_batches(std::vector<const MeshDraw*>& items, bool shadow_pass) {
  Gpu& g = *gpu_;
  sort_items(items, shadow_pass);
  std::vector<glm::mat4>& models = models_;
  models.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) models[i] = items[i]->model;
  glBindBuffer(GL_ARRAY_BUFFER, g.instance_vbo);
  if (models.size() > g.instance_capacity) {
    g.instance_capacity = std::max<size_t>(models.size() * 2, 256);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.instance_capacity * sizeof(glm::mat4)), nullptr, GL_STREAM_DRAW);
  }
  if (!models.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(models.size() * sizeof(glm::mat4)), models.data());
  // Skinned bodies sit at the end (see sort_items); each instance is told where its joints start.
  const auto first_skinned = static_cast<size_t>(
      std::find_if(items.begin(), items.end(), [](const MeshDraw* d) { return d->joint_count > 0; }) - items.begin());
  std::vector<float>& joint_firsts = joint_firsts_;
  joint_firsts.clear();
  for (size_t i = first_skinned; i < items.size(); ++i) joint_firsts.push_back(static_cast<float>(items[i]->joints_first));
  if (!joint_firsts.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, g.joint_first_vbo);
    if (joint_firsts.size() > g.joint_first_capacity) {
      g.joint_first_capacity = std::max<size_t>(joint_firsts.size() * 2, 256);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.joint_first_capacity * sizeof(float)), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(joint_firsts.size() * sizeof(float)), joint_firsts.data());
  }

  const Material* bound = nullptr;
  bool bound_skinned = false, skinned_depth = false;
  LitProgram* program = nullptr;
  const bool shadows = g.lit_frame.shadows, points = !g.lit_frame.points.empty();
  for (size_t i = 0; i < items.size();) {
    // Skinned bodies sharing a mesh are instances too: each reads its own joints.
    size_t end = i + 1;
    while (end < items.size() && (items[end]->joint_count > 0) == (items[i]->joint_count > 0) &&
           items[end]->mesh == items[i]->mesh && items[end]->submesh == items[i]->submesh &&
           (shadow_pass || items[end]->material == items[i]->material))
      ++end;
    const MeshDraw& item = *items[i];
    const bool skinned = item.joint_count > 0;
    if (shadow_pass && skinned && !skinned_depth) {
      glUseProgram(g.shadow_skinned);
      glUniformMatrix4fv(g.shadow_skinned_u["u_light_view_proj"], 1, GL_FALSE, glm::value_ptr(g.depth_view_proj));
      skinned_depth = true;
    }
    if (!shadow_pass && (item.material != bound || skinned != bound_skinned)) {
      const Material& m = *item.material;
      bound = item.material;
      bound_skinned = skinned;
      LitProgram* p = lit_program(lit_features(m, shadows, !g.software, points, skinned), nullptr);
      if (!p) p = lit_program(kLitFullFeatures | (skinned ? kLitSkinned : 0), nullptr);
      if (!p) break;  // logged once
      if (p != program) use_lit(*p);
      program = p;
      Uniforms& u = p->u;
      glUniform4fv(u["u_color"], 1, glm::value_ptr(m.color));
      glUniform3fv(u["u_emission"], 1, glm::value_ptr(rgb(m.emission)));
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, texture(m.texture));
      glUniform2fv(u["u_tiling"], 1, glm::value_ptr(m.tiling));
      glUniform3fv(u["u_pattern_color"], 1, glm::value_ptr(rgb(m.patternColor)));
      glUniform2fv(u["u_pattern_size"], 1, glm::value_ptr(glm::max(m.patternSize, Vec2(0.05f))));
      glUniform1f(u["u_smoothness"], m.smoothness);
      if (m.color.a < 1) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      } else {
        glDisable(GL_BLEND);
      }
    }
    GpuMesh* gm = gpu_mesh(*item.mesh);
    glBindVertexArray(gm->vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.instance_vbo);
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                            reinterpret_cast<void*>(i * sizeof(glm::mat4) + c * sizeof(Vec4)));
    if (skinned) {
      glBindBuffer(GL_ARRAY_BUFFER, g.joint_first_vbo);
      glVertexAttribPointer(9, 1, GL_FLOAT, GL_FALSE, sizeof(float), reinterpret_cast<void*>((i - first_skinned) * sizeof(float)));
    }
    const SubMesh& sub = item.mesh->submeshes[static_cast<size_t>(item.submesh)];
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sub.index_count), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(sub.first_index * sizeof(uint32_t)), static_cast<GLsizei>(end - i));
    ++stats_.draw_calls;
    if (!shadow_pass) {
      ++stats_.batches;
      stats_.triangles += static_cast<int64_t>(sub.index_count / 3) * static_cast<int64_t>(end - i);
    }
    i = end;
  }
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

void Renderer::draw_sky(const Material& sky, const glm::mat4& inv_view_proj, const Vec3& camera, const Vec3& sun_dir) {
  Gpu& g = *gpu_;
  glUseProgram(g.sky);
  glUniformMatrix4fv(g.sky_u["u_inv_view_proj"], 1, GL_FALSE, glm::value_ptr(inv_view_proj));
  glUniform3fv(g.sky_u["u_camera"], 1, glm::value_ptr(camera));
  glUniform3fv(g.sky_u["u_top"], 1, glm::value_ptr(rgb(sky.top)));
  glUniform3fv(g.sky_u["u_horizon"], 1, glm::value_ptr(rgb(sky.horizon)));
  glUniform3fv(g.sky_u["u_ground"], 1, glm::value_ptr(rgb(sky.ground)));
  glUniform4fv(g.sky_u["u_sun"], 1, glm::value_ptr(sky.sun));
  glUniform3fv(g.sky_u["u_sun_dir"], 1, glm::value_ptr(sun_dir));
  glUniform1f(g.sky_u["u_stars"], sky.stars);
  // Drawn after the opaque meshes at the far plane: only the pixels nothing covers are shaded.
  glDepthMask(GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(g.empty_vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.draw_calls;
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void Renderer::draw_lines(const DrawList& list, const glm::mat4& view_proj, const Vec3& camera) {
  Gpu& g = *gpu_;
  std::vector<Vec3>& strip = strip_;
  for (const LineDraw& line : list.lines) {
    if (line.count < 2 || line.first + line.count > list.line_points.size()) continue;
    const Vec3* points = list.line_points.data() + line.first;
    strip.clear();
    // A ribbon facing the camera: each segment widened across its own direction and the view ray.
    const float half = std::max(line.width, 0.0f) * 0.5f;
    for (uint32_t i = 0; i + 1 < line.count; ++i) {
      const Vec3 a = points[i], b = points[i + 1];
      const Vec3 along = b - a;
      Vec3 side = glm::cross(along, camera - (a + b) * 0.5f);
      if (glm::dot(side, side) < 1e-12f) continue;
      side = glm::normalize(side) * half;
      for (const Vec3& p : {a - side, a + side, b + side, a - side, b + side, b - side}) strip.push_back(p);
    }
    if (strip.empty()) continue;
    glUseProgram(g.line);
    glUniformMatrix4fv(g.line_u["u_view_proj"], 1, GL_FALSE, glm::value_ptr(view_proj));
    const Color c = line.color;
    glUniform4fv(g.line_u["u_color"], 1, glm::value_ptr(c));
    if (c.a < 1) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDisable(GL_CULL_FACE);
    glBindVertexArray(g.line_vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.line_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(strip.size() * sizeof(Vec3)), strip.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(strip.size()));
    ++stats_.draw_calls;
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
  }
  glBindVertexArray(0);
}

namespace {

void push_sprite_vertex(std::vector<float>& out, const Vec3& p, float cx, float cy, const Color& c) {
  out.insert(out.end(), {p.x, p.y, p.z, cx, cy, c.r, c.g, c.b, c.a});
}

/// Two triangles from corner `o` along `u` and `v`; corners read -1..1 across.
void push_sprite(std::vector<float>& out, const Vec3& o, const Vec3& u, const Vec3& v, const Color& c) {
  push_sprite_vertex(out, o, -1, -1, c);
  push_sprite_vertex(out, o + u, 1, -1, c);
  push_sprite_vertex(out, o + u + v, 1, 1, c);
  push_sprite_vertex(out, o, -1, -1, c);
  push_sprite_vertex(out, o + u + v, 1, 1, c);
  push_sprite_vertex(out, o + v, -1, 1, c);
}

}  // namespace

void Renderer::draw_particles(const DrawList& list, const glm::mat4& view_proj, const glm::mat4& view) {
  if (list.particles.empty()) return;
  // The view's right and up in world space face every sprite to the camera.
  const Vec3 right(view[0][0], view[1][0], view[2][0]);
  const Vec3 up(view[0][1], view[1][1], view[2][1]);
  std::vector<float>& v = sprite_vertices_;
  v.clear();
  for (const ParticleDraw& p : list.particles) {
    const float half = std::max(p.size, 0.0f) * 0.5f;
    if (half <= 0 || p.color.a <= 0) continue;
    push_sprite(v, p.position - (right + up) * half, right * (2 * half), up * (2 * half), p.color);
  }
  if (v.empty()) return;
  glDepthMask(GL_FALSE);
  draw_sprites(view_proj, true);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void Renderer::draw_quads(const DrawList& list, int width, int height) {
  if (list.quads.empty()) return;
  std::vector<float>& v = sprite_vertices_;
  v.clear();
  for (const QuadDraw& q : list.quads) {
    if (q.color.a <= 0) continue;
    const Vec2 size = q.max - q.min;
    push_sprite(v, Vec3(q.min, 0), Vec3(size.x, 0, 0), Vec3(0, size.y, 0), q.color);
  }
  if (v.empty()) return;
  // Pixels from the top-left corner to clip space.
  const glm::mat4 pixels = glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
  glDisable(GL_DEPTH_TEST);
  glViewport(0, 0, width, height);
  draw_sprites(pixels, false);
}

void Renderer::draw_sprites(const glm::mat4& to_clip, bool round) {
  Gpu& g = *gpu_;
  const std::vector<float>& v = sprite_vertices_;
  glUseProgram(g.sprite);
  glUniformMatrix4fv(g.sprite_u["u_view_proj"], 1, GL_FALSE, glm::value_ptr(to_clip));
  glUniform1f(g.sprite_u["u_round"], round ? 1.0f : 0.0f);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(g.sprite_vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.sprite_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 9));
  ++stats_.draw_calls;
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

void Renderer::draw_debug_lines(const std::vector<Vec3>& segments, const Color& color, const glm::mat4& view_projection) {
  Gpu& g = *gpu_;
  if (segments.size() < 2 || !g.line) return;
  glUseProgram(g.line);
  glUniformMatrix4fv(g.line_u["u_view_proj"], 1, GL_FALSE, glm::value_ptr(view_projection));
  glUniform4fv(g.line_u["u_color"], 1, glm::value_ptr(color));
  glBindVertexArray(g.line_vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.line_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(segments.size() * sizeof(Vec3)), segments.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(segments.size() / 2 * 2));
  ++stats_.draw_calls;
  glBindVertexArray(0);
  glUseProgram(0);
}

void Renderer::run_scene_overlays(const OverlayFrame& frame) {
  if (scene_overlays_.empty()) return;
  glDisable(GL_CULL_FACE);
  for (const Overlay& o : scene_overlays_) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, frame.width, frame.height);
    glUseProgram(0);
    glBindVertexArray(0);
    o.pass(frame);
  }
  // The next frame's clear must reach the depth buffer again.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
}

void Renderer::run_overlays(const OverlayFrame& frame) {
  if (overlays_.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  for (size_t i = 0; i < overlays_.size(); ++i) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, frame.width, frame.height);
    glUseProgram(0);
    glBindVertexArray(0);
    overlays_[i].pass(frame);
  }
  glDisable(GL_BLEND);
}

void Renderer::upload_joints(const std::vector<glm::mat4>& joints) {
  Gpu& g = *gpu_;
  glActiveTexture(kJointUnit);
  glBindTexture(GL_TEXTURE_2D, g.joint_tex);
  glActiveTexture(GL_TEXTURE0);
  if (joints.empty()) return;
  // The top three rows of each matrix (joint matrices are affine), a texture row per 256 joints.
  const int rows = static_cast<int>((joints.size() + kJointsPerRow - 1) / kJointsPerRow);
  std::vector<Vec4>& texels = joint_texels_;
  texels.assign(static_cast<size_t>(rows) * kJointsPerRow * 3, Vec4(0));
  for (size_t j = 0; j < joints.size(); ++j) {
    const glm::mat4& m = joints[j];
    for (int r = 0; r < 3; ++r) texels[j * 3 + static_cast<size_t>(r)] = Vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
  }
  glActiveTexture(kJointUnit);
  if (rows > g.joint_rows) {
    g.joint_rows = std::max(rows, 2 * g.joint_rows);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kJointsPerRow * 3, g.joint_rows, 0, GL_RGBA, GL_FLOAT, nullptr);
  }
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kJointsPerRow * 3, rows, GL_RGBA, GL_FLOAT, texels.data());
  glActiveTexture(GL_TEXTURE0);
}

void Renderer::keep_nearest_skinned_casters(std::vector<const MeshDraw*>& casters, const Vec3& eye) {
  // A crowd's shadows are the dearest vertices of the frame (every body bent once more); the
  // nearest bodies cast, and far away a missing shadow under a figure of a few pixels is not seen.
  constexpr size_t kMaxSkinnedCasters = 24;
  auto skinned_end = std::stable_partition(casters.begin(), casters.end(), [](const MeshDraw* d) { return d->joint_count == 0; });
  const auto skinned = static_cast<size_t>(casters.end() - skinned_end);
  if (skinned <= kMaxSkinnedCasters) return;
  auto distance = [&](const MeshDraw* d) { return glm::length(Vec3(d->model[3]) - eye); };
  std::nth_element(skinned_end, skinned_end + kMaxSkinnedCasters, casters.end(),
                   [&](const MeshDraw* a, const MeshDraw* b) { return distance(a) < distance(b); });
  casters.erase(skinned_end + kMaxSkinnedCasters, casters.end());
}

unsigned Renderer::draw_shadows(const glm::mat4& light_view_proj, const Vec3& eye) {
  Gpu& g = *gpu_;
  ShadowCache& cache = g.shadow_cache;
  // How long each rigid caster has stood where it is. On the first frame everything counts as
  // settled: the cache then starts with the whole city, and what moves leaves it a frame later.
  const uint64_t frame = ++cache.frame;
  const uint64_t new_since = cache.casters.empty() ? frame - kSettledFrames : frame;
  for (const MeshDraw* d : shadow_items_)
    if (d->joint_count == 0) cache.casters.try_emplace(caster_key(*d), ShadowCache::Seen{new_since, frame}).first->second.last = frame;
  std::erase_if(cache.casters, [frame](const auto& c) { return c.second.last != frame; });

  const Frustum light_box(light_view_proj);
  std::erase_if(shadow_items_, [&](const MeshDraw* it) {
    Vec3 c, e;
    world_bounds(*it->mesh, it->model, c, e);
    return !light_box.sees(c, e);
  });
  keep_nearest_skinned_casters(shadow_items_, eye);

  // Redrawn when the box or the sun changed, when a cached caster moved or went, or when one
  // that has come to rest is still drawn every frame.
  bool redraw = !cache.valid || cache.light_view_proj != light_view_proj;
  for (size_t i = 0; i < cache.keys.size() && !redraw; ++i) redraw = !cache.casters.contains(cache.keys[i]);
  std::vector<const MeshDraw*>& still = g.still_casters;
  std::vector<const MeshDraw*>& moving = g.moving_casters;
  still.clear();
  moving.clear();
  shadow_keys_.clear();
  for (const MeshDraw* d : shadow_items_) {
    if (d->joint_count > 0) {
      moving.push_back(d);
      continue;
    }
    const uint64_t key = caster_key(*d);
    const bool cached = std::binary_search(cache.keys.begin(), cache.keys.end(), key);
    const bool settled = frame - cache.casters.at(key).since >= kSettledFrames;
    if (!cached && settled) redraw = true;
    if (cached || settled) {
      still.push_back(d);
      shadow_keys_.push_back(key);
    } else {
      moving.push_back(d);
    }
  }
  // A redraw takes every settled caster; without one, the still list is what the cache holds.
  if (redraw) {
    std::vector<const MeshDraw*> keep;
    keep.reserve(still.size());
    std::vector<uint64_t> keys;
    keys.reserve(still.size());
    for (size_t i = 0; i < still.size(); ++i) {
      if (frame - cache.casters.at(shadow_keys_[i]).since >= kSettledFrames) {
        keep.push_back(still[i]);
        keys.push_back(shadow_keys_[i]);
      } else {
        moving.push_back(still[i]);
      }
    }
    still.swap(keep);
    std::sort(keys.begin(), keys.end());
    cache.keys.swap(keys);
  }

  auto draw_casters = [&](std::vector<const MeshDraw*>& casters) {
    glUseProgram(g.shadow);
    glUniformMatrix4fv(g.shadow_u["u_light_view_proj"], 1, GL_FALSE, glm::value_ptr(light_view_proj));
    g.depth_view_proj = light_view_proj;
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glDisable(GL_CULL_FACE);  // planes and open meshes cast too
    draw_batches(casters, true);
    stats_.shadow_casters += static_cast<int>(casters.size());
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
  };
  glViewport(0, 0, g.shadow_size, g.shadow_size);
  const int size = g.shadow_size;
  if (redraw) {
    glBindFramebuffer(GL_FRAMEBUFFER, cache.fbo);
    glClear(GL_DEPTH_BUFFER_BIT);
    draw_casters(still);
    cache.valid = true;
    cache.light_view_proj = light_view_proj;
    cache.dirty[0] = cache.dirty[1] = {0, 0, size, size};  // the frame maps are all out of date
  }
  if (moving.empty()) return cache.tex;
  // The frame's map is the kept one with the last moving casters drawn over it: only the texels
  // they covered are copied back from the kept map (a whole copy was the calling thread's
  // dearest step), then this frame's moving casters are drawn over it.
  const int turn = g.shadow_turn = 1 - g.shadow_turn;
  const glm::ivec4& d = cache.dirty[turn];
  if (d.z > d.x && d.w > d.y) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, cache.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.shadow_fbo[turn]);
    glBlitFramebuffer(d.x, d.y, d.z, d.w, d.x, d.y, d.z, d.w, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, g.shadow_fbo[turn]);
  draw_casters(moving);
  // Where they fell, in texels (with two to spare for the depth offset and the filtered taps).
  glm::vec2 low(static_cast<float>(size)), high(0);
  for (const MeshDraw* m : moving) {
    Vec3 c, e;
    world_bounds(*m->mesh, m->model, c, e);
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 p = c + e * Vec3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
      const glm::vec2 t = (Vec2(light_view_proj * Vec4(p, 1)) * 0.5f + 0.5f) * static_cast<float>(size);
      low = glm::min(low, t);
      high = glm::max(high, t);
    }
  }
  cache.dirty[turn] = glm::clamp(glm::ivec4(glm::floor(low) - 2.0f, glm::ceil(high) + 2.0f), 0, size);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return g.shadow_tex[turn];
}

void Renderer::cull_and_sort(const DrawList& list, int width, int height) {
  stats_ = {};
  cull(list, view_matrices(list.view, width, height).view_projection, height);
  sort_items(items_, false);
  sort_items(shadow_items_, true);
}

void Renderer::render(const DrawList& list, int width, int height) {
  stats_ = {};
  Gpu& g = *gpu_;
  if (!g.lit || width <= 0 || height <= 0) return;
  upload_joints(list.joints);

  const ViewMatrices vm = view_matrices(list.view, width, height);
  const Vec3 eye = list.view.eye;
  const glm::mat4& view_proj = vm.view_projection;
  const float far_clip = vm.far_clip;
  const Color background = list.view.background;
  view_projection_ = view_proj;

  // Lights: the brightest active sun, and the point lights nearest the camera.
  Vec3 sun_dir = glm::normalize(Vec3(-0.4f, -0.75f, 0.5f));
  Vec3 sun_color(0);
  float best_sun = -1;
  struct Point {
    Vec3 position, color;
    float range, distance;
  };
  std::vector<Point> points;
  for (const LightDraw& l : list.lights) {
    if (l.kind == LightKind::Directional) {
      if (l.intensity > best_sun) {
        best_sun = l.intensity;
        sun_dir = glm::normalize(l.direction);
        sun_color = l.color * l.intensity;
      }
    } else {
      points.push_back({l.position, l.color * l.intensity, std::max(l.range, 0.01f), glm::length(l.position - eye)});
    }
  }
  std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.distance < b.distance; });
  if (points.size() > 8) points.resize(8);

  const Material* sky = list.sky && list.sky->shader == MaterialShader::Sky ? list.sky : nullptr;

  cull(list, view_proj, height);

  // The sun's shadow box follows the camera: it covers what is near, where shadows read. It
  // moves in whole steps of its texels, so the still casters' shadows can be kept between steps.
  const float reach = std::min(far_clip, 70.0f);
  const Vec3 look = list.view.forward;
  const Vec3 focus = eye + look * (reach * 0.4f);
  const Vec3 up = std::abs(sun_dir.y) > 0.99f ? kForward : kUp;
  const glm::mat4 light_turn = glm::lookAt(Vec3(0), sun_dir, up);
  const float box_step = 2 * reach / static_cast<float>(std::max(g.shadow_size, 1)) * kShadowStepTexels;
  const Vec3 box_centre = glm::round(Vec3(light_turn * Vec4(focus, 1)) / box_step) * box_step;
  // The light's eye 150 m back from the box's centre along the sunlight.
  const glm::mat4 light_view = glm::translate(glm::mat4(1), -box_centre - Vec3(0, 0, 150)) * light_turn;
  const glm::mat4 light_proj = glm::ortho(-reach, reach, -reach, reach, 1.0f, 300.0f);
  const glm::mat4 light_view_proj = light_proj * light_view;
  const bool shadows = g.shadow_size > 0 && glm::length(sun_color) > 0;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Meshes wind counter-clockwise seen from outside; the mirrored x of the projection turns that clockwise on screen.
  glFrontFace(GL_CW);

  const unsigned shadow_map = shadows ? draw_shadows(light_view_proj, eye) : 0;

  const bool multisampled = bind_scene_target(width, height);
  glViewport(0, 0, width, height);
  glClearColor(background.r, background.g, background.b, 1);
  // A sky covers every pixel the meshes leave: only depth needs clearing then.
  glClear(sky ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // The scene, lit by the sun, the sky's ambient and the point lights.
  LitFrame& lf = g.lit_frame;
  ++g.frame;
  lf.view_proj = view_proj;
  lf.light_view_proj = light_view_proj;
  lf.camera = eye;
  lf.sun_dir = sun_dir;
  lf.sun_color = sun_color;
  lf.sky_top = sky ? rgb(sky->top) : rgb(background);
  lf.sky_horizon = sky ? rgb(sky->horizon) : rgb(background);
  lf.sky_ground = sky ? rgb(sky->ground) : rgb(background) * 0.5f;
  lf.fog_color = lf.sky_horizon;
  if (sky && sky->ambient.a > 0) {
    // An explicit ambient (a moonlit night) lights the scene more than the sky's dark gradient would.
    const Vec3 a = rgb(sky->ambient) * sky->ambient.a;
    lf.sky_top = a * 1.2f;
    lf.sky_horizon = a;
    lf.sky_ground = a * 0.6f;
  }
  lf.night = sky ? std::clamp(sky->stars, 0.0f, 1.0f) : 0.0f;
  lf.fog_density = 1.6f / std::max(far_clip, 1.0f);
  lf.shadows = shadows;
  lf.shadow_texel = 1.0f / static_cast<float>(std::max(g.shadow_size, 1));
  lf.points.clear();
  for (const Point& p : points) lf.points.push_back({p.position, p.color, p.range});
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadow_map);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, texture(TextureRef{{"facades/bays.png"}}));
  // Opaque first, near to far; then the sky where they left the far plane; then what blends.
  const auto first_blended = std::stable_partition(items_.begin(), items_.end(), [](const MeshDraw* it) { return it->material->color.a >= 1; });
  std::vector<const MeshDraw*> blended(first_blended, items_.end());
  items_.erase(first_blended, items_.end());
  // Depth first: the opaque meshes' nearest surfaces, so the lit pass shades each pixel once
  // (the city's walls stand in front of one another; without this most pixels were shaded twice).
  glUseProgram(g.shadow);
  glUniformMatrix4fv(g.shadow_u["u_light_view_proj"], 1, GL_FALSE, glm::value_ptr(view_proj));
  g.depth_view_proj = view_proj;
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // Only the plain shapes go into it (boxes and planes: walls, roads, roofs), which cover most
  // of the frame with a few triangles each. Detailed models (cars, lamps, bodies) cover little
  // of it, and going through their many triangles once more on the calling thread costs more
  // than the pixels it would spare.
  depth_items_.clear();
  rest_items_.clear();
  for (const MeshDraw* d : items_) {
    const bool plain = d->joint_count == 0 &&
                       d->mesh->submeshes[static_cast<size_t>(d->submesh)].index_count <= 3 * kDepthPassTriangles;
    (plain ? depth_items_ : rest_items_).push_back(d);
  }
  draw_batches(depth_items_, true);
  // On a CPU rasteriser its threads start on the depth pass while this thread goes through the
  // lit pass's vertices (they would otherwise wait for the whole frame to be handed over). Not on
  // a GPU that draws in tiles (a phone's), where a flush in mid-frame writes every tile out, nor
  // when frames overlap: there the rasteriser is still on the last frame (set_frames_overlap).
  if (g.software && !frames_overlap_) glFlush();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // What the depth pass drew has its depth already: the lit pass only tests against it. The
  // rest then writes its own.
  glDepthMask(GL_FALSE);
  draw_batches(depth_items_, false);
  glDepthMask(GL_TRUE);
  draw_batches(rest_items_, false);
  if (sky) draw_sky(*sky, glm::inverse(view_proj), eye, sun_dir);
  draw_batches(blended, false);
  draw_lines(list, view_proj, eye);
  draw_particles(list, view_proj, vm.view);
  glActiveTexture(GL_TEXTURE0);
  OverlayFrame frame;
  frame.width = width;
  frame.height = height;
  frame.view_projection = view_proj;
  run_scene_overlays(frame);
  if (multisampled) {
    // Resolve into the window; overlays then draw on it directly.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msaa_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  draw_quads(list, width, height);
  run_overlays(frame);
}

void Renderer::finish() const { glFinish(); }

bool Renderer::world_to_pixel(const Vec3& world, int width, int height, Vec2& pixel) const {
  const Vec4 clip = view_projection_ * Vec4(world, 1);
  if (clip.w <= 1e-6f) return false;
  const Vec3 ndc = Vec3(clip) / clip.w;
  pixel = Vec2((ndc.x * 0.5f + 0.5f) * static_cast<float>(width), (0.5f - ndc.y * 0.5f) * static_cast<float>(height));
  return true;
}

std::vector<uint8_t> Renderer::read_pixels(int width, int height) const {
  std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  if (rows.empty()) return rows;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL reads bottom row first.
  const size_t stride = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> flipped(rows.size());
  for (int y = 0; y < height; ++y)
    std::copy_n(rows.data() + static_cast<size_t>(height - 1 - y) * stride, stride, flipped.data() + static_cast<size_t>(y) * stride);
  return flipped;
}

bool Renderer::write_png(const std::filesystem::path& file, int width, int height, std::string* error) const {
  std::vector<uint8_t> pixels = read_pixels(width, height);
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // a screenshot is opaque
  stbi_flip_vertically_on_write(0);
  // Encoded in memory and written here: stb's own file writer does not check
  // its writes, so a full disk gave a cut PNG and no error.
  std::string png;
  auto append = [](void* out, void* data, int size) { static_cast<std::string*>(out)->append(static_cast<const char*>(data), size_t(size)); };
  if (pixels.empty() || !stbi_write_png_to_func(append, &png, width, height, 4, pixels.data(), width * 4)) {
    if (error) *error = "cannot write the screenshot " + file.string();
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(png.data(), std::streamsize(png.size()));
  out.flush();
  if (!out) {
    if (error) *error = "cannot write the screenshot " + file.string() + " (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

}  // namespace sky
