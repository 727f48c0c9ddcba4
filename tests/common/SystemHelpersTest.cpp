#include "common/SystemHelpers.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <winioctl.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "common/Handles.h"
#include "common/SystemInfoSource.h"
#include "common/TextConversion.h"
#include "common/ZylRegKey.h"
#include "tests/support/FakeSystemInfo.h"
#include "tests/support/TestSupport.h"

namespace {

// The machine-wide variables live under this key of HKEY_LOCAL_MACHINE, so changing them needs
// administrator rights.
constexpr wchar_t kEnvironmentKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

std::wstring Unique(const wchar_t* prefix)
{
    return prefix + testsupport::UniqueSuffix();
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    // An ordinal comparison does not depend on the user's language. The -1 lengths mean that both
    // texts end at their terminator.
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// ---- Folders -------------------------------------------------------------

TEST(SystemHelpersTest, FolderGettersEndAsDocumented)
{
    struct Case {
        const char* name;
        std::wstring path;
        // Whether the getter promises a final backslash. Callers join names to the result, so
        // either form is part of the contract.
        bool backslash;
    };
    const Case cases[] = {
        {"GetSystemPath", GetSystemPath(), true},
        {"GetWindowsPath", GetWindowsPath(), true},
        {"GetTempPath", GetTempPath(), true},
        {"GetSystemRootPath", GetSystemRootPath(), true},
        {"GetCommonAppDataPath", GetCommonAppDataPath(), false},
        {"GetUserAppDataPath", GetUserAppDataPath(), false},
        {"GetCommonDocumentsPath", GetCommonDocumentsPath(), false},
        {"GetUserDocumentsPath", GetUserDocumentsPath(), false},
        {"GetDesktopPath", GetDesktopPath(), false},
        {"GetProgramFilesX86Path", GetProgramFilesX86Path(), true},
        {"GetProgramFilesPath", GetProgramFilesPath(), true},
        {"GetCommonFilesPath", GetCommonFilesPath(), true},
    };
    for (const Case& c : cases) {
        // Has to stop the test, because back() on empty text is undefined.
        ASSERT_FALSE(c.path.empty()) << c.name;
        EXPECT_EQ(c.backslash, c.path.back() == L'\\') << c.name;
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(c.path.c_str())) << c.name;
    }
}

TEST(SystemHelpersTest, FoldersAreTheSystemsOwn)
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    EXPECT_EQ(temp, GetTempPath());
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_EQ(std::wstring(windows) + L"\\", GetWindowsPath());
    EXPECT_EQ(GetWindowsPath().substr(0, 3), GetSystemRootPath());
    EXPECT_TRUE(EqualNoCase(L"C:\\ProgramData", GetCommonAppDataPath()));
    EXPECT_TRUE(EqualNoCase(GetWindowsPath(), GetShellFolderPath(CSIDL_WINDOWS, false) + L"\\"));
    // An id that names no folder gives empty text.
    EXPECT_EQ(L"", GetShellFolderPath(0x7FFF, false));
    EXPECT_FALSE(getUserName().empty());
    EXPECT_EQ(getUserName(), getUserName());
}

TEST(SystemHelpersTest, ProgramFilesComeFromTheProgramsOwnView)
{
    // A 32-bit program on 64-bit Windows sees the 32-bit folder as
    // "ProgramFilesDir".
    EXPECT_TRUE(EqualNoCase(L"C:\\Program Files (x86)\\", GetProgramFilesX86Path()));
    // Both getters agree here because a 32-bit program's own folder is the x86 one.
    EXPECT_TRUE(EqualNoCase(L"C:\\Program Files (x86)\\", GetProgramFilesPath()));
    EXPECT_TRUE(EqualNoCase(L"C:\\Program Files (x86)\\Common Files\\", GetCommonFilesPath()));
    EXPECT_TRUE(EqualNoCase(L"C:\\Program Files\\", GetProgramFilesX64Path()));
}

TEST(SystemHelpersTest, ShortPathOfAnExistingAndAMissingFile)
{
    testsupport::ScratchDir dir;
    const std::wstring file = dir / L"a long file name.txt";
    testsupport::WriteBytes(file, "x");
    const std::wstring shortPath = GetShortPath(file);
    ASSERT_FALSE(shortPath.empty());
    // A volume may keep no short names, so the test asks only that the answer leads to an existing
    // file, not that it is shorter.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(shortPath.c_str()));
    EXPECT_EQ(L"", GetShortPath(dir / L"missing.txt"));
}

