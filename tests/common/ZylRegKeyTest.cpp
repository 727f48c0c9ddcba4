/*
 * Checks ZylRegKey against the real registry, inside scratch keys with unique names that are
 * removed again. ScratchKey prepares and inspects keys with direct API calls, so that the wrapper
 * is not tested with itself. RootedAt then makes the scratch key the root of a wrapper, which
 * keeps even absolute paths and attempts to delete the root within it. The tests go from paths and
 * opening to values and name lists, and end with deletion and the 32-bit and 64-bit views. The
 * view tests work below HKEY_LOCAL_MACHINE and need the rights to write there.
 */
#include "common/ZylRegKey.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// KEY_ALL_ACCESS together with the bit KEY_WOW64_64KEY.
constexpr REGSAM kAll64 = 0xF013F;
// KEY_ALL_ACCESS together with the bit KEY_WOW64_32KEY.
constexpr REGSAM kAll32 = 0xF023F;

std::wstring UniqueName()
{
    // No parent shared with other tests: deleting a shared parent while
    // another test creates below it makes that creation fail.
    return L"Software\\ZylTest-regkey-" + testsupport::UniqueSuffix();
}

// A scratch key below HKCU (or HKLM in one view), removed with all it holds.
class ScratchKey {
public:
    // The path can be given so that a second scratch key gets the same name in the other view. The
    // default makes a new name for each object.
    explicit ScratchKey(HKEY root = HKEY_CURRENT_USER, REGSAM view = 0, const std::wstring& path = UniqueName())
        : root_(root), view_(view), path_(path)
    {
        HKEY key = nullptr;
        // Only EXPECT works here, as the ASSERT macros return from the function and a constructor
        // does not allow that.
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root_, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view_,
                                                 nullptr, &key, nullptr));
        handle_ = key;
    }
    ~ScratchKey()
    {
        // With a null name this empties the key but leaves the key itself. That has to come first,
        // because RegDeleteKeyExW refuses a key that still has subkeys. The last call names the
        // view again, or it could look for the key in the other one.
        RegDeleteTreeW(handle_, nullptr);
        RegCloseKey(handle_);
        RegDeleteKeyExW(root_, path_.c_str(), view_, 0);
    }
    const std::wstring& Path() const { return path_; }
    // Still owned by the scratch key; callers must not close it.
    HKEY Handle() const { return handle_; }

    // Creates path below the scratch key, with a REG_SZ "mark" when given.
    void Create(const std::wstring& path, const std::wstring& mark = L"") const
    {
        // Creates missing keys along the path and opens those that exist, so a second call can add
        // to a key. Only the backslash separates: "a/b" is one key with a slash in its name.
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(handle_, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view_,
                                                 nullptr, &key, nullptr));
        if (!mark.empty()) {
            // The size is in bytes and includes the closing zero: "ab" takes (2 + 1) * 2 = 6.
            RegSetValueExW(key, L"mark", 0, REG_SZ, reinterpret_cast<const BYTE*>(mark.c_str()),
                           static_cast<DWORD>((mark.size() + 1) * sizeof(wchar_t)));
        }
        RegCloseKey(key);
    }
    // Goes past the wrapper, so that a mistake in its path handling cannot hide itself.
    bool Exists(const std::wstring& path) const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(handle_, path.c_str(), 0, KEY_READ | view_, &key) != ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(key);
        return true;
    }
    // Stores exactly the given number of bytes, whatever the type, so that tests can write values
    // of unusual size. An empty path means the scratch key itself.
    void SetRaw(const std::wstring& path, const std::wstring& name, DWORD type, const void* data, DWORD size) const
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(handle_, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view_,
                                                 nullptr, &key, nullptr));
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size));
        RegCloseKey(key);
    }
    // Adds the closing zero that SetRaw leaves to its caller.
    void SetText(const std::wstring& path, const std::wstring& name, DWORD type, const std::wstring& text) const
    {
        SetRaw(path, name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

private:
    HKEY root_;
    REGSAM view_;
    std::wstring path_;
    HKEY handle_ = nullptr;
};

// A wrapper whose root is the scratch key, so that absolute paths and
// the root itself stay inside it.
ZylRegKey RootedAt(const ScratchKey& scratch)
{
    // The wrapper uses the handle of the scratch key, so the scratch key must live longer. Tests
    // declare it first, and locals are destroyed in reverse order.
    return ZylRegKey(scratch.Handle(), KEY_ALL_ACCESS);
}

TEST(ZylRegKeyTest, NormalizePathTable)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* normalized;
        bool absolute;
    };
    // Slashes become backslashes, then one separator is dropped at the end, then one at the start,
    // which makes the path absolute. A lone separator is used up at the end and so stays relative,
    // while two of them leave an empty absolute path. Only one goes at the end: "a//" keeps a
    // backslash.
    const Case cases[] = {
        {L"a/b/", L"a\\b", false}, {L"a\\b", L"a\\b", false},   {L"\\a/b", L"a\\b", true},
        {L"/a\\b\\", L"a\\b", true}, {L"", L"", false},          {L"\\", L"", false},
        {L"/", L"", false},         {L"\\\\", L"", true},         {L"a//", L"a\\", false},
    };
    for (const Case& c : cases) {
        // Starts with the wrong answer, so that a call that leaves the flag unset is noticed.
        bool absolute = !c.absolute;
        EXPECT_EQ(c.normalized, ZylRegKey::NormalizePath(c.path, &absolute)) << c.path;
        EXPECT_EQ(c.absolute, absolute) << c.path;
    }
}

