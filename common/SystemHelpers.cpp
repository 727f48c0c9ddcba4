#include "common/SystemHelpers.h"

#include <shlobj.h>
#include <winioctl.h>

#include <vector>

#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/SystemInfoSource.h"
#include "common/VersionHelpers.h"
#include "common/ZylInstallLog.h"
#include "common/ZylRegKey.h"

namespace {

constexpr wchar_t kZylDPKeyPath[] = L"SOFTWARE\\Zylotec\\ZylDP\\2.0";
constexpr wchar_t kZylDPMinimumVersion[] = L"2.8.8.830";
constexpr wchar_t kAppCompatPersistedKeyPath[] =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Persisted";
// Without STARTF_USESHOWWINDOW the process would ignore wShowWindow, and with it the showCmd the
// callers pass. STARTF_FORCEONFEEDBACK shows the busy cursor while the program starts.
constexpr DWORD kStartupFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;

// Returns the cached answer, or asks again while it is empty; an empty
// answer is logged each time.
template <typename Ask>
std::wstring Cached(std::wstring& cache, const wchar_t* failureText, Ask ask)
{
    // The cache is a reference to the getter's own static, so the assignment below is what later
    // calls find. A null failureText keeps a failure out of the log.
    if (cache.empty()) {
        cache = ask();
        if (cache.empty() && failureText) {
            GetInstallLog()->WriteError(failureText);
        }
    }
    return cache;
}

// A folder from a call that reports the size it needs when given no buffer.
template <typename Call>
std::wstring SizedFolder(Call call)
{
    // The first call has no room to write and returns the length it needs, terminator included.
    const UINT needed = call(nullptr, 0);
    if (needed == 0) {
        return std::wstring();
    }
    std::vector<wchar_t> buffer(needed + 1, L'\0');
    const UINT written = call(buffer.data(), static_cast<UINT>(buffer.size()));
    // On success the count leaves out the terminator and is below the buffer size. A count that
    // reaches the size is again a required length, as when the folder's path grew between the two
    // calls, and the buffer then holds no usable path.
    if (written == 0 || written >= buffer.size()) {
        return std::wstring();
    }
    return AddBackslash(std::wstring(buffer.data(), written));
}

std::wstring ShellFolder(int csidl, bool fallBackToDefault)
{
    // The user's current location has priority; the default one is asked for only when that fails
    // and the caller allows it.
    std::wstring path = GetShellFolderPath(csidl, false);
    if (path.empty() && fallBackToDefault) {
        path = GetShellFolderPath(csidl, true);
    }
    return path;
}

// A program-files value of the programs' own registry view. An unreadable
// key leaves the cache as it is.
std::wstring CurrentVersionFolder(std::wstring& cache, const wchar_t* valueName, const wchar_t* fallbackName)
{
    if (!cache.empty()) {
        return cache;
    }
    ZylRegKey reg(HKEY_LOCAL_MACHINE, KEY_READ);
    if (!reg.Open(SharedConstants::CurrentVersionKeyPath)) {
        return std::wstring();
    }
    std::wstring folder = reg.GetString(valueName);
    // A value holding a lone backslash counts as missing, like an empty one, and lets the fallback
    // name decide.
    if (fallbackName && (folder.empty() || folder == L"\\")) {
        folder = reg.GetString(fallbackName);
    }
    cache = AddBackslash(folder);
    return cache;
}

bool SameElement(const std::wstring& a, const std::wstring& b)
{
    // Ordinal comparison ignores case without regard to the user's language, so the same two paths
    // compare alike under each locale.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

// Splits at every ";", keeping empty elements ("a;;b" has three).
std::vector<std::wstring> SplitElements(const std::wstring& text)
{
    std::vector<std::wstring> elements;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(L';', start);
        // The text after the last separator is an element too, even when empty: "a;" gives "a" and
        // "". Joining the elements with ";" therefore restores the text exactly, which
        // RemoveSystemEnvironmentEntry relies on.
        elements.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) {
            return elements;
        }
        start = end + 1;
    }
}

bool HasElement(const std::wstring& text, const std::wstring& entry)
{
    // Comparing whole elements keeps C:\Tool from being found in "C:\Tools;D:\Bin", which a plain
    // text search would do.
    for (const std::wstring& element : SplitElements(text)) {
        if (SameElement(element, entry)) {
            return true;
        }
    }
    return false;
}

