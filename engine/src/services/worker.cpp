// The background worker: a queue and one thread, started on demand.
#include "worker.hpp"

namespace engine::detail {

Worker::~Worker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::shared_ptr<const Worker::Job> Worker::post(std::function<void()> fn) {
    auto job = std::make_shared<Job>();
    job->fn_ = std::move(fn);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(job);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
    return job;
}

void Worker::run() {
    while (true) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) { // stopping, and nothing is left to run
                if (atExit_) atExit_();
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Jobs are written not to throw; one that does still counts as run.
        try {
            if (job->fn_) job->fn_();
        } catch (...) {
        }
        job->fn_ = nullptr;
        job->done_.store(true, std::memory_order_release);
    }
}

} // namespace engine::detail
