#pragma once
// What a landed strike looks like: a short flash on the struck character, a
// burst of sparks at the contact point, and a shake of the follow camera on
// heavy hits and whenever the hero is the one hit; a knock-out shows a bigger
// burst and a puff of dust at the feet. Look only: nothing here changes play.
#include "platform/engine/game_object.h"

namespace sky {

namespace hit_feedback {

/// Where on `struck` a blow lands: its chest, turned a little toward the camera.
Vec3 contact_point(World& world, const GameObject& struck);
/// A blow that landed on `struck`; `heavy` for kicks and heavy packets.
void hit(World& world, const GameObject& struck, bool heavy);
/// `struck` was knocked out by the blow.
void knock_out(World& world, const GameObject& struck);

}  // namespace hit_feedback

}  // namespace sky
