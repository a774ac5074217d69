/*
 * Holds the GLSL text of the renderer's passes as string constants, split into pieces that are
 * joined before compiling. The lit and shadow vertex stages call model_matrix() without defining
 * it, so the model matrix piece has to come before them in the same stage. A lit vertex stage and
 * its fragment stage must be built with the same PATTERN value, because the pattern varyings exist
 * on both sides only when it is not 0. The sky, line and sprite stages need no such piece and get
 * their positions straight from the vertex index or from world points. Attribute locations and
 * uniform names are the contract with the C++ side, so changing one here means changing its caller
 * too.
 */
#include "platform/render/shaders.h"

namespace sky::shaders {

// A mat4 attribute takes four locations, so a_model fills 3 to 6 and the joints start at 7. With
// a_joint_first 250 and joint 10, j is 260, which reads texels 12, 13 and 14 of row 1. The fetched
// rows are passed to mat4 as columns, hence the transpose. The bottom row is set to 0, 0, 0, 1
// whatever the weights add up to, so they must sum to 1: a smaller sum pulls the vertex towards
// the world origin. All four joints are fetched even at weight 0, so unused slots need weight 0.
const char* const kModelMatrix = R"(layout(location = 3) in mat4 a_model;
#ifdef SKINNED
// A skinned body: up to four joints per vertex, whose matrices take its rest pose to the world.
// Every body of the frame keeps its joints in one float texture (three texels per joint: the
// matrix's top rows, 256 joints to a texture row), so the bodies sharing a mesh are one draw and
// each instance finds its own from where its joints start.
layout(location = 7) in vec4 a_joints;
layout(location = 8) in vec4 a_weights;
layout(location = 9) in float a_joint_first;
uniform sampler2D u_joints;
void add_joint(float joint, float weight, inout vec4 r0, inout vec4 r1, inout vec4 r2) {
  int j = int(a_joint_first) + int(joint);
  ivec2 at = ivec2((j & 255) * 3, j >> 8);
  r0 += texelFetch(u_joints, at, 0) * weight;
  r1 += texelFetch(u_joints, at + ivec2(1, 0), 0) * weight;
  r2 += texelFetch(u_joints, at + ivec2(2, 0), 0) * weight;
}
mat4 model_matrix() {
  vec4 r0 = vec4(0.0), r1 = vec4(0.0), r2 = vec4(0.0);
  add_joint(a_joints.x, a_weights.x, r0, r1, r2);
  add_joint(a_joints.y, a_weights.y, r0, r1, r2);
  add_joint(a_joints.z, a_weights.z, r0, r1, r2);
  add_joint(a_joints.w, a_weights.w, r0, r1, r2);
  return transpose(mat4(r0, r1, r2, vec4(0.0, 0.0, 0.0, 1.0)));
}
#else
mat4 model_matrix() { return a_model; }
#endif
)";

// Scale is read back from the lengths of the model's columns, which holds for rotation times scale
// without shear. A normal along x with x scale 2 becomes 0.25, then 0.5 after the matrix: the
// direction is right but not the length, so the fragment stage normalizes it. The 1e-8 floor
// avoids dividing by zero on a flattened axis. For a unit box 12 m tall with 3 m cells, the wall's
// foot gets cell height 0 and its top 4, while v_pattern.z falls below zero in the top 0.6 m,
// which marks the parapet. The half-cell shift centres a bay on the wall's middle.
const char* const kLitVertex = R"(layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_view_proj;
uniform mat4 u_light_view_proj;
uniform vec2 u_pattern_size;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_light;  // where the point falls in the shadow map (0..1) and its depth there
// A pattern's coordinates and what is constant over a face (the patterns are drawn on boxes and
// planes). Both are worked out here once per vertex: the coordinates are linear over a face, so
// interpolating them gives what the pixel would have computed, and the face's constants come
// from the first vertex unchanged (an interpolated constant wobbles in its last bit).
#if PATTERN != 0
out vec4 v_pattern;
flat out vec4 v_face;
#endif
invariant gl_Position;
void main() {
  mat4 model = model_matrix();
  vec4 world = model * vec4(a_position, 1.0);
  vec3 scale = vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz));
  v_world = world.xyz;
  // The inverse transpose of rotation * scale is rotation * (1 / scale).
  v_normal = mat3(model) * (a_normal / max(scale * scale, vec3(1e-8)));
  v_uv = a_uv;
  // The sun's projection is orthographic (w is 1), so the map's coordinates are linear too.
  v_light = (u_light_view_proj * world).xyz * 0.5 + 0.5;
#if PATTERN != 0
  vec3 local = a_position * scale;  // object space in metres: patterns fit the object whatever its scale
  vec3 n_local = abs(a_normal);
  v_face = vec4(0.0);
