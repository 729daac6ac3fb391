// How the local backend takes many connections at once (a batch of picture downloads
// opens one per transfer) without stalling any of them for seconds.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace devbackend {

// A worker per open connection. cpp-httplib ties a worker to a connection for as long as
// the client keeps it alive, so a fixed pool smaller than the client's connections leaves
// a new one queued until an idle one times out, seconds later. This pool starts another
// worker whenever none is free, up to a cap no client of ours reaches.
class WorkerPool final : public httplib::TaskQueue {
  public:
    static constexpr std::size_t kMaxWorkers = 512;

    explicit WorkerPool(std::size_t maxWorkers = kMaxWorkers);
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void enqueue(std::function<void()> fn) override;
    // Lets the queued jobs finish and joins every worker.
    void shutdown() override;

    std::size_t workers() const;

  private:
    void work();

    const std::size_t max_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

// Gives `server` the worker pool above and a listen queue that holds a burst of
// connections: cpp-httplib listens with a backlog of 5, and a handshake beyond it is
// dropped and retried by the client a second or more later.
class ConnectionSetup {
  public:
    // Before the server binds.
    explicit ConnectionSetup(httplib::Server& server);
    // After it has bound: widens the listen queue.
    void afterBind() const;

  private:
    int socket_ = -1;
};

} // namespace devbackend
