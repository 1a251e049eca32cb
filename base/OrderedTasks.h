// Work that splits into independent tasks (one disk image each, say) run on a
// few threads, with the results handed back in task order, as a serial loop
// would hand them back.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace wp1 {

// Threads for work on this machine: one per hardware thread, at least one.
inline unsigned WorkerCount() { return std::max(1u, std::thread::hardware_concurrency()); }

// Runs task(i) for every i in [0, count) on up to `threads` worker threads
// (0: WorkerCount()), each task on one thread. done(i, result) is called on
// the calling thread in index order, each as soon as its result and those of
// all tasks before it are there. stop() is asked on the calling thread before
// each result is handed on; once it says true no further task starts, the
// tasks under way finish, and done() hears of no more results. Returns the
// number of results handed to done().
//
// ahead bounds the look-ahead: task i starts only once fewer than `ahead`
// results before it wait to be handed on (0: no bound), so a slow done()
// holds the workers back instead of piling up results. Workers wait for that
// on a condition, never by polling.
//
// A task that throws ends the run: the exception is thrown again here once
// the workers have stopped.
template <class Result>
std::size_t RunOrdered(std::size_t count, const std::function<Result(std::size_t)>& task,
                       const std::function<void(std::size_t, Result&&)>& done,
                       const std::function<bool()>& stop = {}, unsigned threads = 0, std::size_t ahead = 0) {
    if (threads == 0) threads = WorkerCount();
    const std::size_t workers = std::min<std::size_t>(threads, count);
    if (workers <= 1) {
        std::size_t handed = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (stop && stop()) break;
            done(i, task(i));
            ++handed;
        }
        return handed;
    }

    std::vector<std::optional<Result>> results(count);
    std::mutex mutex;
    std::condition_variable ready;    // a result is there, or a task failed
    std::condition_variable room;     // a result was handed on, or the run ends
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ending{false};
    std::exception_ptr failure;
    std::size_t handed = 0;           // guarded by mutex

    const auto work = [&] {
        for (;;) {
            if (ending.load()) return;
            const std::size_t i = next.fetch_add(1);
            if (i >= count) return;
            if (ahead != 0) {
                std::unique_lock lock(mutex);
                room.wait(lock, [&] { return ending.load() || i < handed + ahead; });
                if (ending.load()) return;
            }
            try {
                Result r = task(i);
                const std::lock_guard lock(mutex);
                results[i] = std::move(r);
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure) failure = std::current_exception();
                ending = true;
            }
            ready.notify_all();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(workers);
    for (std::size_t t = 0; t < workers; ++t) pool.emplace_back(work);

    for (std::size_t i = 0; i < count; ++i) {
        if (stop && stop()) break;
        std::optional<Result> r;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return results[i].has_value() || failure != nullptr; });
            if (!results[i]) break;  // a task failed
            r = std::move(results[i]);
            results[i].reset();
        }
        done(i, std::move(*r));
        {
            const std::lock_guard lock(mutex);
            ++handed;
        }
        room.notify_all();
    }
    {
        const std::lock_guard lock(mutex);
        ending = true;
    }
    room.notify_all();
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
    return handed;
}

}  // namespace wp1
