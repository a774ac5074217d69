/*
 * Draws batches of screen-space triangles with one shader program and one vertex buffer. init must
 * succeed first, since draw does nothing without a program. Coverage images go up through
 * upload_coverage, whose returned texture id a caller can put in a batch; draw then uploads the
 * vertices afresh and issues one call per non-empty batch. The painter owns its program, buffers
 * and coverage textures, but not other textures named in batches.
 */
#include "platform/render/overlay_painter.h"

#include <cstddef>

#include "platform/render/gl.h"
#include "platform/render/shaders.h"

namespace sky {
namespace {

// Pixels map to clip space with y up, so nothing is flipped: at width 1280, x = 0 gives -1, 640
// gives 0 and 1280 gives 1. w is 1, so a_depth reaches the depth range undivided. Coverage and
// shape are flat, taken from one corner, so a triangle's three corners must agree on them.
const char* const kUiVertex = R"(layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_coverage;
layout(location = 4) in vec2 a_local;
layout(location = 5) in vec3 a_shape;
layout(location = 6) in float a_depth;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
flat out float v_coverage;
out vec2 v_local;
flat out vec3 v_shape;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_coverage = a_coverage;
  v_local = a_local;
  v_shape = a_shape;
  gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, a_depth, 1.0);
}
)";

// Rounded corners come from a distance to the rectangle's edge, so they are
// smooth without multisampling.
const char* const kUiFragment = R"(in vec2 v_uv;
in vec4 v_color;
flat in float v_coverage;
in vec2 v_local;
flat in vec3 v_shape;  // half width, half height, corner radius (0: square)
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
  vec4 c = vec4(1.0);
  if (v_coverage < 1.5) {
    vec4 t = texture(u_texture, v_uv);
    c = v_coverage > 0.5 ? vec4(1.0, 1.0, 1.0, t.r) : t;
  }
  float a = 1.0;
  if (v_shape.z > 0.0) {
    vec2 q = abs(v_local) - (v_shape.xy - vec2(v_shape.z));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_shape.z;
    a = clamp(0.5 - d, 0.0, 1.0);
  }
  o_color = c * v_color * vec4(1.0, 1.0, 1.0, a);
}
)";

}  // namespace

// Zero ids mark objects that init never made. The GL context must still be current here.
OverlayPainter::~OverlayPainter() {
  if (!coverage_textures_.empty())
    glDeleteTextures(static_cast<GLsizei>(coverage_textures_.size()), coverage_textures_.data());
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

bool OverlayPainter::init(std::string* error) {
  program_ = shaders::link_program(kUiVertex, kUiFragment, "widget", error);
  if (!program_) return false;
  loc_screen_ = glGetUniformLocation(program_, "u_screen");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = sizeof(OverlayVertex);
  // With a buffer bound, the pointer argument is a byte offset into it. The vertex array records
  // that buffer, so both are bound before the first call.
  auto attrib = [&](GLuint loc, GLint n, size_t offset) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
  };
  attrib(0, 2, offsetof(OverlayVertex, x));
  attrib(1, 2, offsetof(OverlayVertex, u));
  attrib(2, 4, offsetof(OverlayVertex, r));
  attrib(3, 1, offsetof(OverlayVertex, coverage));
  attrib(4, 2, offsetof(OverlayVertex, lx));
  // Reads hx, hy and radius as one vec3, so they must stay adjacent. For half size 50 by 20 and
  // radius 8, the local point (50, 0) has edge distance 0 and alpha 0.5, the middle of a one-pixel
  // ramp.
  attrib(5, 3, offsetof(OverlayVertex, hx));
  attrib(6, 1, offsetof(OverlayVertex, depth));
  glBindVertexArray(0);
  return true;
}

unsigned OverlayPainter::upload_coverage(size_t slot, const uint8_t* pixels, int size) {
  // Makes the skipped slots as well: slot 2 on an empty list creates three textures, the first two
  // without an image yet.
  while (slot >= coverage_textures_.size()) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    coverage_textures_.push_back(id);
  }
  glBindTexture(GL_TEXTURE_2D, coverage_textures_[slot]);
  // Rows are tightly packed; under GL's default alignment of 4, a 30-byte row would be read as 32
  // and the image would skew.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  return coverage_textures_[slot];
}

int OverlayPainter::draw(const std::vector<OverlayVertex>& vertices, const std::vector<OverlayBatch>& batches, int width,
                         int height) {
  int draw_calls = 0;
  if (vertices.empty() || !program_) return 0;
  glUseProgram(program_);
  glUniform2f(loc_screen_, static_cast<float>(width), static_cast<float>(height));
  // u_texture is never set, so it keeps its default of unit 0.
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(OverlayVertex)), vertices.data(),
               GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  // Alpha has its own source factor so that it accumulates as coverage: 0.5 over an empty target
  // stores 0.5, where GL_SRC_ALPHA would store 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (const OverlayBatch& b : batches) {
    if (b.count == 0) continue;
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
    ++draw_calls;
  }
  // Blending stays enabled for whatever draws next.
  glBindVertexArray(0);
  glUseProgram(0);
  return draw_calls;
}

}  // namespace sky
