/*
 * Runs submitted jobs one at a time, in order, on one thread, or inside submit() when kConcurrent
 * is false. The mutex guards the queue and both flags.
 */
#include "platform/engine/worker_thread.h"

namespace sky {

WorkerThread::WorkerThread() {
  if constexpr (kConcurrent) thread_ = std::thread([this] { run(); });
}

// Jobs still queued are run before the join returns, because run() exits only on an empty queue.
WorkerThread::~WorkerThread() {
  if constexpr (!kConcurrent) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void WorkerThread::submit(std::function<void()> job) {
  if constexpr (!kConcurrent) {
    job();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerThread::drain() {
  if constexpr (!kConcurrent) return;
  std::unique_lock lock(mutex_);
  // An empty queue isn't enough: the job being run has already been popped.
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void WorkerThread::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, and nothing left to do
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    // Unlocked so that others, and the job itself, can submit meanwhile.
    lock.unlock();
    job();
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

}  // namespace sky
