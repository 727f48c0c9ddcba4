#pragma once
// A UI controller for tests: records the boxes instead of showing them,
// answers from a queue of answers and then with a set value, and pumps the test thread's messages while a
// worker runs, giving up after ten seconds instead of hanging.
#include "common/IUIController.h"
#include "common/WindowMessages.h"
#include "tests/support/MessageWindow.h"

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// Thrown by FakeUIController::Exit, so a test can see the exit code.
struct ExitCalled {
    int code;
};

// The code with which the step ended the process through the fake
// controller; -1 when it returned.
inline int ExitCodeOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const ExitCalled& exit) {
        return exit.code;
    }
    return -1;
}

class FakeUIController : public IUIController {
public:
    struct Box {
        std::wstring kind;
        UIMessageId id;
        std::vector<std::wstring> args;
    };

    int ShowInfo(UIMessageId id, const std::vector<std::wstring>& args) override { return Record(L"info", id, args); }
    int ShowWarning(UIMessageId id, const std::vector<std::wstring>& args) override
    {
        return Record(L"warning", id, args);
    }
    int ShowConfirm(UIMessageId id, const std::vector<std::wstring>& args) override
    {
        return Record(L"confirm", id, args);
    }
    int ShowCritical(UIMessageId id, const std::vector<std::wstring>& args) override
    {
        return Record(L"critical", id, args);
    }
    int ShowCheckRunConfirm(UIMessageId id, const std::vector<std::wstring>& args) override
    {
        return Record(L"checkrun", id, args);
    }

    void PumpUntilSignalled() override
    {
        if (beforePump)
            beforePump();
        ++pumps;
        while (!done) {
            DWORD woken = MsgWaitForMultipleObjects(1, &waitHandle, FALSE, 10000, QS_ALLINPUT);
            if (woken == WAIT_OBJECT_0) {
                done = true;
            } else if (woken == WAIT_OBJECT_0 + 1) {
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    if (msg.message == WM_PUMP_WAKEUP)
                        ++wakeups;
                    DispatchMessageW(&msg);
                }
            } else {
                timedOut = true;
                return;
            }
        }
    }

    void StopPumping() override
    {
        if (onStopPumping)
            onStopPumping();
        done = true;
        PostMessageW(window.Handle(), WM_PUMP_WAKEUP, 0, 0);
    }

    [[noreturn]] void Exit(int code) override { throw ExitCalled{code}; }

    void SetWaitHandle(HANDLE thread) override
    {
        waitHandleAt = ++sequence;
        waitHandle = thread;
        done = false;
    }

    // Counts calls from either thread, so a test can tell their order.
    static int Next() { return ++sequence; }

    std::vector<Box> boxes;
    // Taken one per box, first to last; once empty every box gets answer.
    std::deque<int> answers;
    int answer = 1;
    std::function<void()> beforePump;
    // Called on the worker thread as WorkFinished begins to wake the pump,
    // so a test can see what the worker still holds at that moment.
    std::function<void()> onStopPumping;
    std::atomic<bool> done{true};
    HANDLE waitHandle = nullptr;
    int waitHandleAt = 0;
    int pumps = 0;
    int wakeups = 0;
    bool timedOut = false;
    MessageWindow window;

private:
    int Record(const wchar_t* kind, UIMessageId id, const std::vector<std::wstring>& args)
    {
        boxes.push_back({kind, id, args});
        if (answers.empty())
            return answer;
        const int next = answers.front();
        answers.pop_front();
        return next;
    }

    static inline std::atomic<int> sequence{0};
};
