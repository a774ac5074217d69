#pragma once
// What the kit's input controller drives: the character component of the
// same object. The game's character derives from this, so the kit never
// depends on game code.
#include "platform/engine/math.h"

namespace sky {

class CharacterMover {
public:
  virtual ~CharacterMover() = default;
  /// One move wish: `move` is a world-space direction of length up to 1
  /// (ground plane, camera-relative), plus the crouch and jump requests.
  virtual void Move(const Vec3& move, bool crouch, bool jump) = 0;
};

}  // namespace sky
