// The world's scheduler: delayed calls by name on the game or the real clock,
// and the sequences (coroutines) of components with their waits.
#include <algorithm>

#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"

namespace sky {

// ------------------------------------------------------------ delayed calls

void World::invoke(Component& c, std::string_view op, float seconds, bool real_time) {
  const double due = (real_time ? clock_.real_time() : clock_.time()) + std::max(0.0f, seconds);
  auto& q = real_time ? real_invokes_ : game_invokes_;
  q.emplace(std::make_pair(due, invoke_seq_++), DelayedCall{Ref<Component>(&c), std::string(op), clock_.frame_count(), real_time});
}

void World::cancel_invoke(Component& c, std::string_view op) {
  for (auto* q : {&game_invokes_, &real_invokes_})
    for (auto it = q->begin(); it != q->end();) {
      if (it->second.target.get() == &c && (op.empty() || it->second.op == op))
        it = q->erase(it);
      else
        ++it;
    }
}

bool World::is_invoking(const Component& c, std::string_view op) const {
  for (auto* q : {&game_invokes_, &real_invokes_})
    for (auto& [k, d] : *q)
      if (d.target.get() == &c && (op.empty() || d.op == op)) return true;
  return false;
}

void World::run_due_invokes() {
  // Due order over both clocks: take whichever queue's head is earlier in its
  // own clock; a call scheduled this frame waits for a following frame.
  auto take = [&](std::multimap<std::pair<double, uint64_t>, DelayedCall>& q, double now) -> bool {
    for (auto it = q.begin(); it != q.end() && it->first.first <= now; ++it) {
      if (it->second.frame >= clock_.frame_count()) continue;
      DelayedCall call = std::move(it->second);
      q.erase(it);
      if (Component* c = call.target.get()) this->call(*c, call.op);
      return true;
    }
    return false;
  };
  // Bounded: calls scheduled while running are for a following frame.
  for (int guard = 0; guard < 100000; ++guard) {
    if (!take(game_invokes_, clock_.time()) && !take(real_invokes_, clock_.real_time())) break;
  }
}

// ------------------------------------------------------------ sequences

uint64_t World::start_sequence(Component& owner, Sequence sequence) {
  Sequence::Handle h = sequence.release();
  if (!h) return 0;
  h.promise().world = this;
  const uint64_t id = next_sequence_id_++;
  RunningSequence s{id, Ref<Component>(&owner), Ref<GameObject>(&owner.game_object()),
                    owner.game_object().deactivations_, h};
  if (run_to_next_wait(h, id, &owner)) return 0;
  note_wait(s);
  sequences_.push_back(s);
  return id;
}

void World::note_wait(RunningSequence& s) {
  const auto& p = s.handle.promise();
  s.wait = p.wait;
  s.until = p.until;
  s.frame = p.frame;
  ++waiting_[static_cast<int>(s.wait)];
}

bool World::run_to_next_wait(Sequence::Handle h, uint64_t id, const Component* owner) {
  executing_.push_back({id, owner, false});
  h.resume();
  const bool stopped = executing_.back().stopped;
  executing_.pop_back();
  if (!h.done() && !stopped) return false;
  h.destroy();
  return true;
}

void World::release(RunningSequence& s) {
  if (!s.handle) return;
  --waiting_[static_cast<int>(s.wait)];
  bool executing = false;
  for (auto& e : executing_)
    if (e.id == s.id) executing = e.stopped = true;
  if (!executing) s.handle.destroy();
  s.handle = {};
  sequences_ended_ = true;
}

uint64_t World::start_sequence(Component& owner, std::string_view name, const Json* arg) {
  const TypeInfo* t = type_of(owner);
  const SequenceInfo* info = t ? t->find_sequence(name) : nullptr;
  if (!info) {
    debug_log((t ? t->name : std::string("component")) + " has no sequence " + std::string(name));
    return 0;
  }
  PathContext ctx(*this);
  try {
    Json none;
    return start_sequence(owner, info->make(owner, info->arity ? (arg ? arg : &none) : nullptr, ctx));
  } catch (const ValueError& e) {
    debug_log(t->name + "." + std::string(name) + ": " + e.what());
    return 0;
  }
}

void World::stop_sequence(uint64_t id) {
  for (auto& e : executing_)
    if (e.id == id) e.stopped = true;  // also one still on its way to its first wait
  for (auto& s : sequences_)
    if (s.id == id) release(s);
}

void World::stop_all_sequences(Component& owner) {
  for (auto& e : executing_)
    if (e.owner == &owner) e.stopped = true;
  for (auto& s : sequences_)
    if (s.owner.get() == &owner) release(s);
}

size_t World::sequence_count() const {
  return static_cast<size_t>(std::count_if(sequences_.begin(), sequences_.end(), [](const RunningSequence& s) { return s.handle != nullptr; }));
}

bool World::is_sequence_running(uint64_t id) const {
  for (auto& s : sequences_)
    if (s.id == id && s.handle) return sequence_still_owned(s);
  return false;
}

bool World::sequence_still_owned(const RunningSequence& s) const {
  const GameObject* o = s.object.get();
  return s.owner && o && o->deactivations_ == s.deactivations && o->active_in_hierarchy();
}

void World::resume_at(size_t index) {
  Sequence::Handle h = sequences_[index].handle;
  const uint64_t id = sequences_[index].id;
  --waiting_[static_cast<int>(sequences_[index].wait)];
  sequences_[index].wait = WaitKind::None;  // counted again at its next wait
  ++waiting_[static_cast<int>(WaitKind::None)];
  h.promise().wait = WaitKind::None;
  // Entries are only appended while sequences run, so the index stays good
  // even when the list grows under it.
  const bool ended = run_to_next_wait(h, id, sequences_[index].owner.get());
  RunningSequence& s = sequences_[index];
  if (!s.handle) return;  // stopped while it ran: released (and uncounted) already
  --waiting_[static_cast<int>(WaitKind::None)];
  if (ended) {
    s.handle = {};
    sequences_ended_ = true;
    return;
  }
  note_wait(s);
}

void World::run_sequences(WaitKind phase) {
  // Owners are checked when a sequence is due; once a frame all of them are
  // checked after something died or left the hierarchy, so the frames of
  // dead sequences go soon even when their wait is long.
  const bool sweep = phase == WaitKind::NextFrame && sequences_sweep_;
  if (sweep) sequences_sweep_ = false;
  if (!sweep && phase != WaitKind::NextFrame && waiting_[static_cast<int>(phase)] == 0) return;
  const int64_t frame = clock_.frame_count();
  const size_t n = sequences_.size();
  for (size_t i = 0; i < n; ++i) {
    RunningSequence& s = sequences_[i];
    if (!s.handle) continue;
    bool ready = false;
    switch (s.wait) {
      case WaitKind::EndOfFrame:
        ready = phase == WaitKind::EndOfFrame;
        break;
      case WaitKind::FixedStep:
        ready = phase == WaitKind::FixedStep && clock_.fixed_step_count() > s.frame;
        break;
      case WaitKind::None:
      case WaitKind::NextFrame:
        ready = phase == WaitKind::NextFrame && frame > s.frame;
        break;
      case WaitKind::GameSeconds:
        ready = phase == WaitKind::NextFrame && frame > s.frame && clock_.time() >= s.until;
        break;
      case WaitKind::RealSeconds:
        ready = phase == WaitKind::NextFrame && frame > s.frame && clock_.real_time() >= s.until;
        break;
      case WaitKind::Until:
        ready = phase == WaitKind::NextFrame;  // the condition is asked below, of an owned sequence only
        break;
    }
    if (!ready && !sweep) continue;
    if (!sequence_still_owned(s)) {
      release(s);
      continue;
    }
    if (!ready) continue;
    if (s.wait == WaitKind::Until) {
      const auto& condition = s.handle.promise().condition;
      if (condition && !condition()) continue;  // (it may have started sequences: `s` is not used again)
    }
    resume_at(i);
  }
}

}  // namespace sky