// ---- Drives --------------------------------------------------------------

TEST(SystemHelpersTest, DriveFreeBytesAndTypeNeedADriveLetter)
{
    // Only the drive letter counts: the folder behind it need not exist. Paths without a letter,
    // such as a network share, answer 0.
    EXPECT_GT(GetDriveFreeBytes(L"C:\\some\\folder"), 0u);
    EXPECT_GT(GetDriveFreeBytes(L"c:"), 0u);
    EXPECT_EQ(0u, GetDriveFreeBytes(L"\\\\srv\\share\\dir"));
    EXPECT_EQ(0u, GetDriveFreeBytes(L""));
    EXPECT_EQ(static_cast<UINT>(DRIVE_FIXED), GetDriveTypeOfPath(L"C:\\some\\folder"));
    EXPECT_EQ(static_cast<UINT>(DRIVE_UNKNOWN), GetDriveTypeOfPath(L""));
}

TEST(SystemHelpersTest, DriveFreeBytesAsksTheDriveRoot)
{
    // Nothing is passed to the helper: while this object is in scope, the helpers take their
    // answers from it.
    FakeSystemInfo fake;
    // Five times 4 GiB is 20 GiB, which a 32-bit result would cut to 0. The fake is keyed by an
    // upper-case letter, while the root it was asked about keeps the caller's lower-case d.
    fake.freeBytes[L'D'] = 5ull << 32;
    EXPECT_EQ(5ull << 32, GetDriveFreeBytes(L"d:\\Program Files\\App"));
    EXPECT_EQ(std::vector<std::wstring>{L"d:\\"}, fake.askedFreeRoots);
    // A drive whose space cannot be read has none.
    EXPECT_EQ(0u, GetDriveFreeBytes(L"E:\\"));
}

TEST(SystemHelpersTest, DriveKindTable)
{
    struct Case {
        UINT driveType;
        bool volumeReadable;
        int bus;
        bool busKnown;
        int kind;
    };
    // The expected kinds are 1 for a removable drive with a readable volume, 2 for a fixed drive
    // on USB and 3 for one on SATA. All else is 0, including a fixed drive whose bus cannot be
    // read. The bus values given for remote and CD drives show that the bus does not count there.
    const Case cases[] = {
        {DRIVE_REMOVABLE, true, 0, false, 1},  {DRIVE_REMOVABLE, false, 0, false, 0},
        {DRIVE_FIXED, true, BusTypeUsb, true, 2}, {DRIVE_FIXED, true, BusTypeSata, true, 3},
        {DRIVE_FIXED, true, BusTypeNvme, true, 0}, {DRIVE_FIXED, true, BusTypeUsb, false, 0},
        {DRIVE_REMOTE, true, BusTypeUsb, true, 0}, {DRIVE_CDROM, true, BusTypeSata, true, 0},
        {DRIVE_NO_ROOT_DIR, true, BusTypeUsb, true, 0},
    };
    for (const Case& c : cases) {
        FakeSystemInfo fake;
        fake.driveType = c.driveType;
        fake.volumeReadable = c.volumeReadable;
        fake.bus = c.bus;
        fake.busKnown = c.busKnown;
        EXPECT_EQ(c.kind, GetDriveKind(L"E:")) << c.driveType << " " << c.bus;
        // One question per call. The root must carry the backslash that the caller left out, so E:
        // is asked as E:\.
        ASSERT_EQ(1u, fake.askedRoots.size());
        EXPECT_EQ(L"E:\\", fake.askedRoots[0]);
        if (c.driveType == DRIVE_FIXED) {
            EXPECT_EQ(std::vector<std::wstring>{L"E:\\"}, fake.askedBusRoots);
        }
    }
}

TEST(SystemHelpersTest, StorageBusKindTable)
{
    const std::pair<int, int> cases[] = {{BusTypeUsb, 2}, {BusTypeSata, 3}, {BusTypeAta, 0},
                                         {BusTypeScsi, 0}, {BusTypeUnknown, 0}};
    for (const auto& c : cases) {
        FakeSystemInfo fake;
        fake.bus = c.first;
        // Asks for the bus alone; unlike in GetDriveKind, no drive type is set up here.
        EXPECT_EQ(c.second, GetStorageBusKind(L"D:\\")) << c.first;
    }
    FakeSystemInfo unknown;
    unknown.bus = BusTypeUsb;
    // A failed query must win over the bus value, which would otherwise give 2.
    unknown.busKnown = false;
    EXPECT_EQ(0, GetStorageBusKind(L"D:\\"));
}

