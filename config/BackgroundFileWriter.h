#pragma once
// The file calls of an extraction, made on a thread of their own: under Wine
// each file's creation, time stamp and close cost far more than its bytes,
// so the archive readers go on decompressing the next items while the calls
// for the ones before them run.
//
// Jobs run one at a time, in the order they were queued, exactly as the
// caller would have run them itself. The first job that fails stops the
// queue: the jobs after it are dropped unrun, so the files beyond a failure
// are left alone just as when the caller stops at it.
#include "common/Handles.h"

#include <windows.h>

#include <cstddef>
#include <deque>
#include <functional>

class BackgroundFileWriter {
public:
    // Returns 0 when it succeeded, else its failure code.
    using Job = std::function<int()>;

    // failureOfException: the code of a job that throws. At most queueBytes
    // of the jobs' memory wait at any time. Throws std::runtime_error when
    // the thread cannot be started.
    explicit BackgroundFileWriter(int failureOfException, std::size_t queueBytes = 64u << 20);
    // Runs or drops what is queued, then ends the thread.
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    // Queues the job, which holds that much memory until it has run; waits
    // while the queue holds more than its bound. False, and the job dropped,
    // once a job has failed.
    bool Queue(Job job, std::size_t bytes = 0);
    // Runs the job on the calling thread once every job before it has run;
    // its code, or the earlier failure's code (the job then not run).
    int RunHere(const Job& job);
    // Waits until every queued job has run or was dropped: 0, or the code of
    // the job that failed.
    int Finish();
    // The number of jobs that have run and succeeded.
    std::size_t Done();
    // True once a job has failed.
    bool Failed();

private:
    struct Queued {
        Job job;
        std::size_t bytes;
    };

    static unsigned __stdcall ThreadMain(void* self);
    void Run();
    int RunJob(const Job& job);
    // Waits on the lock (held) until the condition holds.
    template <typename Condition>
    void WaitUntil(Condition condition);

    const int failureOfException_;
    const std::size_t queueBytes_;
    // Slim locks and condition variables: under Wine they wait in the
    // process, without a round trip to the Wine server.
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
    std::deque<Queued> queue_;
    std::size_t queuedBytes_ = 0;
    // A job is running on the thread.
    bool busy_ = false;
    bool stopping_ = false;
    std::size_t done_ = 0;
    int failure_ = 0;
    UniqueHandle thread_;
};
