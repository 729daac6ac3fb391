// One background thread for work that touches none of the app's state (decoding a reply,
// writing a downloaded picture), so the frame thread never waits on it. Jobs run in the
// order posted; whoever posted one polls it and takes its result on the frame thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace engine::detail {

class Worker {
  public:
    // A posted job; done() turns true once it has run, and everything it wrote is then
    // visible to the thread that saw done().
    class Job {
      public:
        bool done() const { return done_.load(std::memory_order_acquire); }

      private:
        friend class Worker;
        std::function<void()> fn_;
        std::atomic<bool> done_{false};
    };

    Worker() = default;
    // `atExit` runs on the thread as it ends (a library's per-thread cleanup).
    explicit Worker(std::function<void()> atExit) : atExit_(std::move(atExit)) {}
    // Runs every job still queued, then stops the thread.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The thread starts with the first job.
    std::shared_ptr<const Job> post(std::function<void()> fn);

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool stopping_ = false;
    std::function<void()> atExit_;
    std::thread thread_;
};

} // namespace engine::detail
