#include "common/BackgroundCalls.h"

#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct BackgroundThreads {
    std::mutex lock;
    std::vector<std::thread> running;
};

BackgroundThreads& Threads()
{
    static BackgroundThreads threads;
    return threads;
}

void RunWithCom(const std::function<void()>& call)
{
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    call();
    if (SUCCEEDED(com))
        CoUninitialize();
}

} // namespace

void RunInBackground(std::function<void()> call)
{
    // The threads first: the runtime's exit handlers run in the reverse
    // order, so the wait comes before the list is destroyed.
    BackgroundThreads& threads = Threads();
    static const bool registered = std::atexit(WaitForBackgroundCalls) == 0;
    (void)registered;
    std::lock_guard<std::mutex> held(threads.lock);
    threads.running.emplace_back(RunWithCom, std::move(call));
}

void WaitForBackgroundCalls()
{
    BackgroundThreads& threads = Threads();
    // A call may queue another while it runs: waited for too.
    for (;;) {
        std::vector<std::thread> running;
        {
            std::lock_guard<std::mutex> held(threads.lock);
            running.swap(threads.running);
        }
        if (running.empty())
            return;
        for (std::thread& thread : running)
            thread.join();
    }
}