TEST(ZylRegKeyTest, SlashAndBackslashFormsOpenTheSameKey)
{
    ScratchKey scratch;
    scratch.Create(L"A\\B", L"ab");
    for (const wchar_t* form : {L"A/B/", L"A\\B", L"A/B", L"A\\B\\"}) {
        // A new wrapper for each form, since a relative path would otherwise start from the key
        // opened before.
        ZylRegKey reg = RootedAt(scratch);
        ASSERT_TRUE(reg.Open(form)) << form;
        EXPECT_EQ(L"A\\B", reg.subKeyPath) << form;
        // The mark proves that the handle is the right key, not just that the stored path looks
        // right.
        EXPECT_EQ(L"ab", reg.GetString(L"mark")) << form;
    }
}

TEST(ZylRegKeyTest, RelativePathsFollowTheOpenKeyAndAbsoluteOnesTheRoot)
{
    ScratchKey scratch;
    // Two keys named P with different marks, so that each result shows where the search began.
    scratch.Create(L"P", L"below root");
    scratch.Create(L"Q\\P", L"below Q");
    ZylRegKey reg = RootedAt(scratch);
    ASSERT_TRUE(reg.Open(L"Q"));
    // Q is open, so this means Q\P although the root has a P too.
    ASSERT_TRUE(reg.Open(L"P"));
    EXPECT_EQ(L"Q\\P", reg.subKeyPath);
    EXPECT_EQ(L"below Q", reg.GetString(L"mark"));

    ASSERT_TRUE(reg.Open(L"\\Q"));
    // The leading backslash goes back to the root, so the open Q plays no part.
    ASSERT_TRUE(reg.Open(L"\\P"));
    EXPECT_EQ(L"P", reg.subKeyPath);
    EXPECT_EQ(L"below root", reg.GetString(L"mark"));

    ASSERT_TRUE(reg.Open(L"/Q/P/"));
    EXPECT_EQ(L"Q\\P", reg.subKeyPath);
    EXPECT_EQ(L"below Q", reg.GetString(L"mark"));
}

TEST(ZylRegKeyTest, AbsolutePathsAgainstARealRoot)
{
    ScratchKey scratch;
    scratch.Create(L"X", L"x");
    // No root given: the scratch key lies below HKEY_CURRENT_USER, so the absolute path is found
    // only if that is the default.
    ZylRegKey reg;
    ASSERT_TRUE(reg.Open(L"\\" + scratch.Path()));
    EXPECT_EQ(scratch.Path(), reg.subKeyPath);
    ASSERT_TRUE(reg.Open(L"X"));
    EXPECT_EQ(scratch.Path() + L"\\X", reg.subKeyPath);
    EXPECT_EQ(L"x", reg.GetString(L"mark"));
    EXPECT_TRUE(reg.KeyExists(L"\\" + scratch.Path() + L"/X"));
    // Without the leading backslash the path is searched below the open key X, where it does not
    // exist.
    EXPECT_FALSE(reg.KeyExists(scratch.Path()));
}

