#pragma once
// GLSL sources of the renderer's programs, written once for both dialects
// (GLSL 330 core and GLSL ES 300): no version line, link_program puts the
// current context's prelude first; no implicit int-to-float conversions and
// no desktop-only built-ins, which ES does not have.
#include <string>

namespace sky::shaders {

/// Declares `mat4 model_matrix()` (an instance's matrix, or with SKINNED defined the weighted
/// sum of a body's joint matrices) and what it reads: put before the lit and shadow vertex shaders.
extern const char* const kModelMatrix;
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;

/// Compiles and links a program (needs a current context); 0 and `error`
/// naming the program when it does not build. Shared with the widget pass.
unsigned link_program(const char* vertex, const char* fragment, const char* name, std::string* error);

}  // namespace sky::shaders
