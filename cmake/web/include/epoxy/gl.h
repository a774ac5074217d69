#pragma once
// The web build's stand-in for epoxy: WebGL 2 is OpenGL ES 3.0, whose entry
// points Emscripten links directly; there is nothing to load at run time.
#include <GLES3/gl3.h>

inline int epoxy_gl_version() { return 30; }
inline bool epoxy_is_desktop_gl() { return false; }
inline bool epoxy_has_gl_extension(const char*) { return false; }
