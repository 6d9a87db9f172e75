/*
 * A mutex-guarded deque of jobs: post appends unless stopped, runUntil takes one job at a time and
 * runs it outside the lock, and stop clears what waits and wakes every runUntil.
 */
#include "studio/job_queue.h"

namespace kelvo::studio {

void JobQueue::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        jobs_.push_back(std::move(job));
    }
    ready_.notify_all();
}

void JobQueue::runUntil(const std::function<bool()>& done) {
    while (!done()) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopped_ || !jobs_.empty(); });
            if (stopped_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run with the lock released, so the job may post more jobs or re-enter runUntil.
        job();
    }
}

void JobQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        jobs_.clear();
    }
    ready_.notify_all();
}

bool JobQueue::stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

}  // namespace kelvo::studio
