#pragma once
// The one place that says where OpenGL comes from: epoxy on desktop builds
// (desktop GL 3.3 core or OpenGL ES 3.0, whichever context is current),
// Emscripten's OpenGL ES 3.0 headers on the web (WebGL 2). Include this, never
// a GL header directly.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>  // the extensions' names and enums (anisotropic filtering)
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace sky {

/// The two GLSL and GL dialects the renderer speaks.
enum class GlDialect { Desktop,  ///< OpenGL 3.3 core, GLSL 330
                       Es };     ///< OpenGL ES 3.0 and WebGL 2, GLSL ES 300

/// The dialect of the current context.
GlDialect current_gl_dialect();

/// What opens every shader in `dialect`: the version line, and on ES the precisions
/// (highp floats and integers, a shadow sampler precision, which ES has no default for).
const char* shader_prelude(GlDialect dialect);

/// Whether the current context offers the extension `name` ("GL_EXT_texture_filter_anisotropic").
bool gl_has_extension(const char* name);

/// Version of the current context as "major * 10 + minor" (33, 30, 32...).
int current_gl_version();

/// The current context's own words for itself, e.g. "OpenGL ES 3.2 Mesa 22.3.6 (llvmpipe)".
std::string current_gl_description();

}  // namespace sky
