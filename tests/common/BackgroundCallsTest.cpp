// Calls made in the background: in order, on a thread of their own with
// COM, waited for on request.
#include "common/BackgroundCalls.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

TEST(BackgroundCalls, RunInOrderOnAThreadWithComAndAreWaitedFor)
{
    const DWORD self = GetCurrentThreadId();
    std::vector<int> order;
    std::vector<DWORD> threads;
    std::vector<HRESULT> com;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i) {
            RunInBackground([&, i] {
                // The first call of the batch is slow: the others still wait their turn.
                if (i == 0)
                    Sleep(200);
                order.push_back(round * 10 + i);
                threads.push_back(GetCurrentThreadId());
                const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
                com.push_back(result);
                if (SUCCEEDED(result))
                    CoUninitialize();
            });
        }
        // After a wait the next call starts the thread again.
        WaitForBackgroundCalls();
        ASSERT_EQ(static_cast<std::size_t>((round + 1) * 3), order.size());
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 10, 11, 12}), order);
    for (std::size_t i = 0; i < threads.size(); ++i) {
        EXPECT_NE(self, threads[i]);
        // Already initialised for a single-threaded apartment there.
        EXPECT_EQ(S_FALSE, com[i]);
    }
    WaitForBackgroundCalls();
}