TEST(SystemHelpersTest, RealDriveAnswersAreInRange)
{
    const int kind = GetDriveKind(L"C:");
    EXPECT_GE(kind, 0);
    EXPECT_LE(kind, 3);
    // Kind 1 stands for a removable drive, which the system drive is not expected to be.
    EXPECT_NE(1, kind);
}

// ---- Versions, memory, architecture ----------------------------------------

TEST(SystemHelpersTest, OsVersionTakesNtdllsNumbersWithTheBuildCutTo16Bits)
{
    FakeSystemInfo fake;
    OSVERSIONINFOEXW info;
    // The structure is passed in uninitialised, so GetOsVersion itself must set the size field
    // that Windows requires; the fake recorded it for the next check.
    ASSERT_TRUE(GetOsVersion(info));
    EXPECT_EQ(sizeof(OSVERSIONINFOEXW), fake.versionSize);
    EXPECT_EQ(10u, info.dwMajorVersion);
    EXPECT_EQ(0u, info.dwMinorVersion);
    // This is build 19041, with nothing left above the low 16 bits.
    EXPECT_EQ(0x4A61u, info.dwBuildNumber);
    EXPECT_EQ(1, info.wServicePackMajor);
}

TEST(SystemHelpersTest, OsVersionWithoutNtdllNumbersKeepsGetVersionEx)
{
    FakeSystemInfo fake;
    fake.ntKnown = false;
    OSVERSIONINFOEXW info;
    ASSERT_TRUE(GetOsVersion(info));
    // Without the second source the numbers stay at 6.2.9200, the fake's GetVersionEx answer.
    EXPECT_EQ(6u, info.dwMajorVersion);
    EXPECT_EQ(2u, info.dwMinorVersion);
    EXPECT_EQ(9200u, info.dwBuildNumber);
}

TEST(SystemHelpersTest, OsVersionFailsOnlyWhenGetVersionExFails)
{
    FakeSystemInfo fake;
    fake.versionEx = false;
    OSVERSIONINFOEXW info;
    EXPECT_FALSE(GetOsVersion(info));
}

TEST(SystemHelpersTest, RealOsVersion)
{
    OSVERSIONINFOEXW info;
    ASSERT_TRUE(GetOsVersion(info));
    EXPECT_GE(info.dwMajorVersion, 6u);
    EXPECT_LE(info.dwBuildNumber, 0xFFFFu);
}

TEST(SystemHelpersTest, TotalPhysMemory)
{
    {
        FakeSystemInfo fake;
        // 3 shifted by 31 bits is 6 GiB, more than a 32-bit count can hold.
        fake.totalPhys = 3ull << 31;
        EXPECT_EQ(3ull << 31, GetTotalPhysMemory());
        // GlobalMemoryStatusEx fails unless the caller has set the structure's length first.
        EXPECT_EQ(sizeof(MEMORYSTATUSEX), fake.memoryLength);
        fake.memoryKnown = false;
        EXPECT_EQ(0u, GetTotalPhysMemory());
    }
    // The fake went away with the inner block, so this asks the real machine.
    EXPECT_GT(GetTotalPhysMemory(), 0u);
}

TEST(SystemHelpersTest, Is64BitWindowsTable)
{
    const std::pair<WORD, bool> cases[] = {{PROCESSOR_ARCHITECTURE_AMD64, true},
                                           {PROCESSOR_ARCHITECTURE_IA64, true},
                                           {PROCESSOR_ARCHITECTURE_INTEL, false},
                                           {PROCESSOR_ARCHITECTURE_UNKNOWN, false}};
    for (const auto& c : cases) {
        FakeSystemInfo fake;
        fake.architecture = c.first;
        EXPECT_EQ(c.second, Is64BitWindows()) << c.first;
    }
}

TEST(SystemHelpersTest, RealArchitectureOfThe64BitPrefix)
{
    EXPECT_TRUE(Is64BitWindows());
}

TEST(SystemHelpersTest, SystemLanguageAbbrevIsShortText)
{
    const std::wstring abbrev = GetSystemLanguageAbbrev();
    EXPECT_GE(abbrev.size(), 2u);
    EXPECT_LE(abbrev.size(), 18u);
}

// ---- Rights ----------------------------------------------------------------

