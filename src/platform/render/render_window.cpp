/*
 * Owns the SDL window, its GL context and the share of SDL's video subsystem they need. open()
 * builds these in order and checks that the context it got is the kind it asked for; any failure
 * goes through close(), which copes with a half-built window. Afterwards the caller draws, calls
 * swap(), and collects events with poll() or wait(), which fold window events into flags and pass
 * every event on to the handler.
 */
#include "platform/render/render_window.h"

#include <SDL.h>

#include "platform/render/gl.h"

namespace sky {

RenderWindow::~RenderWindow() { close(); }

// Each handle is tested and then reset, so this can run twice or after a partial open(). The
// context goes before the window it was made for, and the subsystem is released only if open()
// started it, since SDL counts its users.
void RenderWindow::close() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  context_ = nullptr;
  window_ = nullptr;
  if (sdl_video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  sdl_video_ = false;
}

bool RenderWindow::open(const WindowOptions& options, std::string* error) {
  // Opening again first lets go of the earlier window and context.
  close();
  // The SDL error is read before close(), whose own SDL calls could replace it.
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + SDL_GetError();
    close();
    return false;
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) return fail("cannot start SDL video");
  sdl_video_ = true;
#ifdef __EMSCRIPTEN__
  const bool gles = true;  // WebGL 2, which is OpenGL ES 3.0
#else
  const bool gles = options.gles;
#endif
  // SDL reads these attributes when it creates the window and context, so they must all be set
  // before that.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  // ES resolves a multisampled target only into a window of the same format: eight bits of each, alpha too.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, gles ? 8 : 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  // High DPI lets the drawable have more pixels than the window has units, which is why width()
  // and window_width() are separate.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  else flags |= SDL_WINDOW_RESIZABLE;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                             options.height, flags);
  if (!window_) return fail("cannot open a window");
  context_ = SDL_GL_CreateContext(window_);
  const char* wanted = gles ? "OpenGL ES 3.0" : "OpenGL 3.3";
  if (!context_) return fail(std::string("cannot make an ") + wanted + " context");
  SDL_GL_MakeCurrent(window_, context_);
  // Late swaps tear rather than stall a frame, where the driver offers that.
  if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
  gles_ = current_gl_dialect() == GlDialect::Es;
  const int version = current_gl_version();
  // A driver may hand back another context than requested. Versions compare as two digits: desktop
  // 3.2 reads 32 and fails against 33, while ES 3.0 passes with 30.
  if (gles_ != gles || version < (gles_ ? 30 : 33)) {
    // Not fail(), which would append an SDL error although this check is not an SDL call.
    if (error) *error = std::string(wanted) + " is needed, this context is " + current_gl_description();
    close();
    return false;
  }
  return true;
}

// Zero while closed, a size for which the renderer draws nothing.
int RenderWindow::width() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int RenderWindow::height() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void RenderWindow::swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

namespace {

// Flags are only ever set, so focus lost and regained within one poll leaves both true and their
// order unknown.
void note(const SDL_Event& e, RenderWindow::Events& out) {
  if (e.type == SDL_QUIT) out.close = true;
  if (e.type != SDL_WINDOWEVENT) return;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE: out.close = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: out.focus_lost = true; break;  // hidden: a browser tab put away, a locked phone
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN: out.focus_gained = true; break;
    // SDL sends this for size changes made by the program as well as by the user.
    case SDL_WINDOWEVENT_SIZE_CHANGED: out.resized = true; break;
    default: break;
  }
}

}  // namespace

RenderWindow::Events RenderWindow::poll(const std::function<void(const SDL_Event&)>& handler) {
  Events out;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    note(e, out);
    if (handler) handler(e);
  }
  return out;
}

RenderWindow::Events RenderWindow::wait(const std::function<void(const SDL_Event&)>& handler, int timeout_ms) {
#ifdef __EMSCRIPTEN__
  // A page never blocks: the browser calls the next frame when there is one to show.
  (void)timeout_ms;
  return poll(handler);
#else
  Events out;
  SDL_Event e;
  // Waiting takes the event off the queue, so it must be noted and handled here; the poll below
  // would not see it.
  if (SDL_WaitEventTimeout(&e, timeout_ms)) {
    note(e, out);
    if (handler) handler(e);
  }
  // Whatever else is queued is drained too and merged in: a focus gain that ended the wait and a
  // resize behind it are both reported.
  Events rest = poll(handler);
  out.close |= rest.close;
  out.focus_lost |= rest.focus_lost;
  out.focus_gained |= rest.focus_gained;
  out.resized |= rest.resized;
  return out;
#endif
}

int RenderWindow::window_width() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int RenderWindow::window_height() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return h;
}

// Tries a real open() with a tiny hidden window, which the probe's destructor closes on return.
// The options keep gles false, so on desktop it answers for OpenGL 3.3 and not for ES.
bool RenderWindow::can_open(std::string* reason) {
  RenderWindow probe;
  WindowOptions o;
  o.width = 16;
  o.height = 16;
  o.hidden = true;
  o.vsync = false;
  return probe.open(o, reason);
}

}  // namespace sky