TEST(ZylRegKeyTest, EmptyPathReopensTheOpenKeyOrTheRoot)
{
    ScratchKey scratch;
    scratch.Create(L"A", L"a");
    scratch.SetText(L"", L"mark", REG_SZ, L"root");
    ZylRegKey reg = RootedAt(scratch);
    // Nothing is open yet, so the empty path means the root.
    ASSERT_TRUE(reg.Open(L""));
    EXPECT_EQ(L"root", reg.GetString(L"mark"));
    ASSERT_TRUE(reg.Open(L"A"));
    // With A open, the empty path means A and not the root.
    ASSERT_TRUE(reg.Open(L""));
    EXPECT_EQ(L"A", reg.subKeyPath);
    EXPECT_EQ(L"a", reg.GetString(L"mark"));
}

TEST(ZylRegKeyTest, CreateFlagCreatesOnlyANamedKey)
{
    ScratchKey scratch;
    ZylRegKey reg = RootedAt(scratch);
    // The create flag has no name to work with here, so the root is opened and nothing is added to
    // it.
    ASSERT_TRUE(reg.Open(L"", true));
    EXPECT_TRUE(reg.GetSubKeyNames().empty());

    EXPECT_FALSE(reg.Open(L"New/Deep"));
    // Both levels are created; neither was there before.
    ASSERT_TRUE(reg.Open(L"New/Deep", true));
    EXPECT_EQ(L"New\\Deep", reg.subKeyPath);
    EXPECT_TRUE(scratch.Exists(L"New\\Deep"));
}

TEST(ZylRegKeyTest, FailedOpenLeavesTheWrapperAsItWas)
{
    ScratchKey scratch;
    scratch.Create(L"A", L"a");
    ZylRegKey reg = RootedAt(scratch);
    ASSERT_TRUE(reg.Open(L"A"));
    // The handle itself is compared later. A failed call must not close the old key before the new
    // one is open.
    const HKEY before = reg.key;
    EXPECT_FALSE(reg.Open(L"Missing"));
    EXPECT_FALSE(reg.OpenForRead(L"\\Missing"));
    EXPECT_EQ(before, reg.key);
    EXPECT_EQ(L"A", reg.subKeyPath);
    EXPECT_EQ(L"a", reg.GetString(L"mark"));
}

TEST(ZylRegKeyTest, OpenForReadKeepsTheAccessMaskWhenKeyReadWorks)
{
    ScratchKey scratch;
    scratch.Create(L"A", L"a");
    ZylRegKey reg(scratch.Handle(), kAll32);
    ASSERT_TRUE(reg.OpenForRead(L"A"));
    // The narrower right used for this one opening must not replace the mask that later calls use.
    EXPECT_EQ(kAll32, reg.access);
    EXPECT_EQ(L"a", reg.GetString(L"mark"));
    // A key opened for reading takes no writes.
    EXPECT_NE(ERROR_SUCCESS, reg.SetString(L"other", L"x"));
}

TEST(ZylRegKeyTest, CreateKeyAndKeyExistsLeaveTheOpenKeyAlone)
{
    ScratchKey scratch;
    scratch.Create(L"A", L"a");
    ZylRegKey reg = RootedAt(scratch);
    ASSERT_TRUE(reg.Open(L"A"));
    // Creates the key below A, the open one, without moving to it.
    ASSERT_TRUE(reg.CreateKey(L"Child/Grand"));
    EXPECT_TRUE(scratch.Exists(L"A\\Child\\Grand"));
    EXPECT_TRUE(reg.KeyExists(L"Child"));
    EXPECT_TRUE(reg.KeyExists(L"\\A\\Child"));
    // Grand exists only below Child, and the lookup does not search deeper levels.
    EXPECT_FALSE(reg.KeyExists(L"Grand"));
    EXPECT_EQ(L"A", reg.subKeyPath);
    EXPECT_EQ(L"a", reg.GetString(L"mark"));
}

