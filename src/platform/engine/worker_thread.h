#pragma once
// One background thread that runs jobs in the order they were submitted.
// The services use it where a phone SDK would do I/O (reading the remote
// configuration, appending analytics lines); navigation steps a big crowd on
// one while the next frame's physics runs. Where the target has no threads
// (the web build) the same class runs each job at once, inside submit: the
// callers see the same order and the same results, only without the overlap.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace sky {

class WorkerThread {
public:
#ifdef __EMSCRIPTEN__
  static constexpr bool kConcurrent = false;
#else
  static constexpr bool kConcurrent = true;  ///< whether jobs run beside the caller
#endif

  WorkerThread();
  ~WorkerThread();  ///< runs the jobs already queued, then joins
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  /// Queues `job`; it runs on the worker thread after every earlier job.
  void submit(std::function<void()> job);
  /// Blocks the caller until every job submitted so far has run.
  void drain();

private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace sky
