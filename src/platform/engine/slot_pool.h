#pragma once
// Ids made of a slot index and a generation, and the pool of slots that hands
// them out: what a core without scene objects (physics bodies and joints, crowd
// agents) gives its callers instead of pointers.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <vector>

namespace sky {

/// The id of something in a SlotPool. Once that thing is removed the id never
/// matches again (its slot's generation has moved on), and every operation on
/// it quietly does nothing. A default id is null: no live slot has generation
/// 0. `Tag` only keeps the kinds apart (a body id is not a joint id).
template <class Tag> struct Id {
  uint32_t index = 0;
  uint32_t gen = 0;  ///< 0 = null; live slots have gen >= 1
  friend bool operator==(const Id&, const Id&) = default;
  friend auto operator<=>(const Id&, const Id&) = default;
  explicit operator bool() const { return gen != 0; }  ///< "refers to something", not "alive"
};

/// Slots of T, handed out as ids of type `IdType` (an Id<Tag>). A new value
/// takes the most recently freed slot, else a new one at the end, so indices
/// stay small and dense; a slot's value stays where it is while it lives
/// (references to it hold until its removal or the next add).
template <class IdType, class T> class SlotPool {
  struct Slot {
    uint32_t gen = 1;
    bool alive = false;
    T value{};
  };

public:
  using Handle = IdType;

  /// A slot for a new value: a new slot holds T{}, a freed one what its last
  /// owner left in it (the caller sets what it needs; a freed slot may still
  /// be named by the caller's own bookkeeping, such as a list of indices).
  Handle add() {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.alive = true;
    ++live_;
    return Handle{index, s.gen};
  }

  /// Frees the slot of `id` (nothing for a stale or null id). The value stays
  /// in the slot: release what it holds first.
  void remove(Handle id) {
    if (!get(id)) return;
    Slot& s = slots_[id.index];
    s.alive = false;
    if (++s.gen == 0) s.gen = 1;  // 0 is the null id
    free_.push_back(id.index);
    --live_;
  }

  T* get(Handle id) {
    if (id.index >= slots_.size()) return nullptr;
    Slot& s = slots_[id.index];
    return s.alive && s.gen == id.gen ? &s.value : nullptr;
  }
  const T* get(Handle id) const { return const_cast<SlotPool*>(this)->get(id); }

  /// The slot at `index`, live or not (indices handed to third-party code).
  T& operator[](size_t index) { return slots_[index].value; }
  const T& operator[](size_t index) const { return slots_[index].value; }
  bool alive(size_t index) const { return index < slots_.size() && slots_[index].alive; }
  /// The id that names the slot at `index` now.
  Handle id_of(size_t index) const { return Handle{static_cast<uint32_t>(index), slots_[index].gen}; }

  size_t slot_count() const { return slots_.size(); }  ///< live and free slots
  size_t live_count() const { return live_; }

  /// Values of the slots in index order: the live ones, or every one.
  template <class Value> class Range {
    using SlotIter = std::conditional_t<std::is_const_v<Value>, typename std::vector<Slot>::const_iterator,
                                        typename std::vector<Slot>::iterator>;

  public:
    class iterator {
    public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = Value;
      using difference_type = std::ptrdiff_t;
      using pointer = Value*;
      using reference = Value&;
      iterator() = default;
      iterator(SlotIter at, SlotIter end, bool live_only) : at_(at), end_(end), live_only_(live_only) { skip(); }
      reference operator*() const { return at_->value; }
      pointer operator->() const { return &at_->value; }
      iterator& operator++() {
        ++at_;
        skip();
        return *this;
      }
      iterator operator++(int) {
        iterator old = *this;
        ++*this;
        return old;
      }
      friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }

    private:
      void skip() {
        if (live_only_)
          while (at_ != end_ && !at_->alive) ++at_;
      }
      SlotIter at_{}, end_{};
      bool live_only_ = false;
    };
    iterator begin() const { return iterator(begin_, end_, live_only_); }
    iterator end() const { return iterator(end_, end_, live_only_); }

  private:
    friend class SlotPool;
    Range(SlotIter b, SlotIter e, bool live_only) : begin_(b), end_(e), live_only_(live_only) {}
    SlotIter begin_, end_;
    bool live_only_;
  };

  /// The live values in index order.
  Range<T> live() { return Range<T>(slots_.begin(), slots_.end(), true); }
  Range<const T> live() const { return Range<const T>(slots_.begin(), slots_.end(), true); }
  /// Every slot's value, free ones too (tearing down what they still hold).
  Range<T> all() { return Range<T>(slots_.begin(), slots_.end(), false); }

private:
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

}  // namespace sky
