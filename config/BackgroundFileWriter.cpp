/*
 * Runs queued file jobs one after another on a single worker thread. Queue adds a job with its
 * byte count, Run takes it off and calls it through RunJob, and a non-zero result stays in
 * failure_, which makes Run discard the jobs behind it. The lock guards the queue, the counters
 * and the flags, and one condition variable announces their changes, so each waiter tests its own
 * condition again. The lock is free while a job runs; busy_ tells waiters that an empty queue is
 * not yet finished work.
 */
#include "config/BackgroundFileWriter.h"

#include <process.h>

#include <stdexcept>
#include <utility>

namespace {

// Holds the writer's lock for a scope.
class Locked {
public:
    explicit Locked(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
    ~Locked() { ReleaseSRWLockExclusive(&lock_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    SRWLOCK& lock_;
};

} // namespace

BackgroundFileWriter::BackgroundFileWriter(int failureOfException, std::size_t queueBytes)
    : failureOfException_(failureOfException), queueBytes_(queueBytes)
{
    thread_.Reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ThreadMain, this, 0, nullptr)));
    if (!thread_)
        throw std::runtime_error("cannot start the file writer");
}

BackgroundFileWriter::~BackgroundFileWriter()
{
    {
        Locked locked(lock_);
        WaitUntil([this] { return queue_.empty() && !busy_; });
        stopping_ = true;
    }
    // The idle worker sleeps without a time limit, so it sees stopping_ only when woken. It uses
    // this object's members and must have ended before they are destroyed.
    WakeAllConditionVariable(&changed_);
    WaitForSingleObject(thread_.Get(), INFINITE);
}

template <typename Condition>
void BackgroundFileWriter::WaitUntil(Condition condition)
{
    // The sleep gives up the lock and takes it again before returning. The loop is needed because
    // wake-ups can be spurious or meant for another waiter.
    while (!condition())
        SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
}

// With a bound of 64 MB and 50 MB queued, a job of 20 MB waits until Run has given back at least 6
// MB or the queue is empty.
bool BackgroundFileWriter::Queue(Job job, std::size_t bytes)
{
    {
        Locked locked(lock_);
        // One job larger than the bound still goes, alone.
        WaitUntil([&] { return failure_ || queue_.empty() || queuedBytes_ + bytes <= queueBytes_; });
        if (failure_)
            return false;
        queue_.push_back({std::move(job), bytes});
        queuedBytes_ += bytes;
    }
    WakeAllConditionVariable(&changed_);
    return true;
}

int BackgroundFileWriter::RunHere(const Job& job)
{
    const int failure = Finish();
    if (failure)
        return failure;
    const int result = RunJob(job);
    Locked locked(lock_);
    if (result)
        failure_ = result;
    else
        ++done_;
    return result;
}

int BackgroundFileWriter::Finish()
{
    Locked locked(lock_);
    WaitUntil([this] { return queue_.empty() && !busy_; });
    return failure_;
}

std::size_t BackgroundFileWriter::Done()
{
    Locked locked(lock_);
    return done_;
}

bool BackgroundFileWriter::Failed()
{
    Locked locked(lock_);
    return failure_ != 0;
}

int BackgroundFileWriter::RunJob(const Job& job)
{
    try {
        return job();
    } catch (...) {
        // An exception leaving the thread would end the process. The code must not be 0, which
        // counts as success.
        return failureOfException_;
    }
}

unsigned __stdcall BackgroundFileWriter::ThreadMain(void* self)
{
    static_cast<BackgroundFileWriter*>(self)->Run();
    return 0;
}

void BackgroundFileWriter::Run()
{
    AcquireSRWLockExclusive(&lock_);
    for (;;) {
        WaitUntil([this] { return stopping_ || !queue_.empty(); });
        // The wait ended with nothing queued, so stopping_ is set; jobs still queued would be
        // taken first.
        if (queue_.empty())
            break;
        Queued next = std::move(queue_.front());
        queue_.pop_front();
        int result = 0;
        if (!failure_) {
            busy_ = true;
            ReleaseSRWLockExclusive(&lock_);
            result = RunJob(next.job);
            // The job's memory goes before the queue takes more.
            next.job = nullptr;
            AcquireSRWLockExclusive(&lock_);
            busy_ = false;
        }
        // Given back only now, so a running job still counts against the bound; a dropped job
        // gives its bytes back too.
        queuedBytes_ -= next.bytes;
        if (result)
            failure_ = result;
        else if (!failure_)
            ++done_;
        WakeAllConditionVariable(&changed_);
    }
    ReleaseSRWLockExclusive(&lock_);
}
