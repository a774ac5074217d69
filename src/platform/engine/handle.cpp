/*
 * Hands out and takes back slots of the handle table: constructing an Object claims a slot, and
 * destroying it returns the slot for reuse.
 */
#include "platform/engine/handle.h"

namespace sky {

std::vector<uint32_t>& HandleTable::free_list() {
  static std::vector<uint32_t> list;
  return list;
}

void HandleTable::acquire(Object* object, uint32_t& index, uint32_t& generation) {
  auto& s = slots();
  auto& free = free_list();
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<uint32_t>(s.size());
    s.push_back({});
  }
  s[index].object = object;
  generation = s[index].generation;
}

void HandleTable::release(uint32_t index) {
  auto& s = slots();
  if (index == 0 || index >= s.size()) return;
  s[index].object = nullptr;
  // The bump makes a Ref that still holds the old generation read as empty, even after the slot is
  // reused.
  ++s[index].generation;
  free_list().push_back(index);
}

Object::Object() { HandleTable::acquire(this, index_, generation_); }
Object::~Object() { HandleTable::release(index_); }

}  // namespace sky
