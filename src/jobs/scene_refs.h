#pragma once
// The jobs' scenes are wired by hand, and a reference left empty in one of
// them must not take the game down: every use of a scene reference goes
// through a SceneRefs, which skips the step that needs a missing one and
// says so once, naming the component and the field.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"

namespace sky {

class SceneRefs {
public:
  explicit SceneRefs(const Component& owner) : owner_(owner) {}
  SceneRefs(const SceneRefs&) = delete;
  SceneRefs& operator=(const SceneRefs&) = delete;

  /// What `ref` points at; null, after the one report for `field`, when it is empty.
  template <class T> T* get(const Ref<T>& ref, std::string_view field) {
    if (T* t = ref.get()) return t;
    report(field);
    return nullptr;
  }
  /// Element `i` of an array field; a missing or empty element is reported as "field[i]".
  template <class T> T* at(const std::vector<Ref<T>>& refs, long long i, std::string_view field) {
    if (i >= 0 && static_cast<size_t>(i) < refs.size())
      if (T* t = refs[static_cast<size_t>(i)].get()) return t;
    report(std::string(field) + "[" + std::to_string(i) + "]");
    return nullptr;
  }
  /// Switches the object of `ref` on or off; skipped when it is empty.
  void set_active(const Ref<GameObject>& ref, std::string_view field, bool on) {
    if (GameObject* g = get(ref, field)) g->set_active(on);
  }
  /// Writes the one line for `field` (only the first time).
  void report(std::string_view field);

private:
  const Component& owner_;
  std::vector<std::string> reported_;
};

}  // namespace sky
