#include "common/ZylUniqueAppInstance.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "common/Handles.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TestSupport.h"

namespace {

std::wstring UniqueName(const wchar_t* what)
{
    return std::wstring(L"ZylTest-") + what + L"-" + testsupport::UniqueSuffix();
}

// Starts the probe program with the arguments; an empty handle on failure.
UniqueHandle StartProbe(const std::wstring& arguments)
{
    return testsupport::StartProgram(testsupport::ProgramDir() + L"\\GuardProbe.exe", arguments);
}

// Exit code of a probe that tries the mutex and ends at once: 0 taken,
// 13 held by someone else.
DWORD ProbeOnce(const std::wstring& name)
{
    // The quotes keep the name one argument; with no event names the probe doesn't wait.
    return testsupport::WaitForExitCode(StartProbe(L"\"" + name + L"\""), 30000);
}

TEST(ZylUniqueAppInstanceTest, ASecondGuardFailsWhileTheFirstHoldsAndKeepsItsHandle)
{
    const std::wstring name = UniqueName(L"same-process");
    ZylUniqueAppInstance first;
    ZylUniqueAppInstance second;
    ASSERT_TRUE(first.Create(name));
    EXPECT_NE(nullptr, first.mutex);
    EXPECT_FALSE(second.Create(name));
    EXPECT_NE(nullptr, second.mutex);
    // The failed guard still has a handle, so it needs a Release too.
    second.Release();
    EXPECT_EQ(nullptr, second.mutex);

    first.Release();
    EXPECT_EQ(nullptr, first.mutex);
    EXPECT_TRUE(second.Create(name));
}

// Kernel object names are case-sensitive; product keys are not: a key in
// lower case must meet the mutex of the same key in upper case, here and in
// another process.
TEST(ZylUniqueAppInstanceTest, KeysThatDifferOnlyInCaseNameOneMutex)
{
    const std::wstring name = UniqueName(L"Case-{ab}");
    std::wstring lower = name;
    std::wstring upper = name;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(towlower(c));
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(towupper(c));
    ZylUniqueAppInstance first;
    ZylUniqueAppInstance second;
    ASSERT_TRUE(first.Create(lower));
    EXPECT_FALSE(second.Create(upper));
    EXPECT_FALSE(second.Create(name));
    EXPECT_EQ(13u, ProbeOnce(upper));
    first.Release();
    EXPECT_TRUE(second.Create(upper));
    EXPECT_EQ(13u, ProbeOnce(lower));
}

TEST(ZylUniqueAppInstanceTest, ReleaseWithoutAMutexDoesNothing)
{
    ZylUniqueAppInstance guard;
    guard.Release();
    EXPECT_EQ(nullptr, guard.mutex);
}

TEST(ZylUniqueAppInstanceTest, ARefusedNameGivesFalse)
{
    ZylUniqueAppInstance guard;
    // "\" separates object directories; "Global\a\b" names a directory that does not exist.
    EXPECT_FALSE(guard.Create(UniqueName(L"no-such-dir") + L"\\inner"));
    // A refused name leaves no handle, unlike a name that is already held.
    EXPECT_EQ(nullptr, guard.mutex);
}

TEST(ZylUniqueAppInstanceTest, TheProcessGuardIsCreatedOnceWithoutAMutex)
{
    std::shared_ptr<ZylUniqueAppInstance> guard = GetUniqueAppInstance();
    ASSERT_NE(nullptr, guard);
    EXPECT_EQ(nullptr, guard->mutex);
    EXPECT_EQ(guard, GetUniqueAppInstance());
}

TEST(ZylUniqueAppInstanceTest, AnotherProcessFailsWhileThisOneHolds)
{
    const std::wstring name = UniqueName(L"held-here");
    ZylUniqueAppInstance guard;
    ASSERT_TRUE(guard.Create(name));
    EXPECT_EQ(13u, ProbeOnce(name));
    EXPECT_EQ(0u, ProbeOnce(UniqueName(L"other-product")));
    guard.Release();
    EXPECT_EQ(0u, ProbeOnce(name));
}

TEST(ZylUniqueAppInstanceTest, ThisProcessFailsWhileAnotherHoldsUntilItEnds)
{
    const std::wstring name = UniqueName(L"held-there");
    const std::wstring readyName = UniqueName(L"ready");
    const std::wstring quitName = UniqueName(L"quit");
    // Both events must exist before the probe starts, since it opens them by name and exits with
    // 255 if it can't.
    UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, readyName.c_str()));
    UniqueHandle quit(CreateEventW(nullptr, TRUE, FALSE, quitName.c_str()));
    ASSERT_TRUE(ready && quit);
    UniqueHandle holder = StartProbe(L"\"" + name + L"\" " + readyName + L" " + quitName);
    ASSERT_TRUE(holder);
    // The probe sets this after its attempt, so the mutex is already taken when the guard below
    // tries.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready.Get(), 30000));

    ZylUniqueAppInstance guard;
    EXPECT_FALSE(guard.Create(name));
    EXPECT_EQ(13u, ProbeOnce(name));

    SetEvent(quit.Get());
    EXPECT_EQ(0u, testsupport::WaitForExitCode(holder, 30000));
    // The same guard tries again with no Release in between, so a failed Create must not block a
    // later one.
    EXPECT_TRUE(guard.Create(name));
}

} // namespace