#endif
#if PATTERN == 1
  // Windows: bay cells across the wall and up from its foot, and how far below the parapet.
  float across = n_local.x > n_local.z ? local.z : local.x;
  float height = local.y + scale.y * 0.5;
  v_pattern = vec4(vec2(across + 0.5 * u_pattern_size.x, height) / u_pattern_size, scale.y - 0.6 - height, 0.0);
  // A wall (not a roof or floor), and the face told by its normal rounded.
  v_face = vec4(n_local.y < 0.5 ? 1.0 : 0.0, floor(a_normal.xz * 7.0 + 0.5), 0.0);
#elif PATTERN == 2
  // Roads: across and along the longer side, the half width, and half-metre grain cells.
  bool along_z = scale.z >= scale.x;
  v_pattern = vec4(along_z ? local.x : local.z, along_z ? local.z : local.x, local.xz * 2.0);
  v_face.x = 0.5 * (along_z ? scale.x : scale.z);
#elif PATTERN == 3
  // Tiles on the face's own plane.
  vec2 plane = n_local.y > 0.5 ? local.xz : (n_local.x > n_local.z ? local.zy : local.xy);
  v_pattern = vec4(plane / u_pattern_size, 0.0, 0.0);
#endif
  gl_Position = u_view_proj * world;
}
)";

// Built once per combination of features a material and the frame use (see lit_features):
// a software or phone GPU runs both sides of a branch for every pixel, so a feature a draw
// does not use is compiled out rather than branched around. The renderer puts the #defines
// (PATTERN 0..3, TEXTURED, UNLIT, SHADOWS, SOFT_SHADOWS, POINT_LIGHTS, SKINNED) at the start of
// both stages, after the dialect's prelude.
const char* const kLitFragment = R"(
#ifndef PATTERN
#define PATTERN 0
#endif
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_light;
#if PATTERN != 0
in vec4 v_pattern;
flat in vec4 v_face;
#endif
out vec4 o_color;

uniform vec3 u_camera;
uniform vec3 u_sun_dir;      // the way sunlight travels
uniform vec3 u_sun_color;    // colour times intensity; black without a sun
uniform vec3 u_sky_top;
uniform vec3 u_sky_horizon;
uniform vec3 u_sky_ground;
uniform float u_night;       // 0 day .. 1 night: lit windows
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform sampler2DShadow u_shadow_map;
uniform vec2 u_shadow_texel;

const int kMaxPoints = 8;
uniform int u_point_count;
uniform vec3 u_point_position[kMaxPoints];
uniform vec3 u_point_color[kMaxPoints];
uniform float u_point_range[kMaxPoints];

uniform vec4 u_color;
uniform vec3 u_emission;
uniform sampler2D u_texture;
uniform sampler2D u_facade;  // the facade atlas (PATTERN 1)
uniform vec2 u_tiling;
uniform vec3 u_pattern_color;
uniform vec2 u_pattern_size;
uniform float u_smoothness;

