#pragma once
// Small component types the engine tests put in scenes.
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace sky::test {

/// Records every lifecycle callback as "<object>.<Callback>".
class Probe : public Behaviour {
public:
  static std::vector<std::string>& trace();
  int counter = 0;
  float speed = 1;
  std::string label;
  Ref<GameObject> other;
  Ref<Probe> peer;
  Ref<Transform> anchor;
  std::vector<int> numbers;
  TemplateRef prefab;

  void Awake() override { note("Awake"); }
  void OnEnable() override { note("OnEnable"); }
  void Start() override { note("Start"); }
  void FixedUpdate() override { note("FixedUpdate"); }
  void Update() override { note("Update"); }
  void LateUpdate() override { note("LateUpdate"); }
  void OnDisable() override { note("OnDisable"); }
  void OnDestroy() override { note("OnDestroy"); }

  void Bump() { ++counter; note("Bump"); }
  void Add(int n) { counter += n; note("Add"); }
  void SetLabel(std::string s) { label = std::move(s); }
  void OnDeath() { note("OnDeath"); }
  Sequence Ticker();
  Sequence Countdown(int n);

private:
  void note(const char* what) { trace().push_back(game_object().name() + "." + what); }
};

/// A quiet behaviour that only counts, for scenes where traces would be noise.
class Counter : public Behaviour {
public:
  int updates = 0;
  int value = 0;
  void Update() override { ++updates; }
  void Increment() { ++value; }
  void OnDeath() { value += 100; }
};

void register_probe_types();

}  // namespace sky::test
