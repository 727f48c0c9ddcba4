#pragma once
// Holds threads of another process: a page stays as it is while the test
// looks at it, or a run stops at the point it has reached.
#include "common/Handles.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

namespace testsupport {

// Suspends every thread of the process but the one given (its windows'
// thread; 0 keeps none) while it lives.
class HeldWorkers {
public:
    HeldWorkers(DWORD processId, DWORD keep)
    {
        UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
        THREADENTRY32 entry = {sizeof entry};
        for (BOOL more = Thread32First(snapshot.Get(), &entry); more; more = Thread32Next(snapshot.Get(), &entry)) {
            if (entry.th32OwnerProcessID != processId || entry.th32ThreadID == keep)
                continue;
            UniqueHandle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID));
            if (thread && SuspendThread(thread.Get()) != static_cast<DWORD>(-1))
                held_.push_back(std::move(thread));
        }
    }
    ~HeldWorkers()
    {
        for (const UniqueHandle& thread : held_)
            ResumeThread(thread.Get());
    }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;

private:
    std::vector<UniqueHandle> held_;
};

} // namespace testsupport