// Impersonates the process token with the administrators group turned into
// a deny-only group, as in a token that is not elevated.
class DenyOnlyAdministrators {
public:
    DenyOnlyAdministrators()
    {
        HANDLE raw = nullptr;
        // On any failure the constructor just returns and impersonating_ stays false; tests must
        // ask Active before relying on the object.
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &raw)) {
            return;
        }
        UniqueHandle process(raw);
        BYTE sid[SECURITY_MAX_SID_SIZE] = {};
        DWORD size = sizeof(sid);
        CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &size);
        // Listed as a group to disable, the administrators group stays in the new token but can
        // only deny access, never grant it.
        SID_AND_ATTRIBUTES disable = {sid, 0};
        HANDLE restricted = nullptr;
        if (!CreateRestrictedToken(process.Get(), 0, 1, &disable, 0, nullptr, 0, nullptr, &restricted)) {
            return;
        }
        token_.Reset(restricted);
        // Affects the calling thread only; the process keeps its own token.
        impersonating_ = ImpersonateLoggedOnUser(token_.Get()) != FALSE;
    }
    ~DenyOnlyAdministrators()
    {
        // Runs before token_ is destroyed, so the thread is back to its own identity before the
        // handle is closed.
        if (impersonating_) {
            RevertToSelf();
        }
    }
    bool Active() const { return impersonating_; }

private:
    UniqueHandle token_;
    bool impersonating_ = false;
};

TEST(SystemHelpersTest, AdministratorOnlyWithAnEnabledAdministratorsGroup)
{
    // Needs an elevated run. Without this check, the false answer below would prove nothing about
    // the deny-only group.
    ASSERT_TRUE(IsAdministrator());
    DenyOnlyAdministrators denyOnly;
    ASSERT_TRUE(denyOnly.Active());
    EXPECT_FALSE(IsAdministrator());
}

// ---- ZylDP version and compatibility list ---------------------------------

TEST(SystemHelpersTest, ZylDPVersionTable)
{
    const std::wstring keyPath = L"SOFTWARE\\Zylotec\\ZylDP\\2.0";
    ZylRegKey reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    // The test rewrites and deletes this key, so it must not run over a real installation.
    if (reg.KeyExists(keyPath)) {
        GTEST_SKIP() << "a ZylDP installation is present";
    }
    // No key at all counts as supported.
    EXPECT_TRUE(IsZylDPVersionSupported());
    // The key is known to be missing, so true here asks for it to be created.
    ASSERT_TRUE(reg.Open(keyPath, true));
    struct Case {
        const wchar_t* version;
        bool supported;
    };
    const Case cases[] = {{L"", true},          {L"2.8.8.830", true}, {L"2.8.8.829", false},
                          {L"2.8.8.831", true},  {L"3.0", false},      {L"2.9", false},
                          {L"2.8.9.0", true},    {L"not a version", true}};
    for (const Case& c : cases) {
        ASSERT_EQ(ERROR_SUCCESS, reg.SetString(L"Version", c.version));
        EXPECT_EQ(c.supported, IsZylDPVersionSupported()) << c.version;
    }
    // A Version value that is not text is treated like one that cannot be read, so the answer is
    // again supported.
    ASSERT_EQ(ERROR_SUCCESS, reg.SetDword(L"Version", 1));
    EXPECT_TRUE(IsZylDPVersionSupported());
    reg.Close();
    EXPECT_TRUE(reg.DeleteKey(keyPath));
    // The parents go only when nothing else lives in them.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Zylotec\\ZylDP");
    // Has to come after ZylDP, because RegDeleteKeyW refuses a key that still has subkeys.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Zylotec");
}