void BroadcastEnvironmentChange()
{
    // Programs such as Explorer reread the environment on this message; without it, programs they
    // start would still get the old values. The 5000 milliseconds apply to each window, and hung
    // windows are skipped. The result is ignored because the registry already holds the new value.
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
}

// Writes the variable in the type it had, then tells running programs.
bool WriteEnvironmentValue(ZylRegKey& reg, const std::wstring& name, const std::wstring& text, DWORD type)
{
    // The type must survive the edit: a variable such as Path often holds %SystemRoot%, which
    // Windows expands only in a REG_EXPAND_SZ value.
    const LONG status = type == REG_EXPAND_SZ ? reg.SetExpandString(name, text) : reg.SetString(name, text);
    if (status != ERROR_SUCCESS) {
        return false;
    }
    BroadcastEnvironmentChange();
    return true;
}

std::wstring QuoteProgram(const std::wstring& program)
{
    // A program that is already quoted stays as it is, since a second pair of quotes would break
    // the command line. The size check keeps a lone quote from passing as both the opening and the
    // closing one.
    if (program.size() >= 2 && program.front() == L'"' && program.back() == L'"') {
        return program;
    }
    return L"\"" + program + L"\"";
}

std::wstring Unquoted(const std::wstring& program)
{
    if (program.size() >= 2 && program.front() == L'"' && program.back() == L'"') {
        return program.substr(1, program.size() - 2);
    }
    return program;
}

STARTUPINFOW MakeStartupInfo(int showCmd)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = kStartupFlags;
    startup.wShowWindow = static_cast<WORD>(showCmd);
    return startup;
}

// Starts the process and waits for it; 0 when it cannot be started or is
// still running when the wait ends.
DWORD StartAndWait(const wchar_t* application, std::wstring commandLine, const wchar_t* directory, int showCmd,
                   DWORD slice, bool untilEnd)
{
    // CreateProcessW may write into the command line it is given, so it gets a writable copy with
    // its own terminator.
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup = MakeStartupInfo(showCmd);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(application, buffer.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                        directory, &startup, &info)) {
        return 0;
    }
    // CreateProcessW hands over both handles, and both have to be closed on each way out, though
    // only the process handle is used.
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    DWORD wait;
    do {
        // With untilEnd the slice is only the length of one round; without it the first slice is
        // the whole limit. A failed wait also ends the loop, because only WAIT_TIMEOUT repeats it.
        wait = WaitForSingleObject(process.Get(), slice);
    } while (untilEnd && wait == WAIT_TIMEOUT);
    DWORD exitCode = 0;
    // A process still running has no final exit code, so the code is read only after the wait has
    // seen the end. A program that itself exits with 0 looks the same to the caller as one that
    // did not start.
    if (wait != WAIT_OBJECT_0 || !GetExitCodeProcess(process.Get(), &exitCode)) {
        return 0;
    }
    return exitCode;
}

bool StartsWithDriveLetter(const std::wstring& path)
{
    // Network paths such as \\server\share fail here because they begin with a backslash.
    return !path.empty() && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

} // namespace

std::wstring getUserName()
{
    static std::wstring cache;
    return Cached(cache, L"getUserName failure", [] {
        std::vector<wchar_t> buffer(256, L'\0');
        DWORD chars = static_cast<DWORD>(buffer.size());
        if (!GetUserNameW(buffer.data(), &chars)) {
            // Only a short buffer is worth a second try. GetUserNameW has then put the needed
            // length into chars, from which the new buffer is sized.
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
                return std::wstring();
            }
            buffer.assign(chars + 1, L'\0');
            chars = static_cast<DWORD>(buffer.size());
            if (!GetUserNameW(buffer.data(), &chars)) {
                return std::wstring();
            }
        }
        // The text is taken up to its terminator because chars counts that terminator as well.
        return std::wstring(buffer.data());
    });
}

std::wstring GetSystemPath()
{
    static std::wstring cache;
    return Cached(cache, L"GetSystemPath failure",
                  [] { return SizedFolder([](wchar_t* b, UINT n) { return GetSystemDirectoryW(b, n); }); });
}

std::wstring GetWindowsPath()
{
    static std::wstring cache;
    return Cached(cache, L"GetWindowsPath failure",
                  [] { return SizedFolder([](wchar_t* b, UINT n) { return GetWindowsDirectoryW(b, n); }); });
}

std::wstring GetTempPath()
{
    static std::wstring cache;
    return Cached(cache, L"GetTempPath failure", [] {
        // GetTempPathW takes the length before the buffer, the reverse of the system and Windows
        // folder calls, so the lambda swaps the arguments to fit SizedFolder.
        return SizedFolder([](wchar_t* b, UINT n) { return static_cast<UINT>(::GetTempPathW(n, b)); });
    });
}

