// parallel_for.cpp: a pool of threads started on first use and kept to the process's end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/parallel_for.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace korvane::numeric {

namespace {

constexpr int32_t kMostWorkers = 8;

thread_local bool insideTask = false;
std::atomic<int32_t> workerLimit{kMostWorkers};

int32_t CountProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int32_t n = 0;
    if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
    if (n <= 0) n = int32_t(std::thread::hardware_concurrency());
    return std::clamp(n, 1, kMostWorkers);
}

int32_t Processors() {
    static const int32_t n = CountProcessors();
    return n;
}

// One ParallelFor's calls. A worker that wakes late holds it after the caller has gone, and
// then finds no index left, so it never calls the task the caller's frame held.
struct Job {
    const std::function<void(int32_t)>* task = nullptr;
    int32_t count = 0;
    std::atomic<int32_t> next{0};
    std::atomic<int32_t> finished{0};
    std::mutex lock;
    std::condition_variable allFinished;
    std::exception_ptr error;

    // Takes indices until none is left; true when this thread finished the last call.
    bool Work() {
        bool last = false;
        for (int32_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            try {
                (*task)(i);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(lock);
                if (!error) error = std::current_exception();
            }
            last = finished.fetch_add(1, std::memory_order_acq_rel) + 1 == count;
        }
        return last;
    }
};

class Pool {
public:
    explicit Pool(int32_t threads) {
        for (int32_t t = 0; t < threads; ++t) threads_.emplace_back([this] { Serve(); });
    }
    ~Pool() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    int32_t Threads() const { return int32_t(threads_.size()); }

    // Offers the job to up to helpers threads; false while another caller's job runs.
    bool Offer(const std::shared_ptr<Job>& job, int32_t helpers) {
        const std::lock_guard<std::mutex> hold(lock_);
        if (job_) return false;
        job_ = job;
        helpers_ = helpers;
        ++generation_;
        if (helpers >= Threads())
            wake_.notify_all();
        else
            for (int32_t h = 0; h < helpers; ++h) wake_.notify_one();
        return true;
    }

    void Release() {
        const std::lock_guard<std::mutex> hold(lock_);
        job_.reset();
    }

private:
    void Serve() {
        insideTask = true;
        uint64_t seen = 0;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> hold(lock_);
                wake_.wait(hold, [&] { return stop_ || (generation_ != seen && helpers_ > 0); });
                if (stop_) return;
                seen = generation_;
                --helpers_;
                job = job_;
            }
            if (job && job->Work()) {
                const std::lock_guard<std::mutex> hold(job->lock);
                job->allFinished.notify_all();
            }
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::shared_ptr<Job> job_;
    uint64_t generation_ = 0;
    int32_t helpers_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

Pool& ThePool() {
    static Pool pool(Processors() - 1);
    return pool;
}

void RunInOrder(int32_t count, const std::function<void(int32_t)>& task) {
    const bool was = insideTask;
    insideTask = true;
    try {
        for (int32_t i = 0; i < count; ++i) task(i);
    } catch (...) {
        insideTask = was;
        throw;
    }
    insideTask = was;
}

}  // namespace

int32_t ParallelWorkers() { return std::min(Processors(), workerLimit.load()); }

void ParallelFor(int32_t count, const std::function<void(int32_t)>& task) {
    if (count <= 0) return;
    if (count == 1) {
        task(0);
        return;
    }
    const int32_t helpers = std::min(ParallelWorkers(), count) - 1;
    if (helpers <= 0 || insideTask) {
        RunInOrder(count, task);
        return;
    }
    Pool& pool = ThePool();
    auto job = std::make_shared<Job>();
    job->task = &task;
    job->count = count;
    if (!pool.Offer(job, std::min(helpers, pool.Threads()))) {
        RunInOrder(count, task);
        return;
    }
    insideTask = true;
    job->Work();
    insideTask = false;
    {
        std::unique_lock<std::mutex> hold(job->lock);
        job->allFinished.wait(hold, [&] { return job->finished.load() == count; });
    }
    pool.Release();
    if (job->error) std::rethrow_exception(job->error);
}

ScopedParallelWorkers::ScopedParallelWorkers(int32_t workers)
    : previous_(workerLimit.exchange(std::max(workers, 1))) {}

ScopedParallelWorkers::~ScopedParallelWorkers() { workerLimit.store(previous_); }

}  // namespace korvane::numeric
