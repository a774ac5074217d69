#pragma once
// Who calls the frame: natively a plain loop, on the web the browser (once per
// display refresh; a page must never block). Everything else about the frame
// is the same on every target.
#include <functional>

namespace sky {

/// Calls `frame` until it returns false, then returns `finish()`. On the web
/// the browser calls `frame` from its frame callback and this call does not
/// return to its caller (whose locals stay alive for the frames); when `frame`
/// returns false, `finish` runs and the page stays as it is.
int run_frame_loop(const std::function<bool()>& frame, const std::function<int()>& finish);

/// Runs `handler` when the page is hidden (another tab, a locked phone), the
/// moment a browser may end it without a word. Only the web calls it; a
/// native window's loss of focus reaches the frame loop as an event instead.
void on_page_hidden(std::function<void()> handler);

}  // namespace sky