std::wstring GetSystemRootPath()
{
    static std::wstring cache;
    return Cached(cache, L"GetSystemRootPath failure", [] { return AddBackslash(GetPathRoot(GetSystemPath())); });
}

std::wstring GetCommonAppDataPath()
{
    static std::wstring cache;
    return Cached(cache, L"GetCommonAppDataPath failure", [] { return ShellFolder(CSIDL_COMMON_APPDATA, false); });
}

std::wstring GetUserAppDataPath()
{
    static std::wstring cache;
    return Cached(cache, L"GetUserAppDataPath failure", [] { return ShellFolder(CSIDL_APPDATA, false); });
}

std::wstring GetCommonDocumentsPath()
{
    static std::wstring cache;
    // Both documents getters accept the default location when the current one cannot be had; the
    // application data and desktop getters do not, and come back empty instead.
    return Cached(cache, L"GetCommonDocumentsPath failure",
                  [] { return ShellFolder(CSIDL_COMMON_DOCUMENTS, true); });
}

std::wstring GetUserDocumentsPath()
{
    static std::wstring cache;
    return Cached(cache, L"GetUserDocumentsPath failure", [] { return ShellFolder(CSIDL_PERSONAL, true); });
}

std::wstring GetDesktopPath()
{
    static std::wstring cache;
    return Cached(cache, L"GetDesktopPath failure",
                  [] { return ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY, false); });
}

std::wstring GetProgramFilesX86Path()
{
    static std::wstring cache;
    // 32-bit Windows has no "(x86)" value, and there the plain program files folder is the right
    // answer. Unlike the getters above, the four that read this key log nothing when they fail.
    return CurrentVersionFolder(cache, L"ProgramFilesDir (x86)", L"ProgramFilesDir");
}

std::wstring GetProgramFilesPath()
{
    static std::wstring cache;
    return CurrentVersionFolder(cache, L"ProgramFilesDir", nullptr);
}

std::wstring GetProgramFilesX64Path()
{
    static std::wstring cache;
    return CurrentVersionFolder(cache, L"ProgramW6432Dir", nullptr);
}

std::wstring GetCommonFilesPath()
{
    static std::wstring cache;
    return CurrentVersionFolder(cache, L"CommonFilesDir", nullptr);
}

std::wstring GetShellFolderPath(int csidl, bool defaultPath)
{
    wchar_t buffer[MAX_PATH] = {};
    const DWORD flags = defaultPath ? SHGFP_TYPE_DEFAULT : SHGFP_TYPE_CURRENT;
    // Only S_OK counts. S_FALSE would pass a SUCCEEDED test, yet it means that the folder does not
    // exist.
    if (SHGetFolderPathW(nullptr, csidl, nullptr, flags, buffer) != S_OK) {
        return std::wstring();
    }
    return buffer;
}

std::wstring GetSystemEnvironmentValue(const std::wstring& name, int& kind)
{
    // Set before the key is opened, so that the caller's variable has a defined value on the early
    // return too.
    kind = RegValueNone;
    ZylRegKey reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    if (!reg.OpenForRead(SharedConstants::EnvironmentKeyPath)) {
        return std::wstring();
    }
    kind = reg.GetValueKind(name);
    std::wstring text;
    DWORD type = REG_NONE;
    // The status is dropped, so this text is for looking only. The functions that write the
    // variable back read it themselves and check the status first.
    reg.ReadText(name, text, type);
    return text;
}

bool HasSystemEnvironmentEntry(const std::wstring& name, const std::wstring& entry)
{
    int kind = RegValueNone;
    return HasElement(GetSystemEnvironmentValue(name, kind), entry);
}

bool AddSystemEnvironmentEntry(const std::wstring& name, const std::wstring& entry)
{
    ZylRegKey reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    if (!reg.Open(SharedConstants::EnvironmentKeyPath, true)) {
        return false;
    }
    std::wstring text;
    DWORD type = REG_NONE;
    const LONG status = reg.ReadText(name, text, type);
    // A variable that does not exist yet starts as plain text with an empty value, and the write
    // below creates it.
    if (status == ERROR_FILE_NOT_FOUND) {
        type = REG_SZ;
    } else if (status != ERROR_SUCCESS) {
        // A value that cannot be read whole must not be replaced.
        return false;
    }
    // An entry already present counts as success without a write or a broadcast, so repeated calls
    // do not pile up copies.
    if (HasElement(text, entry)) {
        return true;
    }
    // In front, the entry wins over later folders in a search path. C:\Tool added to "C:\A;D:\B"
    // gives "C:\Tool;C:\A;D:\B"; added to an empty variable it gives "C:\Tool;".
    return WriteEnvironmentValue(reg, name, entry + L";" + text, type);
}