TEST(ZylRegKeyTest, CloseAndAttach)
{
    ScratchKey scratch;
    scratch.Create(L"A", L"a");
    ZylRegKey reg = RootedAt(scratch);
    ASSERT_TRUE(reg.Open(L"A"));
    reg.Close();
    EXPECT_EQ(nullptr, reg.key);
    EXPECT_TRUE(reg.subKeyPath.empty());
    // Closing twice must do no harm.
    reg.Close();

    HKEY handle = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(scratch.Handle(), L"A", 0, KEY_READ, &handle));
    // The path is taken as given and not checked: this one does not match the key. The test does
    // not close the handle afterwards, as the wrapper now holds it.
    reg.Attach(handle, L"given\\path");
    EXPECT_EQ(handle, reg.key);
    EXPECT_EQ(L"given\\path", reg.subKeyPath);
    EXPECT_EQ(L"a", reg.GetString(L"mark"));
}

TEST(ZylRegKeyTest, ValueReadsByType)
{
    ScratchKey scratch;
    const DWORD dword = 42;
    const DWORD allOnes = 0xFFFFFFFF;
    const unsigned long long qword = 7;
    const BYTE binary[3] = {1, 2, 3};
    scratch.SetText(L"", L"sz", REG_SZ, L"text");
    scratch.SetText(L"", L"expand", REG_EXPAND_SZ, L"%SystemRoot%\\x");
    scratch.SetRaw(L"", L"dword", REG_DWORD, &dword, sizeof(dword));
    scratch.SetRaw(L"", L"minusOne", REG_DWORD, &allOnes, sizeof(allOnes));
    // Eight bytes under a type that should have four.
    scratch.SetRaw(L"", L"longDword", REG_DWORD, &qword, sizeof(qword));
    // Just the two low bytes of 42, which come first in memory.
    scratch.SetRaw(L"", L"shortDword", REG_DWORD, &dword, 2);
    scratch.SetRaw(L"", L"qword", REG_QWORD, &qword, sizeof(qword));
    scratch.SetRaw(L"", L"binary", REG_BINARY, binary, sizeof(binary));
    scratch.SetText(L"", L"multi", REG_MULTI_SZ, L"a");

    struct Case {
        const wchar_t* name;
        RegValueKind kind;
        const wchar_t* string;
        const wchar_t* expandString;
        // -1 also stands for "no number", so a stored 0xFFFFFFFF looks the same; GetValueKind
        // tells the two apart.
        int dword;
    };
    // Each reader accepts one type: GetString gives nothing for an expandable text, and
    // GetExpandString returns the variable name unexpanded. A number stored too long reads as -1,
    // one stored too short is filled up with zeros and still gives 42. The kind follows the stored
    // type alone, so both count as numbers.
    const Case cases[] = {
        {L"sz", RegValueString, L"text", L"", -1},
        {L"expand", RegValueExpandString, L"", L"%SystemRoot%\\x", -1},
        {L"dword", RegValueDword, L"", L"", 42},
        {L"minusOne", RegValueDword, L"", L"", -1},
        {L"longDword", RegValueDword, L"", L"", -1},
        {L"shortDword", RegValueDword, L"", L"", 42},
        {L"qword", RegValueNone, L"", L"", -1},
        {L"binary", RegValueBinary, L"", L"", -1},
        {L"multi", RegValueNone, L"", L"", -1},
        {L"missing", RegValueNone, L"", L"", -1},
    };
    ZylRegKey reg = RootedAt(scratch);
    ASSERT_TRUE(reg.Open(L""));
    for (const Case& c : cases) {
        EXPECT_EQ(c.kind, reg.GetValueKind(c.name)) << c.name;
        EXPECT_EQ(c.string, reg.GetString(c.name)) << c.name;
        EXPECT_EQ(c.expandString, reg.GetExpandString(c.name)) << c.name;
        EXPECT_EQ(c.dword, reg.GetDword(c.name)) << c.name;
        // Values of kind none, such as "qword" and "multi", still exist.
        EXPECT_EQ(std::wstring(c.name) != L"missing", reg.ValueExists(c.name)) << c.name;
    }
}

