#include "common/BackgroundCalls.h"

#include <windows.h>
#include <objbase.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace {

struct BackgroundQueue {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> calls;
    std::thread worker;
    bool closing = false;
};

BackgroundQueue& Queue()
{
    static BackgroundQueue queue;
    return queue;
}

void RunQueuedCalls()
{
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    BackgroundQueue& queue = Queue();
    std::unique_lock<std::mutex> held(queue.lock);
    for (;;) {
        queue.changed.wait(held, [&] { return queue.closing || !queue.calls.empty(); });
        if (queue.calls.empty())
            break;
        std::function<void()> call = std::move(queue.calls.front());
        queue.calls.pop_front();
        held.unlock();
        call();
        held.lock();
    }
    held.unlock();
    if (SUCCEEDED(com))
        CoUninitialize();
}

} // namespace

void RunInBackground(std::function<void()> call)
{
    // The queue first: the runtime's exit handlers run in the reverse order,
    // so the wait comes before the queue is destroyed.
    BackgroundQueue& queue = Queue();
    static const bool registered = std::atexit(WaitForBackgroundCalls) == 0;
    (void)registered;
    std::lock_guard<std::mutex> held(queue.lock);
    queue.calls.push_back(std::move(call));
    if (!queue.worker.joinable()) {
        queue.closing = false;
        queue.worker = std::thread(RunQueuedCalls);
    }
    queue.changed.notify_one();
}

void WaitForBackgroundCalls()
{
    BackgroundQueue& queue = Queue();
    std::thread worker;
    {
        std::lock_guard<std::mutex> held(queue.lock);
        if (!queue.worker.joinable())
            return;
        queue.closing = true;
        worker = std::move(queue.worker);
    }
    queue.changed.notify_one();
    worker.join();
}