bool RemoveSystemEnvironmentEntry(const std::wstring& name, const std::wstring& entry)
{
    ZylRegKey reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    if (!reg.Open(SharedConstants::EnvironmentKeyPath, true)) {
        return false;
    }
    std::wstring text;
    DWORD type = REG_NONE;
    const LONG status = reg.ReadText(name, text, type);
    if (status != ERROR_SUCCESS) {
        // A missing variable cannot contain the entry, so the removal counts as done; other read
        // errors are failures.
        return status == ERROR_FILE_NOT_FOUND;
    }
    std::vector<std::wstring> elements = SplitElements(text);
    auto found = elements.begin();
    // The search stops at the first match, so a second copy further back stays in the variable.
    while (found != elements.end() && !SameElement(*found, entry)) {
        ++found;
    }
    if (found == elements.end()) {
        return true;
    }
    elements.erase(found);
    std::wstring joined;
    // Empty elements are joined again as they were: taking "a" out of "a;;b" leaves ";b".
    // "C:\Tool;" splits into the entry and an empty element, so taking out the entry leaves an
    // empty text and leads to the deletion below.
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) {
            joined += L";";
        }
        joined += elements[i];
    }
    // A variable that held nothing else goes, as it was before the entry came.
    if (joined.empty()) {
        if (RegDeleteValueW(reg.key, name.c_str()) != ERROR_SUCCESS) {
            return false;
        }
        // The deletion does not pass through WriteEnvironmentValue, so the broadcast has to be
        // sent here.
        BroadcastEnvironmentChange();
        return true;
    }
    return WriteEnvironmentValue(reg, name, joined, type);
}

void SetSafeDllSearchOrder()
{
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");
}