// A few multiplies instead of a sine (which a software GPU expands into a long polynomial).
float hash(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

float sun_visibility(float slope) {
#ifdef SHADOWS
  vec3 p = v_light;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0008 + 0.002 * slope;
  float z = p.z - bias;
#ifdef SOFT_SHADOWS
  // Four filtered taps (each compares a 2x2 block) half a texel around the point: a soft 3x3 edge.
  vec2 h = u_shadow_texel * 0.5;
  float lit = texture(u_shadow_map, vec3(p.xy + vec2(-h.x, -h.y), z));
  lit += texture(u_shadow_map, vec3(p.xy + vec2(h.x, -h.y), z));
  lit += texture(u_shadow_map, vec3(p.xy + vec2(-h.x, h.y), z));
  lit += texture(u_shadow_map, vec3(p.xy + vec2(h.x, h.y), z));
  return lit * 0.25;
#else
  // One filtered tap: a 2x2 block compared and blended, the edge a texel wide.
  return texture(u_shadow_map, vec3(p.xy, z));
#endif
#else
  return 1.0;
#endif
}

void main() {
  vec3 base = u_color.rgb;
#ifdef TEXTURED
  base *= texture(u_texture, v_uv * u_tiling).rgb;
#endif
  vec3 glow = u_emission;
  float gloss = u_smoothness;

#if PATTERN == 1
  if (v_face.x > 0.5) {
    // Bays of the facade atlas on the walls, one per pattern cell: the street floor's (a shop
    // window and a door) below the first floor, an upper floor's window above, a plain parapet
    // at the top. Sampled with the derivatives of the unbroken cell coordinates, so the mipmaps
    // blend far windows (no shimmer) and no seam shows where a bay's coordinates wrap.
    vec2 cell = v_pattern.xy;
    vec2 atlas = vec2(cell.x, cell.y * 0.5);
    vec2 uv = vec2(cell.x, fract(cell.y) * 0.5 + (cell.y >= 1.0 ? 0.5 : 0.0));
    vec4 bay = textureGrad(u_facade, uv, dFdx(atlas), dFdy(atlas));
    float below_top = step(0.0, v_pattern.z);
    base *= mix(vec3(0.8), bay.rgb, below_top);
    float glass = bay.a * below_top;
    // Which windows are lit differs from face to face.
    float lit = step(0.75, hash(floor(cell) + v_face.yz));
    vec3 window = u_pattern_color * (0.8 + 0.4 * hash(floor(cell) * 1.7));
    base = mix(base, window, glass);
    gloss = mix(gloss, 0.9, glass);
    glow += glass * lit * u_night * vec3(1.0, 0.82, 0.5) * 0.9;
  }
#elif PATTERN == 2
  // Lanes run along the longer side of the road.
  float across = v_pattern.x;
  float along = v_pattern.y;
  float half_width = v_face.x;
  float centre = step(abs(across), 0.12) * step(fract(along / u_pattern_size.y), 0.5);
  float edge = step(half_width - 0.45, abs(across)) * step(abs(across), half_width - 0.3);
  base = mix(base, u_pattern_color, max(centre, edge * 0.8));
  // The same for the road's grain: a hash per half metre is noise once it is under a pixel.
  vec2 grain = fwidth(v_pattern.zw);
  base *= 0.92 + 0.08 * mix(hash(floor(v_pattern.zw)), 0.5, smoothstep(0.3, 0.8, max(grain.x, grain.y)));
#elif PATTERN == 3
  vec2 f = fract(v_pattern.xy);
  float seam = 1.0 - step(0.04, f.x) * step(0.04, f.y);
  base = mix(base, u_pattern_color, seam);
#endif

#ifdef UNLIT
  o_color = vec4(base + glow, u_color.a);
#else
  // Work that cannot show is skipped: shadow taps on faces turned from the sun, highlights
  // on matt surfaces, lamps out of reach.
  vec3 n = normalize(v_normal);
  vec3 to_sun = -u_sun_dir;
  vec3 eye = u_camera - v_world;
  float eye_distance = length(eye);
  vec3 to_eye = eye / max(eye_distance, 1e-4);
  float ndl = max(dot(n, to_sun), 0.0);
  float visible = ndl > 0.0 ? sun_visibility(1.0 - ndl) : 0.0;
  float hemi = n.y * 0.5 + 0.5;
  vec3 ambient = mix(u_sky_ground, mix(u_sky_horizon, u_sky_top, 0.5), hemi) * 0.55;
  vec3 light = ambient + u_sun_color * (ndl * visible);
  vec3 highlight = vec3(0.0);
  if (gloss > 0.01 && visible > 0.0) {
    float shininess = mix(8.0, 96.0, gloss);
    highlight = u_sun_color * (pow(max(dot(n, normalize(to_sun + to_eye)), 0.0), shininess) * gloss * visible);
  }
#ifdef POINT_LIGHTS
  for (int i = 0; i < u_point_count; ++i) {
    vec3 d = u_point_position[i] - v_world;
    float dist2 = dot(d, d);
    if (dist2 < u_point_range[i] * u_point_range[i]) {
      float dist = sqrt(dist2);
      float fade = 1.0 - dist / u_point_range[i];
      light += u_point_color[i] * (max(dot(n, d), 0.0) / max(dist, 1e-4) * fade * fade);
    }
  }
#endif
  vec3 color = base * light + highlight + glow;
  float fog = 1.0 - exp(-eye_distance * u_fog_density);
  o_color = vec4(mix(color, u_fog_color, fog), u_color.a);
#endif
}
)";

// The matrix uniform is whichever view the pass draws from, the sun's or the camera's. When it
// lays down camera depth it must be given the very matrix the lit pass gets as u_view_proj, since
// invariant promises equal results only for equal inputs and the same expressions. Multiplying the
// two matrices together first would round differently, and lit surfaces could then fail the test
// against their own depth. Skinned bodies work here as well, through the same model_matrix().
const char* const kShadowVertex = R"(layout(location = 0) in vec3 a_position;
uniform mat4 u_light_view_proj;
invariant gl_Position;
void main() {
  // The same model matrix and product as the lit pass's, so the depth pass meets it exactly.
  mat4 model = model_matrix();
  vec4 world = model * vec4(a_position, 1.0);
  gl_Position = u_light_view_proj * world;
}
)";

