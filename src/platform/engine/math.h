#pragma once
// Math types of the engine: glm underneath. Positions in metres, angles in
// degrees unless a name says radians.
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace sky {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Color = glm::vec4;  ///< r, g, b, a in 0..1

inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kRight{1, 0, 0};

/// Rotation from Euler angles in degrees, applied z, then x, then y
/// (roll, pitch, yaw), the usual order for a y-up game world.
Quat quat_from_euler_degrees(const Vec3& euler);
/// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of the above.
Vec3 euler_degrees_from_quat(const Quat& q);
/// Rotation of `degrees` about `axis`.
Quat angle_axis_degrees(float degrees, const Vec3& axis);
/// Rotation that looks along `forward` with `up` as the up hint.
Quat look_rotation(const Vec3& forward, const Vec3& up = kUp);

}  // namespace sky