TEST(SystemHelpersTest, AppCompatPersistedWritesOnlyIntoAnExistingKey)
{
    const std::wstring keyPath =
        L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Persisted";
    ZylRegKey reg(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
    // Remembered so that the cleanup removes the key only if this test made it.
    const bool existed = reg.KeyExists(keyPath);
    if (!existed) {
        // Without the key the call must fail and must not create it.
        EXPECT_FALSE(SetAppCompatPersisted());
        EXPECT_FALSE(reg.KeyExists(keyPath));
        ASSERT_TRUE(reg.CreateKey(keyPath));
    }
    wchar_t program[MAX_PATH] = {};
    // The value is named after the full path of the running program, here the test itself.
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    EXPECT_TRUE(SetAppCompatPersisted());
    ASSERT_TRUE(reg.Open(keyPath));
    EXPECT_EQ(1, reg.GetDword(program));
    RegDeleteValueW(reg.key, program);
    reg.Close();
    if (!existed) {
        EXPECT_TRUE(reg.DeleteKey(keyPath));
    }
}

// ---- Machine environment ---------------------------------------------------

// Counts the settings-change notices about the environment that reach a
// top-level window of this thread.
class SettingChangeCounter {
public:
    SettingChangeCounter()
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &SettingChangeCounter::Proc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ZylTestSettingChangeCounter";
        // The class stays registered for the whole process. A later counter's registration
        // therefore fails, and its window uses the class already there.
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
        // The count is shared by all counters, so each one starts it afresh.
        count_ = 0;
    }
    ~SettingChangeCounter() { DestroyWindow(window_); }
    // False when no window could be created; the count then stays 0 whatever is broadcast.
    bool Ready() const { return window_ != nullptr; }
    int Count() const { return count_; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // The lParam may be null, and other settings send the same message under another name.
        // These tests run no message loop of their own, so the count relies on notices being sent,
        // not posted.
        if (message == WM_SETTINGCHANGE && lParam &&
            std::wstring(reinterpret_cast<const wchar_t*>(lParam)) == L"Environment") {
            ++count_;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Static because Proc is a plain callback with no object to write to.
    static int count_;
    HWND window_ = nullptr;
};

int SettingChangeCounter::count_ = 0;

// A machine environment variable of the test's own, removed afterwards.
class ScratchVariable {
public:
    ScratchVariable() : name_(Unique(L"ZylTestVar_")) {}
    ~ScratchVariable()
    {
        // Opens the key anew, since no handle is kept between calls. Deleting a value that the
        // test has already removed just fails without effect.
        ZylRegKey reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        if (reg.Open(kEnvironmentKey)) {
            RegDeleteValueW(reg.key, name_.c_str());
        }
    }
    const std::wstring& Name() const { return name_; }
    // Returns void because the ASSERT macros need it. A failed assertion leaves only this
    // function, not the test that called it.
    void Set(DWORD type, const std::wstring& text) const
    {
        ZylRegKey reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        ASSERT_TRUE(reg.Open(kEnvironmentKey));
        ASSERT_EQ(ERROR_SUCCESS, type == REG_EXPAND_SZ ? reg.SetExpandString(name_, text) : reg.SetString(name_, text));
    }
    // The stored type (REG_NONE when absent) and text.
    DWORD Type() const
    {
        DWORD type = REG_NONE;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kEnvironmentKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            // After a failed query the type is not meaningful, so it is set back to REG_NONE,
            // which the tests read as absent.
            if (RegQueryValueExW(key, name_.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) {
                type = REG_NONE;
            }
            RegCloseKey(key);
        }
        return type;
    }
    std::wstring Text() const
    {
        int kind = 0;
        // Reads through the helper under test, unlike Type, which asks the registry directly.
        return GetSystemEnvironmentValue(name_, kind);
    }

private:
    std::wstring name_;
};

struct EnvironmentCase {
    const wchar_t* title;
    DWORD type; // REG_NONE: the variable does not exist
    const wchar_t* before;
    bool add;
    const wchar_t* entry;
    // REG_NONE here means that the variable must be gone afterwards.
    DWORD typeAfter;
    const wchar_t* after;
    // How many settings-change notices the call may send: none when nothing was changed.
    int notices;
};

// Entries match whole elements in any case. Adding puts the new entry in front with a semicolon,
// so an empty variable becomes C:\a; and a present entry changes nothing. Removing takes out the
// first match only and keeps empty elements: a;;b; without b is a;;. A variable left with no text
// is deleted, so C:\a; disappears, while C:\a;; leaves one semicolon and stays. The expandable
// type survives both operations.
const EnvironmentCase kEnvironmentCases[] = {
    {L"present element", REG_SZ, L"C:\\a;C:\\b", true, L"C:\\a", REG_SZ, L"C:\\a;C:\\b", 0},
    {L"present in other case", REG_SZ, L"C:\\a;C:\\b", true, L"c:\\A", REG_SZ, L"C:\\a;C:\\b", 0},
    {L"only a substring", REG_SZ, L"C:\\a;C:\\b", true, L"C:\\", REG_SZ, L"C:\\;C:\\a;C:\\b", 1},
    {L"absent variable", REG_NONE, L"", true, L"C:\\a", REG_SZ, L"C:\\a;", 1},
    {L"empty variable", REG_SZ, L"", true, L"C:\\a", REG_SZ, L"C:\\a;", 1},
    {L"expandable kept", REG_EXPAND_SZ, L"%SystemRoot%\\x;C:\\b", true, L"C:\\c", REG_EXPAND_SZ,
     L"C:\\c;%SystemRoot%\\x;C:\\b", 1},
    {L"first of two", REG_SZ, L"C:\\a;C:\\b;C:\\a", false, L"C:\\a", REG_SZ, L"C:\\b;C:\\a", 1},
    {L"first of two, other case", REG_SZ, L"C:\\a;C:\\b;C:\\a", false, L"c:\\A", REG_SZ, L"C:\\b;C:\\a", 1},
    {L"no whole element", REG_SZ, L"C:\\ab;C:\\b", false, L"C:\\a", REG_SZ, L"C:\\ab;C:\\b", 0},
    {L"empty elements kept", REG_SZ, L"a;;b;", false, L"b", REG_SZ, L"a;;", 1},
    {L"expandable kept on remove", REG_EXPAND_SZ, L"%X%\\bin;C:\\b", false, L"C:\\b", REG_EXPAND_SZ, L"%X%\\bin", 1},
    {L"last element", REG_SZ, L"C:\\a", false, L"C:\\a", REG_NONE, L"", 1},
    {L"only the added element", REG_EXPAND_SZ, L"C:\\a;", false, L"C:\\A", REG_NONE, L"", 1},
    {L"an empty element stays", REG_SZ, L"C:\\a;;", false, L"C:\\a", REG_SZ, L";", 1},
    {L"remove from absent", REG_NONE, L"", false, L"C:\\a", REG_NONE, L"", 0},
};

TEST(SystemHelpersTest, EnvironmentEntryTable)
{
    // Top-level windows, which the notice reaches, need a display under
    // Wine: without one the notices cannot be counted.
    SettingChangeCounter counter;
    if (!counter.Ready()) {
        std::cout << "no display: settings-change notices are not counted\n";
    }
    for (const EnvironmentCase& c : kEnvironmentCases) {
        // Made anew for each row and removed at the end of it, so no row sees what another has
        // stored.
        ScratchVariable variable;
        if (c.type != REG_NONE) {
            variable.Set(c.type, c.before);
        }
        // The counter runs on through all rows, so a row is judged by the difference.
        const int noticesBefore = counter.Count();
        const bool result = c.add ? AddSystemEnvironmentEntry(variable.Name(), c.entry)
                                  : RemoveSystemEnvironmentEntry(variable.Name(), c.entry);
        // True means the variable is now as asked, even where nothing had to be written.
        EXPECT_TRUE(result) << c.title;
        EXPECT_EQ(c.typeAfter, variable.Type()) << c.title;
        EXPECT_EQ(c.after, variable.Text()) << c.title;
        if (counter.Ready()) {
            EXPECT_EQ(c.notices, counter.Count() - noticesBefore) << c.title;
        }
    }
}

TEST(SystemHelpersTest, ALongVariableIsEditedWhole)
{
    std::wstring longText;
    // Stops once the text has at least 20000 characters, so a reader with a small fixed buffer
    // would cut it and write back a shortened variable.
    for (int i = 0; longText.size() < 20000; ++i) {
        longText += L"C:\\Some Folder\\p" + std::to_wstring(i) + L";";
    }
    // Has no semicolon after it, so the last element is a real entry at the very end of the text.
    longText += L"C:\\tail";
    ScratchVariable variable;
    variable.Set(REG_EXPAND_SZ, longText);
    ASSERT_TRUE(AddSystemEnvironmentEntry(variable.Name(), L"C:\\new"));
    EXPECT_EQ(L"C:\\new;" + longText, variable.Text());
    ASSERT_TRUE(AddSystemEnvironmentEntry(variable.Name(), L"c:\\TAIL"));
    // The tail was found in spite of its case. Had the text been read only in part, the entry
    // would have been added again.
    EXPECT_EQ(L"C:\\new;" + longText, variable.Text());
    ASSERT_TRUE(RemoveSystemEnvironmentEntry(variable.Name(), L"C:\\tail"));
    // Removing the last element also takes the semicolon before it, eight characters in all.
    EXPECT_EQ(L"C:\\new;" + longText.substr(0, longText.size() - std::wstring(L";C:\\tail").size()),
              variable.Text());
    EXPECT_EQ(static_cast<DWORD>(REG_EXPAND_SZ), variable.Type());
}

TEST(SystemHelpersTest, AValueThatIsNoTextIsNeverReplaced)
{
    SettingChangeCounter counter;
    ScratchVariable variable;
    {
        ZylRegKey reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        ASSERT_TRUE(reg.Open(kEnvironmentKey));
        // A number under the variable's name stands for data the helpers cannot edit as a list.
        ASSERT_EQ(ERROR_SUCCESS, reg.SetDword(variable.Name(), 7));
    }
    EXPECT_FALSE(AddSystemEnvironmentEntry(variable.Name(), L"C:\\a"));
    EXPECT_FALSE(RemoveSystemEnvironmentEntry(variable.Name(), L"C:\\a"));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), variable.Type());
    // A refused change must not be announced either.
    EXPECT_EQ(0, counter.Count());
    // Starts at -1 so that a kind the helper failed to set would show.
    int kind = -1;
    EXPECT_EQ(L"", GetSystemEnvironmentValue(variable.Name(), kind));
    EXPECT_EQ(RegValueDword, kind);
}

