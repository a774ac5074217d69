#pragma once

namespace sky {

/// Registers the tween folder's names (the eases of EaseType fields), once.
void register_tween_types();

}  // namespace sky