TEST(ZylRegKeyTest, RegTypeToValueKindTable)
{
    EXPECT_EQ(RegValueString, RegTypeToValueKind(REG_SZ));
    EXPECT_EQ(RegValueExpandString, RegTypeToValueKind(REG_EXPAND_SZ));
    EXPECT_EQ(RegValueDword, RegTypeToValueKind(REG_DWORD));
    EXPECT_EQ(RegValueBinary, RegTypeToValueKind(REG_BINARY));
    // Types without a kind of their own all come out as none.
    EXPECT_EQ(RegValueNone, RegTypeToValueKind(REG_NONE));
    EXPECT_EQ(RegValueNone, RegTypeToValueKind(REG_MULTI_SZ));
    EXPECT_EQ(RegValueNone, RegTypeToValueKind(REG_QWORD));
}

TEST(ZylRegKeyTest, TextValuesAreReadWholeWhateverTheirLength)
{
    ScratchKey scratch;
    ZylRegKey reg = RootedAt(scratch);
    ASSERT_TRUE(reg.Open(L""));
    // Around the 16384-byte mark and well beyond it.
    for (size_t length : {8190u, 8191u, 8192u, 8193u, 40000u}) {
        // With the closing zero, 8191 characters take 8192 * 2 = 16384 bytes, so the lengths lie
        // just below, on and just above that mark.
        std::wstring text;
        // The numbered pieces make every stretch different, so a lost or repeated part shows up.
        for (size_t i = 0; text.size() < length; ++i) {
            text += L"C:\\p" + std::to_wstring(i) + L";";
        }
        // The last piece may run past the wanted length.
        text.resize(length);
        ASSERT_EQ(ERROR_SUCCESS, reg.SetString(L"long", text));
        ASSERT_EQ(ERROR_SUCCESS, reg.SetExpandString(L"longExpand", text));
        EXPECT_EQ(text, reg.GetString(L"long")) << length;
        EXPECT_EQ(text, reg.GetExpandString(L"longExpand")) << length;
    }
}

TEST(ZylRegKeyTest, TextStoredWithoutItsZeroIsReadWhole)
{
    ScratchKey scratch;
    const std::wstring text = L"abc";
    // Six bytes with no closing zero. The registry stores what it is given, so the reader must
    // find the end by the size.
    scratch.SetRaw(L"", L"bare", REG_SZ, text.c_str(), static_cast<DWORD>(text.size() * sizeof(wchar_t)));
    ZylRegKey reg = RootedAt(scratch);
    ASSERT_TRUE(reg.Open(L""));
    EXPECT_EQ(L"abc", reg.GetString(L"bare"));
}

TEST(ZylRegKeyTest, SettersWriteTheTextUpToItsFirstZero)
{
    ScratchKey scratch;
    ZylRegKey reg = RootedAt(scratch);
    ASSERT_TRUE(reg.Open(L""));
    // The length is given because the text has a zero inside; without it the string would end at
    // "ab" before the setter saw it.
    ASSERT_EQ(ERROR_SUCCESS, reg.SetString(L"cut", std::wstring(L"ab\0cd", 5)));
    ASSERT_EQ(ERROR_SUCCESS, reg.SetDword(L"n", 0xFFFFFFFF));
    DWORD type = 0;
    DWORD size = 0;
    // Without a data buffer the call reports just the type and the size.
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(scratch.Handle(), L"cut", nullptr, &type, nullptr, &size));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    // "ab" and its closing zero; "cd" is not stored.
    EXPECT_EQ(3 * sizeof(wchar_t), size);
    EXPECT_EQ(L"ab", reg.GetString(L"cut"));
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(scratch.Handle(), L"n", nullptr, &type, nullptr, &size));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    EXPECT_EQ(4u, size);
    EXPECT_EQ(-1, reg.GetDword(L"n"));
}