TEST(SystemHelpersTest, EnvironmentValueAndKind)
{
    ScratchVariable variable;
    int kind = -1;
    EXPECT_EQ(L"", GetSystemEnvironmentValue(variable.Name(), kind));
    EXPECT_EQ(RegValueNone, kind);
    variable.Set(REG_EXPAND_SZ, L"%SystemRoot%\\x");
    // The text comes back with %SystemRoot% still in it. An expanded text written back by an edit
    // would lose the reference for good.
    EXPECT_EQ(L"%SystemRoot%\\x", GetSystemEnvironmentValue(variable.Name(), kind));
    EXPECT_EQ(RegValueExpandString, kind);
    variable.Set(REG_SZ, L"plain");
    EXPECT_EQ(L"plain", GetSystemEnvironmentValue(variable.Name(), kind));
    EXPECT_EQ(RegValueString, kind);
}

// ---- Starting programs -----------------------------------------------------

// The record that RecordArgs writes, by key; argument i is "arg<i>".
std::map<std::wstring, std::wstring> ReadRecord(const std::wstring& path)
{
    std::map<std::wstring, std::wstring> record;
    // The program may not have written its record yet, or never started; both give an empty map,
    // so callers can poll.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return record;
    }
    const std::wstring text = Utf8ToWide(testsupport::ReadBytes(path));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        // A last line without a line break runs to the end of the text.
        if (end == std::wstring::npos) {
            end = text.size();
        }
        const std::wstring line = text.substr(start, end - start);
        const size_t equals = line.find(L'=');
        // Splits at the first equals sign, so arg1=a=b gives the key arg1 and the value a=b. A
        // line without one becomes a key with an empty value, which count still finds.
        record[line.substr(0, equals)] = equals == std::wstring::npos ? L"" : line.substr(equals + 1);
        start = end + 1;
    }
    return record;
}

