// Triggers: enter, stay and exit, worked out from the contacts of each step.
#include "platform/physics/physics_world_impl.h"

namespace sky {

// Erasing keeps the remaining pairs sorted, which the merge in collect_trigger_events relies on.
// That merge also looks up both bodies of an old pair without a null check, so a body's pairs must
// go before its id stops resolving.
void PhysicsWorld::Impl::forget_overlaps(BodyId id) {
  std::erase_if(overlaps, [&](const OverlapPair& p) { return p.trigger == id || p.other == id; });
}

void PhysicsWorld::Impl::collect_trigger_events() {
  std::vector<OverlapPair> now;
  const int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int ia = m->getBody0()->getUserIndex();
    int ib = m->getBody1()->getUserIndex();
    // A negative user index names no body slot and must not index the pool.
    if (ia < 0 || ib < 0) continue;
    const BodySlot& sa = bodies[ia];
    const BodySlot& sb = bodies[ib];
    if (!sa.desc.is_trigger && !sb.desc.is_trigger) continue;
    if (sa.effective == BodyKind::Static && sb.effective == BodyKind::Static) continue;
    if (!layers_collide(sa.desc.layer, sb.desc.layer)) continue;
    bool touching = false;
    // A manifold can hold points still slightly apart, so a gap of 0.01 is no overlap, while exact
    // contact at 0 is.
    for (int p = 0; p < m->getNumContacts() && !touching; ++p) touching = m->getContactPoint(p).getDistance() <= 0.0f;
    if (!touching) continue;
    // With two triggers the lower index takes the trigger side: ia = 5, ib = 3 gives false, so b
    // (3) is stored first, and the pair looks the same whichever way round Bullet lists it.
    bool a_is_trigger_side = sa.desc.is_trigger && (!sb.desc.is_trigger || ia < ib);
    BodyId a = id_of(uint32_t(ia)), b = id_of(uint32_t(ib));
    now.push_back(a_is_trigger_side ? OverlapPair{a, b} : OverlapPair{b, a});
  }
  std::sort(now.begin(), now.end());
  now.erase(std::unique(now.begin(), now.end()), now.end());

  auto emit = [&](TriggerEventKind kind, const OverlapPair& p) {
    events.push_back(TriggerEvent{kind, p.trigger, p.other, get(p.trigger)->desc.user, get(p.other)->desc.user});
  };
  // Both lists are sorted, so one merge pass finds the changes: old {A, C} against new {B, C}
  // gives Exit A, Enter B, Stay C.
  size_t i = 0, j = 0;
  while (i < overlaps.size() || j < now.size()) {
    if (j == now.size() || (i < overlaps.size() && overlaps[i] < now[j])) {
      emit(TriggerEventKind::Exit, overlaps[i++]);
    } else if (i == overlaps.size() || now[j] < overlaps[i]) {
      emit(TriggerEventKind::Enter, now[j++]);
    } else {
      emit(TriggerEventKind::Stay, now[j]);
      ++i;
      ++j;
    }
  }
  overlaps = std::move(now);
}

std::vector<TriggerEvent> PhysicsWorld::take_events() {
  std::vector<TriggerEvent> out;
  out.swap(impl_->events);
  return out;
}

}  // namespace sky
