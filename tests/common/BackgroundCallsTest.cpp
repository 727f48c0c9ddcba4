// Calls made in the background: side by side, each on a thread of its own
// with COM, all waited for on request.
#include "common/BackgroundCalls.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

struct Done {
    int index;
    DWORD thread;
    HRESULT com;
};

std::mutex doneLock;
std::vector<Done> done;

void Record(int index)
{
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(result))
        CoUninitialize();
    std::lock_guard<std::mutex> held(doneLock);
    done.push_back({index, GetCurrentThreadId(), result});
}

} // namespace

TEST(BackgroundCalls, RunSideBySideOnThreadsWithComAndAreAllWaitedFor)
{
    const DWORD self = GetCurrentThreadId();
    for (int round = 0; round < 2; ++round) {
        done.clear();
        // The first call is slow: the others do not wait for it.
        RunInBackground([] {
            Sleep(500);
            Record(0);
        });
        RunInBackground([] { Record(1); });
        // A call that starts another: the wait covers that one too.
        RunInBackground([] {
            Record(2);
            RunInBackground([] {
                Sleep(100);
                Record(3);
            });
        });
        WaitForBackgroundCalls();
        ASSERT_EQ(4u, done.size());
        EXPECT_EQ(0, done.back().index);
        for (const Done& call : done) {
            EXPECT_NE(self, call.thread);
            // Already initialised for a single-threaded apartment there.
            EXPECT_EQ(S_FALSE, call.com);
        }
    }
    WaitForBackgroundCalls();
}
