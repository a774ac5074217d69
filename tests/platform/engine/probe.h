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
  bool ready = false;        // what Steps' wait_until waits for
  Vec3 awake_position{0, 0, 0};  // world position seen in Awake

  void Awake() override {
    awake_position = transform().position();
    note("Awake");
  }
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
  void SetSpeed(float s) { speed = s; note("SetSpeed"); }
  void Mark() { note("Mark"); }
  /// Schedules itself again with no delay: once a frame, never twice in one.
  void Again() {
    note("Again");
    invoke("Again", 0);
  }
  void StopAll() { stop_all_sequences(); }
  Sequence Ticker();
  Sequence Countdown(int n);
  /// Every wait kind in turn, noting where in the frame each one resumes.
  Sequence Steps();
  Sequence GameWait(float seconds);
  Sequence RealWait(float seconds);
  /// Notes, then stops every sequence of its component (itself included) from inside.
  Sequence StopsItself();
  /// Holds a Sentinel in its frame: tells when the coroutine frame is released.
  Sequence Holds();

  /// Counts destroyed coroutine frames of Holds().
  struct Sentinel {
    static int& destroyed();
    ~Sentinel() { ++destroyed(); }
  };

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