// A copy of RecordArgs in a folder with blanks, beside a decoy that an
// unquoted start would run in its place.
class ProgramWithBlanks {
public:
    ProgramWithBlanks()
    {
        const std::wstring recorder = testsupport::ProgramDir() + L"\\RecordArgs.exe";
        CreateDirectoryW((dir_ / L"My Tools").c_str(), nullptr);
        program_ = dir_ / L"My Tools\\Record Args.exe";
        CopyFileW(recorder.c_str(), program_.c_str(), FALSE);
        // Without quotes, CreateProcess would cut the path at the blank after My and try this file
        // first. It would then run with a different argument list, which the tests would notice.
        CopyFileW(recorder.c_str(), (dir_ / L"My.exe").c_str(), FALSE);
        record_ = dir_ / L"the record.txt";
    }
    const std::wstring& Program() const { return program_; }
    const std::wstring& Record() const { return record_; }
    std::wstring Folder() const { return dir_ / L"My Tools"; }

private:
    // Owns the folder that both programs and the record are in, so a started program has to end
    // before this object goes.
    testsupport::ScratchDir dir_;
    std::wstring program_;
    std::wstring record_;
};

TEST(SystemHelpersTest, RunAndWaitQuotesAProgramPathWithBlanks)
{
    ProgramWithBlanks tool;
    const DWORD code =
        RunAndWait(tool.Program(), L"\"" + tool.Record() + L"\" 7 \"two words\" plain", SW_HIDE);
    // The recorder exits with the number given as its second argument.
    EXPECT_EQ(7u, code);
    auto record = ReadRecord(tool.Record());
    // Compares the raw command line, which shows that the program path was quoted once and the
    // arguments passed on untouched.
    EXPECT_EQ(L"\"" + tool.Program() + L"\" \"" + tool.Record() + L"\" 7 \"two words\" plain", record[L"cmdline"]);
    // The program itself counts: path, record, 7, two words and plain make five.
    EXPECT_EQ(L"5", record[L"argc"]);
    EXPECT_EQ(tool.Program(), record[L"arg0"]);
    EXPECT_EQ(tool.Record(), record[L"arg1"]);
    EXPECT_EQ(L"two words", record[L"arg3"]);
    EXPECT_EQ(L"plain", record[L"arg4"]);
}

