/*
 * Answers questions about the current GL context: dialect, version, extensions and a readable
 * description. Desktop builds ask epoxy or GL itself, while web builds fix the dialect and version
 * when compiled. Every query that reaches GL needs a context current on the calling thread.
 */
#include "platform/render/gl.h"

#include <cstring>

namespace sky {

GlDialect current_gl_dialect() {
#ifdef __EMSCRIPTEN__
  return GlDialect::Es;
#else
  return epoxy_is_desktop_gl() ? GlDialect::Desktop : GlDialect::Es;
#endif
}

const char* shader_prelude(GlDialect dialect) {
  // GLSL wants the version directive ahead of all other code, so this text has to be the start of
  // the source.
  if (dialect == GlDialect::Desktop) return "#version 330 core\n";
  return "#version 300 es\n"
         "precision highp float;\n"
         "precision highp int;\n"
         "precision highp sampler2D;\n"
         "precision highp sampler2DShadow;\n";
}

bool gl_has_extension(const char* name) {
#ifdef __EMSCRIPTEN__
  // WebGL's extensions, which Emscripten lists with the "GL_" prefix of their native names.
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (e && std::strcmp(e, name) == 0) return true;
  }
  return false;
#else
  return epoxy_has_gl_extension(name);
#endif
}

int current_gl_version() {
#ifdef __EMSCRIPTEN__
  return 30;
#else
  return epoxy_gl_version();
#endif
}

std::string current_gl_description() {
  auto text = [](GLenum name) {
    // glGetString can return null, which std::string must not be built from.
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return std::string(s ? s : "?");
  };
  return text(GL_VERSION) + " (" + text(GL_RENDERER) + ")";
}

}  // namespace sky
