#pragma once
// The one queue through which every service answer reaches the game. SDK
// answers are due at a time of the engine's real (unscaled) clock and are
// delivered only from pump(), which the engine calls once a frame at a fixed
// point of the frame order; so callbacks always run on the frame thread and
// a headless run repeats exactly, whatever the threads do.
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <vector>

namespace sky {

class WorkerThread;

class MainThreadDispatcher {
public:
  using Callback = std::function<void()>;

  /// How long pump() waits for a worker whose answer is due, in wall seconds.
  /// Only a stuck worker ever reaches it; its late answer is then replaced.
  static constexpr double worker_wait_limit = 5.0;

  /// Real time of the latest pump, in seconds (0 before the first one).
  /// Every latency counts from here.
  double now() const { return now_; }

  /// Queues `callback` to run at the first pump whose real time is at least
  /// `due_real_time`. Main thread only.
  void post_at(double due_real_time, Callback callback);
  /// Queues `callback` to run `delay` real seconds after now().
  void post_after(double delay, Callback callback);

  /// Runs `work` on `worker` at once; the callback it returns is delivered
  /// like post_after(delay). If the answer is due but the worker is not done,
  /// pump() waits for it (up to worker_wait_limit; then `on_late` runs in its
  /// place and one log line says so), so the order never depends on timing.
  void post_work(WorkerThread& worker, double delay, std::function<Callback()> work,
                 Callback on_late = {});

  /// Sets now() to `real_time` and delivers every callback that is due, in
  /// due-time order and, for equal times, in post order. Callbacks posted
  /// while pumping wait for the next pump, so a chain of instant answers
  /// advances one step per frame and can never spin.
  void pump(double real_time);

  /// Drops every callback not yet delivered (workers still finish their jobs).
  void clear();

  /// Callbacks not yet delivered.
  std::size_t pending() const { return entries_.size(); }

private:
  struct Entry {
    double due = 0;
    std::uint64_t order = 0;
    Callback callback;
    std::optional<std::future<Callback>> result;  ///< set for worker answers
    Callback on_late;
  };
  void deliver(Entry& entry);

  std::vector<Entry> entries_;  ///< kept as a min-heap on (due, order)
  std::uint64_t next_order_ = 0;
  double now_ = 0;
};

}  // namespace sky