HMODULE LoadSystemLibrary(const wchar_t* name)
{
    const std::wstring system = GetSystemPath();
    if (system.empty()) {
        return nullptr;
    }
    return LoadLibraryExW((system + name).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

std::wstring SystemProgramPath(const wchar_t* name)
{
    return GetSystemPath() + name;
}

DWORD RunAndWait(const std::wstring& program, const std::wstring& parameters, int showCmd,
                 const std::wstring& directory)
{
    // The application name keeps CreateProcessW from searching the
    // program's and the current folder for a bare or relative name.
    const std::wstring application = Unquoted(program);
    return StartAndWait(application.c_str(), QuoteProgram(program) + L" " + parameters,
                        directory.empty() ? nullptr : directory.c_str(), showCmd, 50, true);
}

DWORD RunProcessInDirectory(const std::wstring& application, const std::wstring& parameters, int showCmd)
{
    // Without a folder in the path the program starts in the caller's folder.
    const bool hasFolder = application.find(L'\\') != std::wstring::npos;
    // Kept in a variable because the pointer passed below must stay valid until the process has
    // been created.
    const std::wstring directory = GetDirectoryPart(application);
    // The application name goes to CreateProcessW as it stands, so it must come without quotes;
    // only the command line gets them. The single slice of 10000 milliseconds is the whole wait.
    return StartAndWait(application.c_str(), QuoteProgram(application) + L" " + parameters,
                        hasFolder ? directory.c_str() : nullptr, showCmd, 10000, false);
}

std::wstring GetShortPath(const std::wstring& path)
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD chars = GetShortPathNameW(path.c_str(), buffer, MAX_PATH + 1);
    // On success the count leaves out the terminator, so at most MAX_PATH fits this buffer. A
    // larger count is the length that would have been needed.
    if (chars == 0 || chars > MAX_PATH) {
        return std::wstring();
    }
    return std::wstring(buffer, chars);
}

std::uint64_t GetDriveFreeBytes(const std::wstring& path)
{
    if (!StartsWithDriveLetter(path)) {
        return 0;
    }
    std::uint64_t freeToCaller = 0;
    // Only the first letter matters: D:\Setup\a.txt asks about D:\.
    if (!GetSystemInfoSource().DiskFreeBytes(path.substr(0, 1) + L":\\", freeToCaller)) {
        return 0;
    }
    return freeToCaller;
}

UINT GetDriveTypeOfPath(const std::wstring& path)
{
    if (path.empty()) {
        return DRIVE_UNKNOWN;
    }
    return GetSystemInfoSource().DriveType(path.substr(0, 1) + L":\\");
}

int GetDriveKind(const std::wstring& root)
{
    // The drive type and volume calls want the root with its backslash, and C: alone would mean
    // the current folder on that drive.
    const std::wstring drive = AddBackslash(root);
    switch (GetSystemInfoSource().DriveType(drive)) {
    case DRIVE_REMOVABLE:
        // An empty card reader or optical-style removable drive still has the removable type, so
        // the medium itself is tried.
        return GetSystemInfoSource().VolumeReadable(drive) ? 1 : 0;
    case DRIVE_FIXED:
        // USB hard disks report themselves as fixed, so the type alone cannot tell them from
        // internal ones; the bus can.
        return GetStorageBusKind(drive);
    default:
        return 0;
    }
}

int GetStorageBusKind(const std::wstring& root)
{
    int busType = 0;
    if (!GetSystemInfoSource().StorageBusType(root, busType)) {
        return 0;
    }
    switch (busType) {
    case BusTypeUsb:
        return 2;
    case BusTypeSata:
        return 3;
    // Other buses, such as NVMe, count as unknown, just like a device that could not be queried.
    default:
        return 0;
    }
}

bool Is64BitWindows()
{
    // The native architecture is needed because a 32-bit program on 64-bit Windows would otherwise
    // be told of an x86 processor.
    const WORD architecture = GetSystemInfoSource().NativeProcessorArchitecture();
    return architecture == PROCESSOR_ARCHITECTURE_AMD64 || architecture == PROCESSOR_ARCHITECTURE_IA64;
}

bool GetOsVersion(OSVERSIONINFOEXW& info)
{
    ZeroMemory(&info, sizeof(info));
    // GetVersionExW refuses a structure whose size is not set, and this size also asks for the
    // extended fields, such as the service pack and product type.
    info.dwOSVersionInfoSize = sizeof(info);
    ISystemInfoSource& source = GetSystemInfoSource();
    if (!source.VersionEx(info)) {
        return false;
    }
    // GetVersionExW reports what the program's manifest admits to; ntdll
    // tells the real version. Its build number carries flags in the high bits.
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
    if (source.NtVersionNumbers(major, minor, build)) {
        info.dwMajorVersion = major;
        info.dwMinorVersion = minor;
        // The mask drops the flags: 0xF0004A61 becomes 0x4A61, which is build 19041. The service
        // pack and product type stay as GetVersionExW gave them.
        info.dwBuildNumber = build & 0xFFFF;
    }
    return true;
}

std::wstring GetSystemLanguageAbbrev()
{
    wchar_t buffer[19] = {};
    if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME, buffer, 19) == 0) {
        return std::wstring();
    }
    return buffer;
}

std::uint64_t GetTotalPhysMemory()
{
    MEMORYSTATUSEX status = {};
    // GlobalMemoryStatusEx fails unless the length is set beforehand.
    status.dwLength = sizeof(status);
    if (!GetSystemInfoSource().MemoryStatus(status)) {
        GetInstallLog()->WriteError(L"GetTotalPhysMemory failure");
        return 0;
    }
    return status.ullTotalPhys;
}

bool IsAdministrator()
{
    return GetSystemInfoSource().AdministratorsMember();
}

bool IsZylDPVersionSupported()
{
    ZylRegKey reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    if (!reg.OpenForRead(kZylDPKeyPath)) {
        return true;
    }
    const std::wstring installed = reg.GetString(L"Version");
    std::int64_t installedValue = 0;
    std::int64_t minimumValue = 0;
    // A missing key, a missing version or one that cannot be parsed all count as supported; only a
    // readable version can fail the comparison, and the minimum itself passes.
    if (installed.empty() || !ParseVersion(installed, installedValue) ||
        !ParseVersion(kZylDPMinimumVersion, minimumValue)) {
        return true;
    }
    return installedValue >= minimumValue;
}

bool SetAppCompatPersisted()
{
    ZylRegKey reg(HKEY_CURRENT_USER, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY);
    if (!reg.Open(kAppCompatPersistedKeyPath)) {
        return false;
    }
    const std::wstring program = GetModulePath();
    // The program's path serves as the value's name. An empty path is refused because an empty
    // name would address the key's default value.
    return !program.empty() && reg.SetDword(program, 1) == ERROR_SUCCESS;
}