// The depth is written by the fixed pipeline from the interpolated position, so there is nothing
// to compute and no colour output. Without a discard or a written depth, the GPU may test depth
// before running the stage. A cut-out added to the lit stage would have to be repeated here, or
// the holes would still fill the depth buffer and cast solid shadows.
const char* const kShadowFragment = R"(void main() {}
)";

// Vertices 0, 1 and 2 land on (-1, -1), (3, -1) and (-1, 3), a triangle that contains the whole -1
// to 1 square and has no diagonal seam. No attributes are read, so the draw must start at vertex 0
// and use three vertices. With z equal to w the depth is exactly 1, so against a buffer cleared to
// 1 the test has to accept equal values, and the sky then fills just the pixels nothing nearer has
// covered.
const char* const kSkyVertex = R"(out vec2 v_ndc;
void main() {
  // One triangle covering the screen, at the far plane.
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view ray is a far-plane point brought back to world space, less the camera, so the inverse
// matrix and u_camera must belong to the same view. The ground colour is reached at y = -0.25, and
// halfway at -0.0625 because of the square root. The sun's disc is full within about 2 degrees of
// its centre and gone by about 2.6, with a wide faint glow around it. Stars are picked by hashing
// cells of direction, so moving the camera does not shift them; at u_stars 1 about 1.2% of cells
// hold one, and they fade out towards the horizon.
const char* const kSkyFragment = R"(in vec2 v_ndc;
out vec4 o_color;
uniform mat4 u_inv_view_proj;
uniform vec3 u_camera;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec4 u_sun;
uniform vec3 u_sun_dir;
uniform float u_stars;

float hash(vec3 p) { return fract(sin(dot(p, vec3(127.1, 311.7, 74.7))) * 43758.5453); }

void main() {
  vec4 far = u_inv_view_proj * vec4(v_ndc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - u_camera);
  float y = dir.y;
  vec3 color = y >= 0.0 ? mix(u_horizon, u_top, pow(clamp(y, 0.0, 1.0), 0.55))
                        : mix(u_horizon, u_ground, pow(clamp(-y * 4.0, 0.0, 1.0), 0.5));
  float toward_sun = dot(dir, -u_sun_dir);
  color += u_sun.rgb * u_sun.a * (smoothstep(0.9990, 0.9994, toward_sun) + 0.35 * pow(max(toward_sun, 0.0), 64.0));
  if (u_stars > 0.0 && y > 0.0) {
    vec3 cell = floor(dir * 260.0);
    float h = hash(cell);
    float star = step(1.0 - 0.012 * u_stars, h) * (0.5 + 0.5 * hash(cell + 7.0));
    color += vec3(star) * u_stars * smoothstep(0.0, 0.15, y);
  }
  o_color = vec4(color, 1.0);
}
)";

// Points are already in world space, so there is no model matrix and one buffer can mix lines from
// many objects. The matrix is a uniform, so the same program serves any view the caller passes.
const char* const kLineVertex = R"(layout(location = 0) in vec3 a_position;
uniform mat4 u_view_proj;
void main() { gl_Position = u_view_proj * vec4(a_position, 1.0); }
)";

// One colour covers the whole draw call, so lines of another colour need another draw. Neither
// light nor fog is applied, which keeps lines equally readable at any distance. The alpha has an
// effect only while blending is on.
const char* const kLineFragment = R"(out vec4 o_color;
uniform vec4 u_color;
void main() { o_color = u_color; }
)";

// Particles and screen quads: coloured sprites, round and soft-edged where u_round is 1.
const char* const kSpriteVertex = R"(layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_corner;
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_proj;
out vec2 v_corner;
out vec4 v_color;
void main() {
  v_corner = a_corner;
  v_color = a_color;
  gl_Position = u_view_proj * vec4(a_position, 1.0);
}
)";

// Corners are expected to run from -1 to 1 across the sprite. With u_round 1 the fade is 1 at the
// centre, 0.75 halfway to an edge, and 0 at the edge and beyond, where the pixel is dropped. With
// u_round 0 the fade is 1 everywhere and the quad stays a full rectangle. The fade scales the
// alpha and leaves the colour alone, so it suits blending that multiplies the colour by source
// alpha.
const char* const kSpriteFragment = R"(in vec2 v_corner;
in vec4 v_color;
uniform float u_round;
out vec4 o_color;
void main() {
  float fade = mix(1.0, clamp(1.0 - dot(v_corner, v_corner), 0.0, 1.0), u_round);
  if (fade <= 0.0) discard;
  o_color = vec4(v_color.rgb, v_color.a * fade);
}
)";

}  // namespace sky::shaders
