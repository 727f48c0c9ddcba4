/*
 * Runs small workers through RunWorker and checks the result code and arguments that the message
 * proxy holds once it returns. A fake controller takes the place of the user interface and records
 * the pumping, a timeout and the order of events. The proxy is shared by all the tests, so several
 * of them store one result first and then check that nothing of it shows after the next worker.
 */
#include "common/ZylCommonWorker.h"

#include "common/Handles.h"
#include "common/ZylUIMessageProxy.h"
#include "tests/support/FakeUIController.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Args = std::vector<std::wstring>;

class ReportingWorker : public ZylCommonWorker {
public:
    ReportingWorker(int code, Args args) : code(code), args(std::move(args)) {}
    void DoWork() override
    {
        startedAt = FakeUIController::Next();
        WorkFinished(code, args);
    }
    // Stays 0 until DoWork runs, which lets the order test tell a worker that never started from
    // one that started early.
    int startedAt = 0;

private:
    int code;
    Args args;
};

class ThrowingWorker : public ZylCommonWorker {
public:
    void DoWork() override { throw std::runtime_error("archive vanished"); }
};

// Ends its thread without reporting.
class SilentWorker : public ZylCommonWorker {
public:
    void DoWork() override {}
};

class RunWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { ZylUIMessageProxy::Instance()->SetController(&controller); }
    // The controller dies with the fixture while the proxy lives on, so it has to be taken out
    // here.
    void TearDown() override { ZylUIMessageProxy::Instance()->SetController(nullptr); }

    static int Code() { return ZylUIMessageProxy::Instance()->GetResultCode(); }
    static Args ResultArgs() { return ZylUIMessageProxy::Instance()->GetResultArgs(); }

    FakeUIController controller;
};

TEST_F(RunWorkerTest, FastWorkerLeavesItsResult)
{
    ReportingWorker worker(-1, {L"done"});
    RunWorker(worker);
    EXPECT_FALSE(controller.timedOut);
    EXPECT_EQ(1, controller.pumps);
    EXPECT_EQ(-1, Code());
    EXPECT_EQ(Args{L"done"}, ResultArgs());
}

TEST_F(RunWorkerTest, CompletionFlagIsClearedBeforeTheWorkerStarts)
{
    ReportingWorker worker(-1, {});
    RunWorker(worker);
    ASSERT_NE(0, worker.startedAt);
    // The smaller number came first. A flag cleared after the start could wipe out the report of a
    // fast worker.
    EXPECT_LT(controller.waitHandleAt, worker.startedAt);
}

TEST_F(RunWorkerTest, WorkerThatReportsBeforeThePumpStartsIsNotMissed)
{
    // Both events are manual-reset and start unsignalled, so a signal set before the other side
    // begins to wait is not lost.
    UniqueHandle reported(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    struct EarlyWorker : ZylCommonWorker {
        HANDLE reported;
        HANDLE release;
        void DoWork() override
        {
            // The handles are copied to the thread's own stack because RunWorker can return once
            // the report is made, and the lines after it should not depend on the worker object.
            HANDLE reportedEvent = reported;
            HANDLE releaseEvent = release;
            WorkFinished(-1, {L"early"});
            // Its thread lives on past the report, so only the completion
            // flag can end the pump.
            SetEvent(reportedEvent);
            WaitForSingleObject(releaseEvent, 10000);
        }
    } worker;
    worker.reported = reported.Get();
    worker.release = release.Get();
    // Holds the pump back until the worker has reported, which forces the order under test. The
    // ten-second limits keep a failed run from hanging.
    controller.beforePump = [&] { WaitForSingleObject(reported.Get(), 10000); };

    RunWorker(worker);
    EXPECT_FALSE(controller.timedOut);
    EXPECT_EQ(-1, Code());
    EXPECT_EQ(Args{L"early"}, ResultArgs());
    SetEvent(release.Get());
    // Gives the released thread time to leave DoWork while the worker and both event handles still
    // exist.
    Sleep(50);
}

TEST_F(RunWorkerTest, ThrowingWorkerReadsAsFailureNotAsThePreviousSuccess)
{
    // The earlier success makes a leftover visible: without a reset, the code would still read -1
    // and the arguments "previous".
    ReportingWorker first(-1, {L"previous"});
    RunWorker(first);
    ASSERT_EQ(-1, Code());

    ThrowingWorker worker;
    RunWorker(worker);
    EXPECT_FALSE(controller.timedOut);
    EXPECT_EQ(WorkerReportedNothing, Code());
    EXPECT_GT(Code(), 0);
    EXPECT_TRUE(ResultArgs().empty());
}

TEST_F(RunWorkerTest, WorkerEndingWithoutReportStillEndsThePump)
{
    ReportingWorker first(-1, {L"previous"});
    RunWorker(first);

    SilentWorker worker;
    RunWorker(worker);
    EXPECT_FALSE(controller.timedOut);
    EXPECT_EQ(WorkerReportedNothing, Code());
    EXPECT_TRUE(ResultArgs().empty());
}

struct ReplaceCase {
    const char* name;
    int firstCode;
    Args firstArgs;
    int secondCode;
    Args secondArgs;
};

// The fixture supplies the controller setup and the second base supplies GetParam.
class ResultReplacement : public RunWorkerTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ResultReplacement, SecondResultReplacesTheFirstCompletely)
{
    const ReplaceCase& c = GetParam();
    ReportingWorker first(c.firstCode, c.firstArgs);
    RunWorker(first);
    ASSERT_EQ(c.firstCode, Code());
    ReportingWorker second(c.secondCode, c.secondArgs);
    RunWorker(second);
    EXPECT_EQ(c.secondCode, Code());
    EXPECT_EQ(c.secondArgs, ResultArgs());
}

// The argument lists shrink from two to none or one, so a result that was appended or only partly
// overwritten would show. The lambda turns each name into part of the test name, so names must be
// unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Worker, ResultReplacement,
    ::testing::Values(ReplaceCase{"FailureThenSuccess", 27, {L"C:\\a.dll", L"5"}, -1, {}},
                      ReplaceCase{"SuccessThenFailure", -1, {L"x", L"y"}, 20, {L"pkg.zip"}},
                      ReplaceCase{"FewerArguments", 27, {L"a", L"b"}, 43, {L"c"}}),
    [](const ::testing::TestParamInfo<ReplaceCase>& info) { return info.param.name; });

} // namespace
