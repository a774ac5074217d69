#pragma once

namespace sky {

/// Registers the widgets' component types (rect transform, widgets, on-screen controls), once.
void register_ui_types();

}  // namespace sky
