#pragma once

namespace sky {

/// Registers the animation folder's component types (Animator), once.
void register_anim_types();

}  // namespace sky
