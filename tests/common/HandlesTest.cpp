/*
 * Checks the owning wrappers for Windows handles, searches, local memory and COM pointers. The
 * handle tests keep the raw value beside its owner and ask the system whether it is still open,
 * which shows when the owner closed it. The COM test reads a plain counter in a stack object
 * instead.
 */
#include "common/Handles.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <shellapi.h>

namespace {

// GetHandleInformation fails for a closed handle. Windows may give the same value to a new handle,
// so ask before anything else is opened.
bool IsOpen(HANDLE h)
{
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != FALSE;
}

TEST(UniqueHandle, ClosesWhenItGoes)
{
    HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(raw, nullptr);
    {
        UniqueHandle owner(raw);
        EXPECT_TRUE(owner.Valid());
        EXPECT_TRUE(IsOpen(raw));
    }
    EXPECT_FALSE(IsOpen(raw));
}

TEST(UniqueHandle, NullAndInvalidHandleValueAreEmpty)
{
    EXPECT_FALSE(UniqueHandle().Valid());
    EXPECT_FALSE(UniqueHandle(nullptr).Valid());
    EXPECT_FALSE(UniqueHandle(INVALID_HANDLE_VALUE).Valid());

    // A failed CreateFileW gives INVALID_HANDLE_VALUE: nothing to close.
    testsupport::ScratchDir dir;
    UniqueHandle file(CreateFileW((dir / L"missing\\f").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(file);
}

TEST(UniqueHandle, MoveHandsOverOwnership)
{
    HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    UniqueHandle first(raw);
    UniqueHandle second(std::move(first));
    EXPECT_FALSE(first.Valid());
    EXPECT_EQ(second.Get(), raw);

    HANDLE other = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    UniqueHandle third(other);
    third = std::move(second);
    // Move assignment has to close the handle it replaces, or the event in other would leak.
    EXPECT_FALSE(IsOpen(other));
    EXPECT_EQ(third.Get(), raw);
    EXPECT_TRUE(IsOpen(raw));
}

TEST(UniqueHandle, ResetClosesAndReleaseDoesNot)
{
    HANDLE a = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE b = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    UniqueHandle owner(a);
    owner.Reset(b);
    EXPECT_FALSE(IsOpen(a));

    HANDLE released = owner.Release();
    EXPECT_EQ(released, b);
    EXPECT_FALSE(owner.Valid());
    EXPECT_TRUE(IsOpen(b));
    // After Release nobody owns b, so the test closes it itself.
    CloseHandle(b);
}

TEST(FindHandle, FailedSearchIsEmptyAndASearchIsClosed)
{
    testsupport::ScratchDir dir;
    WIN32_FIND_DATAW data;
    FindHandle none(FindFirstFileW((dir / L"nothing*").c_str(), &data));
    EXPECT_FALSE(none.Valid());

    testsupport::WriteBytes(dir / L"a.txt", "a");
    FindHandle search(FindFirstFileW((dir / L"*.txt").c_str(), &data));
    ASSERT_TRUE(search.Valid());
    EXPECT_STREQ(data.cFileName, L"a.txt");
    // Only a.txt matches, so the search has no second entry.
    EXPECT_FALSE(FindNextFileW(search.Get(), &data));
}

TEST(LocalPtr, HoldsCommandLineToArgvResult)
{
    int count = 0;
    LocalPtr<LPWSTR> args(CommandLineToArgvW(L"prog.exe -s \"a b\"", &count));
    ASSERT_TRUE(args.Valid());
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(args.Get()[2], L"a b");
}

// Counts its references so that the holder's AddRef and Release can be seen.
class CountedObject : public IUnknown {
public:
    // Starts at 1, the reference a creator would hold. ComPtr takes that one over without AddRef,
    // so the count is still 1 once first exists.
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Never deletes at zero, because the object lives on the test's stack.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

TEST(ComPtr, CountsReferences)
{
    CountedObject object;
    {
        ComPtr<IUnknown> first(&object);
        EXPECT_EQ(object.refs, 1u);
        {
            ComPtr<IUnknown> copy(first);
            EXPECT_EQ(object.refs, 2u);
            ComPtr<IUnknown> moved(std::move(copy));
            EXPECT_EQ(object.refs, 2u);
            EXPECT_FALSE(copy);
        }
        EXPECT_EQ(object.refs, 1u);
        ComPtr<IUnknown> assigned;
        assigned = first;
        // Assigning the pointer already held must balance: one AddRef and one Release leave the
        // count at 2.
        assigned = first;
        EXPECT_EQ(object.refs, 2u);
        *assigned.Put() = nullptr;
        // Put has released the old reference before handing out the slot; otherwise the
        // overwritten pointer would keep the count at 2.
        EXPECT_EQ(object.refs, 1u);
    }
    EXPECT_EQ(object.refs, 0u);
}

} // namespace