TEST(ZylRegKeyTest, ReadTextTellsMissingFromUnreadable)
{
    ScratchKey scratch;
    const DWORD dword = 1;
    scratch.SetRaw(L"", L"dword", REG_DWORD, &dword, sizeof(dword));
    scratch.SetText(L"", L"sz", REG_SZ, L"");
    ZylRegKey reg = RootedAt(scratch);
    // Starts with other text, so that a successful read of an empty value has to clear it.
    std::wstring text = L"old";
    DWORD type = 0;
    // No key is open yet. This error differs from that of a missing value, and a value of another
    // type gives a third.
    EXPECT_EQ(ERROR_INVALID_HANDLE, reg.ReadText(L"sz", text, type));
    ASSERT_TRUE(reg.Open(L""));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, reg.ReadText(L"missing", text, type));
    EXPECT_EQ(ERROR_UNSUPPORTED_TYPE, reg.ReadText(L"dword", text, type));
    EXPECT_EQ(ERROR_SUCCESS, reg.ReadText(L"sz", text, type));
    EXPECT_EQ(L"", text);
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
}

TEST(ZylRegKeyTest, WithoutAnOpenKeyValuesActMissing)
{
    // Nothing is opened, and the value calls must not fall back to the root key.
    ZylRegKey reg;
    EXPECT_FALSE(reg.ValueExists(L""));
    EXPECT_EQ(RegValueNone, reg.GetValueKind(L"x"));
    EXPECT_EQ(L"", reg.GetString(L"x"));
    EXPECT_EQ(-1, reg.GetDword(L"x"));
    EXPECT_NE(ERROR_SUCCESS, reg.SetString(L"x", L"y"));
    EXPECT_NE(ERROR_SUCCESS, reg.SetDword(L"x", 1));
    EXPECT_TRUE(reg.GetSubKeyNames().empty());
    EXPECT_TRUE(reg.GetValueNames().empty());
}

TEST(ZylRegKeyTest, NameListsHoldTheNamesAsEnumerated)
{
    ScratchKey scratch;
    scratch.Create(L"one");
    // One key whose name contains a slash; the list must not turn it into a backslash.
    scratch.Create(L"a/b");
    scratch.SetText(L"", L"v/1", REG_SZ, L"x");
    // The default value has an empty name and is listed like the others.
    scratch.SetText(L"", L"", REG_SZ, L"default");
    ZylRegKey reg = RootedAt(scratch);
    ASSERT_TRUE(reg.Open(L""));
    std::vector<std::wstring> keys = reg.GetSubKeyNames();
    std::vector<std::wstring> values = reg.GetValueNames();
    // Sorted because the order of enumeration is not part of what is tested.
    std::sort(keys.begin(), keys.end());
    std::sort(values.begin(), values.end());
    EXPECT_EQ((std::vector<std::wstring>{L"a/b", L"one"}), keys);
    EXPECT_EQ((std::vector<std::wstring>{L"", L"v/1"}), values);
}

TEST(ZylRegKeyTest, HasNoValuesTable)
{
    ScratchKey scratch;
    const DWORD dword = 5;
    scratch.Create(L"none");
    scratch.SetText(L"emptyDefault", L"", REG_SZ, L"");
    scratch.SetText(L"textDefault", L"", REG_SZ, L"x");
    scratch.SetRaw(L"dwordDefault", L"", REG_DWORD, &dword, sizeof(dword));
    scratch.SetText(L"named", L"n", REG_SZ, L"");
    scratch.SetText(L"two", L"", REG_SZ, L"");
    scratch.SetText(L"two", L"n", REG_SZ, L"");
    struct Case {
        const wchar_t* path;
        bool noValues;
    };
    // A key counts as having no values when it has none, or just a default value that gives no
    // text. That includes a default of type DWORD, because it does not read as text. A named value
    // counts even when empty, and a missing key gives false.
    const Case cases[] = {{L"none", true},   {L"emptyDefault", true}, {L"textDefault", false},
                          {L"dwordDefault", true}, {L"named", false}, {L"two", false}, {L"missing", false}};
    for (const Case& c : cases) {
        ZylRegKey reg = RootedAt(scratch);
        EXPECT_EQ(c.noValues, reg.HasNoValues(c.path)) << c.path;
        // The key opened for the check must be closed again.
        EXPECT_EQ(nullptr, reg.key) << c.path;
    }
}

