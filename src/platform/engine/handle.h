#pragma once
// Generation-checked handles. Every scene object and component registers in
// one process-wide slot table; a Ref<T> keeps (index, generation) and reads
// as empty once the thing it names is gone, so nothing ever dangles.
#include <cstdint>
#include <type_traits>
#include <vector>

namespace sky {

/// Base of everything a handle can name (scene objects and components).
class Object {
public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t handle_index() const { return index_; }
  uint32_t handle_generation() const { return generation_; }

private:
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

/// The process-wide slot table behind every handle (an engine registry).
class HandleTable {
public:
  static Object* lookup(uint32_t index, uint32_t generation) {
    auto& s = slots();
    if (index == 0 || index >= s.size()) return nullptr;
    const Slot& slot = s[index];
    return slot.generation == generation ? slot.object : nullptr;
  }
  static void acquire(Object* object, uint32_t& index, uint32_t& generation);
  static void release(uint32_t index);

private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  // Inline: every Ref::get() goes through here, many times a frame.
  static std::vector<Slot>& slots() {
    static std::vector<Slot> table(1);  // slot 0 is the null handle
    return table;
  }
  static std::vector<uint32_t>& free_list();
};

/// A weak, generation-checked reference to an Object of type T.
template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* object) {  // NOLINT: implicit on purpose, like a pointer
    if (object) {
      index_ = object->handle_index();
      generation_ = object->handle_generation();
    }
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  /// The object, or nullptr when it was destroyed or never set.
  T* get() const {
    Object* o = HandleTable::lookup(index_, generation_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return index_ == o.index_ && generation_ == o.generation_; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

  /// Same slot, whether or not it is still alive (set but possibly dead).
  bool is_set() const { return index_ != 0; }
  void reset() { index_ = generation_ = 0; }
  uint32_t index() const { return index_; }
  uint32_t generation() const { return generation_; }

private:
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace sky
