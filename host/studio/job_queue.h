// The one thread that runs plug-in code, and the queue that feeds it.
//
// The plug-ins assume one user-interface thread. The studio's request threads never call the
// host themselves: they post jobs here and wait for the answer. The plug-in thread runs the
// jobs in the order posted, and while a modal dialog is open it keeps running them from inside
// the dialog's loop (runUntil is re-entered), exactly as a desktop event loop would.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>

namespace kelvo::studio {

class JobQueue {
public:
    using Job = std::function<void()>;

    // Any thread. A job posted after stop() is dropped.
    void post(Job job);
    // Any thread: runs `work` on the plug-in thread and waits up to `timeout` for its result.
    // Nullopt when the queue stopped or the time ran out (the job may still run later).
    template <class Result>
    std::optional<Result> call(std::function<Result()> work, std::chrono::milliseconds timeout) {
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
        std::future<Result> answer = task->get_future();
        post([task] { (*task)(); });
        // The queue alone holds the task now: a job dropped by stop() breaks its promise, so the
        // wait ends at once instead of running out the time.
        task.reset();
        if (answer.wait_for(timeout) != std::future_status::ready) return std::nullopt;
        try {
            return answer.get();
        } catch (const std::future_error&) {  // dropped by stop()
            return std::nullopt;
        }
    }

    // The plug-in thread: runs jobs until `done()` holds (checked before each job) or the
    // queue stops. A job may call it again.
    void runUntil(const std::function<bool()>& done);
    // Any thread: no further job starts; every runUntil returns.
    void stop();
    bool stopped() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> jobs_;
    bool stopped_ = false;
};

}  // namespace kelvo::studio
