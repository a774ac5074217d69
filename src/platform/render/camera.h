#pragma once
// Cameras and lights: what a window draws from. The main camera is the
// active object tagged "MainCamera" with an enabled Camera, the highest depth winning.
#include "platform/engine/component.h"
#include "platform/render/draw_list.h"

namespace sky {

class World;

class Camera : public Behaviour {
public:
  float fieldOfView = 60;  ///< vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;
  Color backgroundColor{0.2f, 0.3f, 0.45f, 1};

  /// The main camera of the world, or null.
  static Camera* main(const World& world);

  /// What this camera sees from where it stands now: its eye, axes, lens and background.
  RenderView view() const;
};

enum class LightType { Directional, Point };

class Light : public Behaviour {
public:
  LightType type = LightType::Directional;
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;
  void OnEnable() override;
  void OnDisable() override;
};

void register_render_types();

}  // namespace sky
