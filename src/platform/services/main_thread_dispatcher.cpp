/*
 * Holds callbacks in a heap ordered by due time and runs the due ones when pump is called.
 * post_work also starts a job on a worker at once and keeps its future, so that deliver can fetch
 * the callback the job returns. Time moves only through pump, and delays count from the last
 * pumped time.
 */
#include "platform/services/main_thread_dispatcher.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "platform/base/log.h"
#include "platform/engine/worker_thread.h"

namespace sky {

namespace {
// Heap order: the entry due first (then posted first) sits at the front.
bool later(const auto& a, const auto& b) {
  // The standard heap keeps its largest element in front, so calling the later entry smaller
  // brings the earliest forward. With equal due times, order 3 runs before order 5.
  if (a.due != b.due) return a.due > b.due;
  return a.order > b.order;
}
}  // namespace

void MainThreadDispatcher::post_at(double due_real_time, Callback callback) {
  Entry entry;
  entry.due = due_real_time;
  entry.order = next_order_++;
  entry.callback = std::move(callback);
  entries_.push_back(std::move(entry));
  std::push_heap(entries_.begin(), entries_.end(), later<Entry, Entry>);
}

void MainThreadDispatcher::post_after(double delay, Callback callback) {
  post_at(now_ + std::max(0.0, delay), std::move(callback));
}

void MainThreadDispatcher::post_work(WorkerThread& worker, double delay,
                                     std::function<Callback()> work, Callback on_late) {
  // packaged_task is move-only and std::function needs a copyable target.
  auto task = std::make_shared<std::packaged_task<Callback()>>(std::move(work));
  Entry entry;
  // The delay holds back only the answer, not the work.
  entry.due = now_ + std::max(0.0, delay);
  entry.order = next_order_++;
  entry.result = task->get_future();
  entry.on_late = std::move(on_late);
  worker.submit([task] { (*task)(); });
  entries_.push_back(std::move(entry));
  std::push_heap(entries_.begin(), entries_.end(), later<Entry, Entry>);
}

void MainThreadDispatcher::pump(double real_time) {
  // The clock does not run backwards, even if a smaller time is passed in.
  now_ = std::max(now_, real_time);
  // If this is 7, entries numbered 7 and up came from callbacks of this pump and wait for the next
  // one. Without that, a callback reposting itself with no delay would loop forever.
  const std::uint64_t posted_before = next_order_;
  // Entries posted during this pump are held back in `deferred`.
  std::vector<Entry> deferred;
  while (!entries_.empty() && entries_.front().due <= now_) {
    std::pop_heap(entries_.begin(), entries_.end(), later<Entry, Entry>);
    // Taken out of the heap before it runs, because the callback may post and so change entries_.
    Entry entry = std::move(entries_.back());
    entries_.pop_back();
    if (entry.order >= posted_before) {
      deferred.push_back(std::move(entry));
      continue;
    }
    deliver(entry);
  }
  for (auto& entry : deferred) {
    entries_.push_back(std::move(entry));
    std::push_heap(entries_.begin(), entries_.end(), later<Entry, Entry>);
  }
}

void MainThreadDispatcher::deliver(Entry& entry) {
  Callback callback = std::move(entry.callback);
  if (entry.result) {
    auto limit = std::chrono::duration<double>(worker_wait_limit);
    // Blocks the pumping thread until the job is done or the limit passes, so a slow job does not
    // slip to a later pump.
    if (entry.result->wait_for(limit) == std::future_status::ready) {
      callback = entry.result->get();
    } else {
      debug_log("services: a background task took longer than 5 s; its answer is dropped");
      callback = std::move(entry.on_late);
    }
  }
  if (callback) callback();
}

// Drops waiting callbacks without running them; jobs already handed to a worker are not cancelled.
void MainThreadDispatcher::clear() { entries_.clear(); }

}  // namespace sky
