// The local backend's worker pool and listen queue (see the header).
#include "connections.hpp"

#include <sys/socket.h>

#include <utility>

namespace devbackend {

WorkerPool::WorkerPool(std::size_t maxWorkers) : max_(maxWorkers == 0 ? 1 : maxWorkers) {}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::enqueue(std::function<void()> fn) {
    {
        std::lock_guard lock(mu_);
        if (stopping_) return;
        jobs_.push_back(std::move(fn));
        // Workers woken but not yet running still count as idle, so compare with the queue.
        if (idle_ < jobs_.size() && threads_.size() < max_) threads_.emplace_back([this] { work(); });
    }
    cv_.notify_one();
}

void WorkerPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
        threads.swap(threads_);
    }
    cv_.notify_all();
    for (auto& t : threads)
        t.join();
}

std::size_t WorkerPool::workers() const {
    std::lock_guard lock(mu_);
    return threads_.size();
}

void WorkerPool::work() {
    std::unique_lock lock(mu_);
    for (;;) {
        ++idle_;
        cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) return; // stopping, and nothing left to serve
        auto fn = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        fn();
        lock.lock();
    }
}

ConnectionSetup::ConnectionSetup(httplib::Server& server) {
    server.new_task_queue = [] { return new WorkerPool(); };
    server.set_socket_options([this](socket_t s) {
        httplib::default_socket_options(s);
        socket_ = s;
    });
}

void ConnectionSetup::afterBind() const {
    // Listening again on a listening socket only changes its backlog.
    if (socket_ >= 0) ::listen(socket_, SOMAXCONN);
}

} // namespace devbackend