TEST(SystemHelpersTest, RunAndWaitReturnsTheExitCodeOrZero)
{
    EXPECT_EQ(5u, RunAndWait(SystemProgramPath(L"cmd.exe"), L"/c exit 5", SW_HIDE));
    // A bare name is never looked for along the search path.
    EXPECT_EQ(0u, RunAndWait(L"cmd.exe", L"/c exit 5", SW_HIDE));
    ProgramWithBlanks tool;
    EXPECT_EQ(0xC0FFEEu, RunAndWait(tool.Program(), L"\"" + tool.Record() + L"\" 12648430", SW_HIDE));
    EXPECT_EQ(0u, RunAndWait(L"C:\\no such folder\\missing.exe", L"", SW_HIDE));
}

TEST(SystemHelpersTest, RunProcessInDirectoryStartsInTheProgramsFolder)
{
    ProgramWithBlanks tool;
    const DWORD code = RunProcessInDirectory(tool.Program(), L"\"" + tool.Record() + L"\" 3 x", SW_HIDE);
    EXPECT_EQ(3u, code);
    auto record = ReadRecord(tool.Record());
    // Compared without case, because the folder may be reported in another spelling than the one
    // it was started with.
    EXPECT_TRUE(EqualNoCase(tool.Folder(), record[L"cwd"])) << record[L"cwd"];
    EXPECT_EQ(L"4", record[L"argc"]);
    EXPECT_EQ(tool.Program(), record[L"arg0"]);
    EXPECT_EQ(tool.Record(), record[L"arg1"]);
    EXPECT_EQ(L"x", record[L"arg3"]);
    EXPECT_EQ(0u, RunProcessInDirectory(L"C:\\no such folder\\missing.exe", L"", SW_HIDE));
}

TEST(SystemHelpersTest, RunProcessInDirectoryGivesUpAfterTenSeconds)
{
    ProgramWithBlanks tool;
    // The child inherits this variable and stays alive for 13 seconds, three more than the helper
    // waits.
    SetEnvironmentVariableW(L"ZYL_RECORDARGS_SLEEP_MS", L"13000");
    const DWORD start = GetTickCount();
    const DWORD code = RunProcessInDirectory(tool.Program(), L"\"" + tool.Record() + L"\" 3", SW_HIDE);
    // Unsigned subtraction stays right even if the tick count wraps round to 0 between the two
    // readings.
    const DWORD elapsed = GetTickCount() - start;
    // Cleared before any check, so programs started later do not sleep as well.
    SetEnvironmentVariableW(L"ZYL_RECORDARGS_SLEEP_MS", nullptr);
    // Giving up is reported as 0, not as the program's own code, which would be 3.
    EXPECT_EQ(0u, code);
    // A little under 10000, since the tick count moves in coarse steps.
    EXPECT_GE(elapsed, 9900u);
    auto record = ReadRecord(tool.Record());
    // The arguments were recorded before the sleep, so the program did start and 0 does not mean a
    // failed start here.
    EXPECT_EQ(L"3", record[L"argc"]);
    EXPECT_EQ(L"3", record[L"arg2"]);
    EXPECT_EQ(0u, record.count(L"end")) << "the program was still running";
    // Let it end before its folder goes.
    for (int i = 0; i < 200 && ReadRecord(tool.Record()).count(L"end") == 0; ++i) {
        // Up to 200 rounds of 50 ms allow 10 seconds, while only about 3 of the 13 should remain.
        Sleep(50);
    }
    EXPECT_EQ(1u, ReadRecord(tool.Record()).count(L"end"));
}

} // namespace