TEST(ZylRegKeyTest, HasNoSubKeysClosesWhatItOpened)
{
    ScratchKey scratch;
    scratch.Create(L"parent\\child");
    // Has a value but no subkeys, so the value must not count.
    scratch.Create(L"leaf", L"value only");
    ZylRegKey reg = RootedAt(scratch);
    EXPECT_FALSE(reg.HasNoSubKeys(L"parent"));
    EXPECT_EQ(nullptr, reg.key);
    EXPECT_TRUE(reg.HasNoSubKeys(L"leaf"));
    EXPECT_EQ(nullptr, reg.key);

    ASSERT_TRUE(reg.Open(L"parent"));
    // A missing key gives false, not "no subkeys", and the key opened before stays open.
    EXPECT_FALSE(reg.HasNoSubKeys(L"missing"));
    EXPECT_EQ(L"parent", reg.subKeyPath);
}

TEST(ZylRegKeyTest, DeleteKeyRemovesTheWholeTree)
{
    ScratchKey scratch;
    scratch.Create(L"T\\a\\x", L"1");
    scratch.Create(L"T\\a\\y");
    scratch.Create(L"T\\b", L"2");
    // A key with a slash in its name, beside "c" and "d": a walk that splits at the slash would go
    // to the wrong place.
    scratch.Create(L"T\\c/d\\e");
    scratch.Create(L"T\\c");
    scratch.Create(L"T\\d\\e", L"4");
    scratch.Create(L"keep", L"3");
    ZylRegKey reg = RootedAt(scratch);
    // The path to delete is absolute, so the open key must not affect it.
    ASSERT_TRUE(reg.Open(L"keep"));
    EXPECT_TRUE(reg.DeleteKey(L"\\T"));
    EXPECT_FALSE(scratch.Exists(L"T"));
    EXPECT_TRUE(scratch.Exists(L"keep"));
    // The tree is gone by now, and deleting a missing key reports failure.
    EXPECT_FALSE(reg.DeleteKey(L"\\T"));
}

TEST(ZylRegKeyTest, DeleteKeyTakesSubKeyNamesWithSlashAsNames)
{
    // Read as a path, "c/d" would name c\d, which does not exist: the walk
    // would leave c/d in place and the key itself could not go.
    ScratchKey scratch;
    scratch.Create(L"T\\c/d\\inner", L"1");
    ZylRegKey reg = RootedAt(scratch);
    EXPECT_TRUE(reg.DeleteKey(L"T"));
    EXPECT_FALSE(scratch.Exists(L"T"));
}

TEST(ZylRegKeyTest, DeleteKeyOfAPathDeletesOnlyItsLastKey)
{
    ScratchKey scratch;
    scratch.Create(L"T\\a\\x");
    scratch.Create(L"T\\b");
    ZylRegKey reg = RootedAt(scratch);
    ASSERT_TRUE(reg.Open(L"T"));
    // Relative to the open T. The slash at the end is dropped, so the key is T\a; T and its other
    // child stay.
    EXPECT_TRUE(reg.DeleteKey(L"a/"));
    EXPECT_FALSE(scratch.Exists(L"T\\a"));
    EXPECT_TRUE(scratch.Exists(L"T\\b"));
}

TEST(ZylRegKeyTest, DeleteKeyRefusesPathsThatNameTheOpenKeyOrTheRoot)
{
    ScratchKey scratch;
    scratch.Create(L"T\\a", L"1");
    // All of these normalize to an empty name, which would mean the open key or the root. Refusing
    // them keeps a blank path from wiping out a whole tree.
    for (const wchar_t* path : {L"", L"\\", L"/", L"\\\\", L"//"}) {
        // Tried without and with an open key, as an empty path means something different in each
        // case.
        ZylRegKey closed = RootedAt(scratch);
        EXPECT_FALSE(closed.DeleteKey(path)) << path;
        ZylRegKey open = RootedAt(scratch);
        ASSERT_TRUE(open.Open(L"T"));
        EXPECT_FALSE(open.DeleteKey(path)) << path;
        EXPECT_TRUE(scratch.Exists(L"T\\a")) << path;
    }
}

TEST(ZylRegKeyTest, DeletingInOneViewLeavesTheOther)
{
    // HKEY_LOCAL_MACHINE\Software is held separately for 32-bit and 64-bit programs, so one path
    // can name two keys.
    ScratchKey scratch64(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY);
    // Takes the same path in the other view, so that only the view bit tells the two apart.
    ScratchKey scratch32(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, scratch64.Path());
    // The leading backslash makes it absolute, so each wrapper starts from its root.
    const std::wstring path = L"\\" + scratch64.Path() + L"\\Shared";
    ZylRegKey reg64(HKEY_LOCAL_MACHINE, kAll64);
    ZylRegKey reg32(HKEY_LOCAL_MACHINE, kAll32);
    ASSERT_TRUE(reg64.CreateKey(path + L"\\Sub"));
    ASSERT_TRUE(reg32.CreateKey(path + L"\\Sub"));
    // The key has a subkey, so the walk must stay in its view on every level as well.
    EXPECT_TRUE(reg64.DeleteKey(path));
    EXPECT_FALSE(reg64.KeyExists(path));
    EXPECT_TRUE(reg32.KeyExists(path + L"\\Sub"));
    EXPECT_TRUE(reg32.DeleteKey(path));
    EXPECT_FALSE(reg32.KeyExists(path));
}

TEST(ZylRegKeyTest, ViewBitsChooseTheRegistryViewUnderHklmSoftware)
{
    ScratchKey scratch64(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY);
    const std::wstring path = L"\\" + scratch64.Path() + L"\\Only64";
    ZylRegKey reg64(HKEY_LOCAL_MACHINE, kAll64);
    ZylRegKey reg32(HKEY_LOCAL_MACHINE, kAll32);
    // No view bit, so Windows picks the view that fits the process.
    ZylRegKey own(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);

    ASSERT_TRUE(reg64.Open(path, true));
    ASSERT_EQ(ERROR_SUCCESS, reg64.SetString(L"view", L"64"));
    EXPECT_TRUE(reg64.KeyExists(path));
    EXPECT_FALSE(reg32.KeyExists(path));
    // Holds only in a 32-bit process; a 64-bit one would see the key.
    EXPECT_FALSE(own.KeyExists(path));
    EXPECT_FALSE(reg32.Open(path));

    // The programs' own view is the 32-bit one.
    ScratchKey scratch32(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
    const std::wstring path32 = L"\\" + scratch32.Path() + L"\\Only32";
    ASSERT_TRUE(own.Open(path32, true));
    ASSERT_EQ(ERROR_SUCCESS, own.SetDword(L"view", 32));
    // Written without a view bit and read with the 32-bit one: finding the value shows that both
    // mean the same view.
    ASSERT_TRUE(reg32.OpenForRead(path32));
    EXPECT_EQ(32, reg32.GetDword(L"view"));
    EXPECT_FALSE(reg64.KeyExists(path32));

    // Windows keeps a deleted key until its last handle is closed, so the handles are given up
    // before the deletions below.
    reg64.Close();
    own.Close();
    reg32.Close();
    // The key exists only in the 64-bit view. The deletion must fail here and not reach over to
    // the other one.
    EXPECT_FALSE(reg32.DeleteKey(path));
    EXPECT_TRUE(reg64.KeyExists(path));
    EXPECT_TRUE(reg64.DeleteKey(path));
    EXPECT_FALSE(reg64.KeyExists(path));
    EXPECT_TRUE(reg32.DeleteKey(path32));
    EXPECT_FALSE(own.KeyExists(path32));
}

} // namespace
