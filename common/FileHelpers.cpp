#include "common/FileHelpers.h"

#include "common/BackgroundCalls.h"
#include "common/GuidHelpers.h"
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/StringHelpers.h"
#include "common/SystemHelpers.h"
#include "common/TextConversion.h"
#include "common/TimeHelpers.h"
#include "common/ZylInstallLog.h"
#include "common/ZylRegKey.h"

#include <aclapi.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cerrno>
#include <climits>
#include <cwchar>
#include <set>
#include <vector>

namespace {

void LogError(const std::wstring& text)
{
    GetInstallLog()->WriteError(text);
}

bool IsDotName(const wchar_t* name)
{
    return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0;
}

// A shared-DLL count kept as text: read as the standard string-to-integer
// conversion reads it (leading blanks and trailing characters allowed).
bool ParseCount(const std::wstring& text, int& count)
{
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    long value = std::wcstol(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    count = static_cast<int>(value);
    return true;
}

std::wstring SharedDllsPath()
{
    return std::wstring(SharedConstants::CurrentVersionKeyPath) + L"\\" + SharedConstants::SharedDllsKeyName;
}

// The move-aside folder's name, made once per process.
const std::wstring& MoveAsideFolderName()
{
    static std::wstring name;
    if (name.empty())
        name = L"ZylotecInstallSetup" + GetUtcTimestamp();
    return name;
}

// The move-aside folders that this process made.
std::set<std::wstring>& MadeMoveAsideFolders()
{
    static std::set<std::wstring> folders;
    return folders;
}

// A drive or share root, with or without its trailing backslash ("C:" too).
bool IsRootPath(const std::wstring& path)
{
    return PathIsRootW(RemoveBackslash(path).c_str()) || PathIsRootW(AddBackslash(path).c_str());
}

// The path in its long form when it exists (the temporary folder is often
// reported in its short form). Names the system shortens always hold a "~":
// other paths are taken as they stand, since asking the file system costs a
// directory search per component (about a millisecond a path under Wine).
std::wstring LongForm(const std::wstring& path)
{
    if (path.find(L'~') == std::wstring::npos)
        return path;
    DWORD size = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (size == 0)
        return path;
    std::wstring longPath(size, L'\0');
    DWORD length = GetLongPathNameW(path.c_str(), &longPath[0], size);
    if (length == 0 || length >= size)
        return path;
    longPath.resize(length);
    return longPath;
}

bool SameFolder(const std::wstring& a, const std::wstring& b)
{
    return _wcsicmp(RemoveBackslash(LongForm(a)).c_str(), RemoveBackslash(LongForm(b)).c_str()) == 0;
}

// A drive path ("C:\...") or a share path ("\\server\share..."); not a
// relative path, which the shell would take from its working folder (the
// temporary folder), and not a device path ("\\?\", "\\.\").
bool IsFullPath(const std::wstring& path)
{
    auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (path.size() < 3)
        return false;
    bool letter = (path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z');
    if (letter && path[1] == L':' && separator(path[2]))
        return true;
    return separator(path[0]) && separator(path[1]) && path[2] != L'?' && path[2] != L'.';
}

// "." and ".." resolved and "/" made "\", so that the checks judge the folder
// that the shell would remove.
std::wstring ResolvedPath(const std::wstring& path)
{
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring full(size, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size)
        return {};
    full.resize(length);
    return full;
}

// Why a folder must not go to the removal shell: empty, not a full path, a
// drive or share root, the temporary folder that runs the batch file, or a
// path that would change the command line ('"' ends the quoting, a line
// break starts a new command). Empty when the folder may be removed; then
// resolved holds the folder as the shell gets it, without a trailing
// backslash.
std::wstring DeferredRemovalRefusal(const std::wstring& folder, std::wstring& resolved)
{
    if (folder.empty())
        return L"empty path";
    if (folder.find_first_of(L"\"\r\n") != std::wstring::npos)
        return L"path holds a quote or a line break";
    if (!IsFullPath(folder))
        return L"path is not a full path";
    resolved = RemoveBackslash(ResolvedPath(folder));
    if (resolved.empty())
        return L"path cannot be resolved";
    if (IsRootPath(resolved))
        return L"path is a root";
    if (SameFolder(resolved, GetTempPath()))
        return L"path is the temporary folder";
    return {};
}

struct LessIgnoringCase {
    bool operator()(const std::wstring& a, const std::wstring& b) const { return _wcsicmp(a.c_str(), b.c_str()) < 0; }
};

// True when the path lies inside the folder (both comparable paths).
bool IsInsideFolder(const std::wstring& path, const std::wstring& folder)
{
    return path.size() > folder.size() + 1 && path[folder.size()] == L'\\' &&
           _wcsnicmp(path.c_str(), folder.c_str(), folder.size()) == 0;
}

// The path as the known-folder and made-folder tests compare it: resolved,
// in its long form, without a trailing backslash; empty when it is no full
// path.
std::wstring ComparablePath(const std::wstring& path)
{
    if (!IsFullPath(path))
        return {};
    return RemoveBackslash(LongForm(ResolvedPath(path)));
}

struct KnownFolders {
    // Comparable paths, compared without regard to case.
    std::set<std::wstring, LessIgnoringCase> folders;
    // The profiles folder, and the current user's per-user folders as
    // paths inside a profile (such as "Desktop").
    std::wstring profiles;
    std::set<std::wstring, LessIgnoringCase> inProfile;
};

// Kept for the process and never destroyed: the background thread may read
// them while the process ends, when registering a destructor would wait for
// the runtime's exit lock that the ending thread holds.
const KnownFolders& GetKnownFolders()
{
    static const KnownFolders* const known = new KnownFolders([] {
        KnownFolders made;
        const int machineFolders[] = {
            CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_SYSTEMX86, CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86,
            CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES_COMMONX86, CSIDL_COMMON_APPDATA,
            CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_DOCUMENTS, CSIDL_COMMON_STARTMENU, CSIDL_COMMON_PROGRAMS,
            CSIDL_COMMON_STARTUP, CSIDL_COMMON_ALTSTARTUP, CSIDL_COMMON_TEMPLATES, CSIDL_COMMON_MUSIC,
            CSIDL_COMMON_PICTURES, CSIDL_COMMON_VIDEO, CSIDL_COMMON_FAVORITES, CSIDL_COMMON_ADMINTOOLS, CSIDL_FONTS,
            CSIDL_RESOURCES};
        const int userFolders[] = {
            CSIDL_DESKTOPDIRECTORY, CSIDL_PERSONAL, CSIDL_STARTMENU, CSIDL_PROGRAMS, CSIDL_STARTUP, CSIDL_ALTSTARTUP,
            CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_TEMPLATES, CSIDL_MYMUSIC, CSIDL_MYPICTURES, CSIDL_MYVIDEO,
            CSIDL_FAVORITES, CSIDL_SENDTO, CSIDL_RECENT, CSIDL_NETHOOD, CSIDL_PRINTHOOD, CSIDL_ADMINTOOLS,
            CSIDL_CDBURN_AREA, CSIDL_COOKIES, CSIDL_HISTORY, CSIDL_INTERNET_CACHE};
        auto add = [&made](const std::wstring& path) {
            const std::wstring comparable = ComparablePath(path);
            if (!comparable.empty())
                made.folders.insert(comparable);
            return comparable;
        };
        for (int csidl : machineFolders)
            add(GetShellFolderPath(csidl, false));
        for (const std::wstring& path : {GetProgramFilesX86Path(), GetProgramFilesPath(), GetProgramFilesX64Path(),
                                         GetCommonFilesPath(), GetWindowsPath(), GetSystemPath()})
            add(path);
        const std::wstring profile = add(GetShellFolderPath(CSIDL_PROFILE, false));
        auto knownPath = [](REFKNOWNFOLDERID id) {
            PWSTR found = nullptr;
            std::wstring path;
            if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &found)))
                path = found;
            CoTaskMemFree(found);
            return path;
        };
        // The profiles folder is asked of the shell: userenv, which also
        // knows it, is no library Windows always takes from the system folder.
        made.profiles = add(knownPath(FOLDERID_UserProfiles));
        if (made.profiles.empty() && !profile.empty())
            made.profiles = add(GetParentPath(profile));
        for (REFKNOWNFOLDERID id : {FOLDERID_Public, FOLDERID_PublicDownloads})
            add(knownPath(id));
        std::vector<std::wstring> userPaths = {knownPath(FOLDERID_Downloads), knownPath(FOLDERID_SavedGames),
                                               knownPath(FOLDERID_Links), knownPath(FOLDERID_Contacts)};
        for (int csidl : userFolders)
            userPaths.push_back(GetShellFolderPath(csidl, false));
        for (const std::wstring& userPath : userPaths) {
            const std::wstring path = add(userPath);
            if (!profile.empty() && IsInsideFolder(path, profile))
                made.inProfile.insert(path.substr(profile.size() + 1));
        }
        return made;
    }());
    return *known;
}

// The first line of every batch file of ours.
constexpr char DeferredBatchSignature[] = "@rem ZylInstall deferred removal";

// cmd.exe expands "%" in batch files; "%%" stands for one.
std::wstring EscapePercent(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        out += c;
        if (c == L'%')
            out += L'%';
    }
    return out;
}

bool CreateLinkWithCom(const std::wstring& target, const std::wstring& linkPath, const std::wstring& iconFile,
                       const std::wstring& arguments, const std::wstring& workingDir,
                       const std::wstring& description, HRESULT& created)
{
    ComPtr<IShellLinkW> link;
    created = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.PutVoid());
    if (FAILED(created))
        return false;
    if (FAILED(link->SetPath(target.c_str())) || FAILED(link->SetWorkingDirectory(workingDir.c_str()))
        || FAILED(link->SetArguments(arguments.c_str())) || FAILED(link->SetIconLocation(iconFile.c_str(), 0))
        || FAILED(link->SetDescription(description.c_str())))
        return false;
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.PutVoid())))
        return false;
    return SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
}

} // namespace

bool CreateDirectoryTree(const std::wstring& folder)
{
    if (folder.empty())
        return false;
    if (PathFileExistsW(folder.c_str()) || PathIsRootW(folder.c_str()))
        return true;
    std::wstring parent = GetParentPath(folder);
    if (parent == folder)
        return false;
    if (!CreateDirectoryTree(parent))
        return false;
    if (CreateDirectoryW(folder.c_str(), nullptr) || CreateDirectoryW(folder.c_str(), nullptr))
        return true;
    DWORD error = GetLastError();
    // Another process may have made it meanwhile.
    if (IsDirectory(folder))
        return true;
    // The log line carries the creation's error, not that of the test above.
    SetLastError(error);
    LogError(SharedConstants::CreateDirErrorPrefix + folder);
    return false;
}

bool IsSubDirectory(const std::wstring& folder, const WIN32_FIND_DATAW& entry)
{
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsDotName(entry.cFileName))
        return false;
    return IsDirectory(AddBackslash(folder) + entry.cFileName);
}

void CollectSubDirectories(const std::wstring& folder, std::vector<std::wstring>& paths)
{
    std::wstring prefix = AddBackslash(folder);
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW((prefix + L"*").c_str(), &data));
    if (!find)
        return;
    do {
        if (!IsSubDirectory(folder, data))
            continue;
        std::wstring sub = prefix + data.cFileName;
        paths.push_back(sub);
        CollectSubDirectories(sub, paths);
    } while (FindNextFileW(find.Get(), &data));
}

std::vector<std::wstring> ListDirectoryTree(const std::wstring& folder)
{
    std::vector<std::wstring> folders;
    if (!IsDirectory(folder))
        return folders;
    folders.push_back(AddBackslash(folder));
    CollectSubDirectories(folder, folders);
    return folders;
}

void FindFilesRecursive(const std::wstring& folder, std::vector<std::wstring>& paths, const std::wstring& pattern)
{
    for (const std::wstring& dir : ListDirectoryTree(folder)) {
        std::wstring prefix = AddBackslash(dir);
        WIN32_FIND_DATAW data;
        FindHandle find(FindFirstFileW((prefix + pattern).c_str(), &data));
        if (!find)
            continue;
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                paths.push_back(prefix + data.cFileName);
        } while (FindNextFileW(find.Get(), &data));
    }
}

bool CopyFileWithRetry(const std::wstring& source, const std::wstring& target, bool moveAside)
{
    if (source.empty() || !FileExists(source))
        return false;
    std::wstring targetDir = GetDirectoryPart(target);
    if (!IsDirectory(targetDir))
        CreateDirectoryTree(targetDir);
    if (CopyFileW(source.c_str(), target.c_str(), FALSE))
        return true;
    if (!moveAside)
        return false;
    MoveFileAside(target);
    if (CopyFileW(source.c_str(), target.c_str(), FALSE))
        return true;
    LogError(SharedConstants::CopyFileErrorPrefix + target);
    return false;
}

bool MoveFolderInheriting(const std::wstring& source, const std::wstring& target)
{
    const std::wstring from = RemoveBackslash(source);
    const std::wstring to = RemoveBackslash(target);
    if (!MoveFileExW(from.c_str(), to.c_str(), 0))
        return false;
    // An empty, unprotected list leaves only what the parent passes on, and
    // the system carries that down to everything below.
    ACL empty;
    DWORD status = InitializeAcl(&empty, sizeof empty, ACL_REVISION) ? ERROR_SUCCESS : GetLastError();
    if (status == ERROR_SUCCESS) {
        status = SetNamedSecurityInfoW(const_cast<wchar_t*>(to.c_str()), SE_FILE_OBJECT,
                                       DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
                                       nullptr, nullptr, &empty, nullptr);
    }
    if (status == ERROR_SUCCESS)
        return true;
    if (MoveFileExW(to.c_str(), from.c_str(), 0))
        return false;
    SetLastError(status);
    LogError(L"MoveFolderPermissionsError:" + to);
    return true;
}

bool MoveFileAside(const std::wstring& path)
{
    // A folder in a file's place is the user's: it is never moved away.
    if (!FileExists(path))
        return false;
    const std::wstring& name = MoveAsideFolderName();
    std::wstring temp = GetTempPath();
    std::wstring folder;
    if (!temp.empty() && temp[0] == path[0])
        folder = AddBackslash(temp) + name + L"\\";
    else
        folder = AddBackslash(GetParentPath(GetParentPath(path))) + name + L"\\";

    bool newFolder = false;
    if (!IsDirectory(folder)) {
        newFolder = true;
        CreateDirectoryTree(folder);
    }

    std::wstring base = GetFileBaseName(path);
    std::wstring extension = GetExtension(path);
    std::wstring candidate;
    for (int n = 1;; ++n) {
        candidate = folder + L"~" + base + IntToWString(n) + L"." + extension;
        DWORD attributes = GetFileAttributesW(candidate.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            break;
    }

    if (!MoveFileW(path.c_str(), candidate.c_str())) {
        // Leave no empty folder behind in the product's folders.
        if (newFolder)
            RemoveDirectoryW(folder.c_str());
        return false;
    }
    MoveFileExW(candidate.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    if (newFolder)
        MadeMoveAsideFolders().insert(folder);
    // Windows works through the restart list in order and removes only an
    // empty folder: a folder of ours is marked again behind each file.
    if (MadeMoveAsideFolders().count(folder))
        MoveFileExW(RemoveBackslash(folder).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return true;
}

int IncrementSharedDllCount(const std::wstring& path)
{
    ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | KEY_WOW64_32KEY);
    if (!key.Open(SharedDllsPath(), true))
        return 0;
    if (!key.ValueExists(path))
        return key.SetDword(path, 1) == ERROR_SUCCESS ? 1 : 0;

    switch (key.GetValueKind(path)) {
    case RegValueString: {
        int count = 0;
        if (!ParseCount(key.GetString(path), count))
            count = 0;
        ++count;
        return key.SetString(path, IntToWString(count)) == ERROR_SUCCESS ? count : 0;
    }
    case RegValueDword: {
        int count = key.GetDword(path) + 1;
        return key.SetDword(path, static_cast<DWORD>(count)) == ERROR_SUCCESS ? count : 0;
    }
    default:
        return 0;
    }
}

int DecrementSharedDllCount(const std::wstring& path)
{
    ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | KEY_WOW64_32KEY);
    if (!key.Open(SharedDllsPath(), false) || !key.ValueExists(path))
        return -1;

    RegValueKind kind = key.GetValueKind(path);
    int count = -1;
    if (kind == RegValueString) {
        if (!ParseCount(key.GetString(path), count))
            count = -1;
    } else if (kind == RegValueDword) {
        count = key.GetDword(path);
    }

    if (count < 2) {
        RegDeleteValueW(key.key, path.c_str());
        return 0;
    }
    --count;
    if (kind == RegValueString)
        key.SetString(path, IntToWString(count));
    else
        key.SetDword(path, static_cast<DWORD>(count));
    return count;
}

namespace {

// The count of the file under the open SharedDLLs key; -1 when there is
// none or it cannot be read.
int ReadSharedDllCount(ZylRegKey& key, const std::wstring& path)
{
    if (path.empty() || !key.ValueExists(path))
        return -1;
    int count = -1;
    switch (key.GetValueKind(path)) {
    case RegValueString:
        if (!ParseCount(key.GetString(path), count))
            count = -1;
        break;
    case RegValueDword:
        count = static_cast<int>(key.GetDword(path));
        break;
    default:
        break;
    }
    return count;
}

} // namespace

int GetSharedDllCount(const std::wstring& path, bool view64)
{
    ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_READ | (view64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY));
    return key.Open(SharedDllsPath(), false) ? ReadSharedDllCount(key, path) : -1;
}

bool IsSharedDllCounted(const std::wstring& path)
{
    return SharedDllCountReader().IsCounted(path);
}

SharedDllCountReader::SharedDllCountReader()
    : view32_(HKEY_LOCAL_MACHINE, KEY_READ | KEY_WOW64_32KEY), view64_(HKEY_LOCAL_MACHINE, KEY_READ | KEY_WOW64_64KEY)
{
    open32_ = view32_.Open(SharedDllsPath(), false);
    open64_ = view64_.Open(SharedDllsPath(), false);
}

bool SharedDllCountReader::IsCounted(const std::wstring& path)
{
    return (open32_ && ReadSharedDllCount(view32_, path) > 0) || (open64_ && ReadSharedDllCount(view64_, path) > 0);
}

bool IsDirectoryEmpty(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW((AddBackslash(folder) + L"*.*").c_str(), &data));
    if (!find)
        return true;
    do {
        if (data.cFileName[0] != L'.')
            return false;
    } while (FindNextFileW(find.Get(), &data));
    return true;
}

std::wstring GetFirstMissingPath(const std::wstring& path)
{
    if (path.empty() || PathFileExistsW(path.c_str()) || PathIsRootW(path.c_str()))
        return {};
    std::wstring parent = GetParentPath(path);
    if (parent == path)
        return {};
    std::wstring missing = GetFirstMissingPath(parent);
    return missing.empty() ? path : missing;
}

void ReadShellKnownFoldersInBackground()
{
    // The folders below are kept by their helpers once asked: asked here
    // first, so that the background thread only reads what they keep.
    GetProgramFilesX86Path();
    GetProgramFilesPath();
    GetProgramFilesX64Path();
    GetCommonFilesPath();
    GetWindowsPath();
    GetSystemPath();
    RunInBackground([] { GetKnownFolders(); });
}

bool IsShellKnownFolder(const std::wstring& folder)
{
    const KnownFolders& known = GetKnownFolders();
    const std::wstring path = ComparablePath(folder);
    if (path.empty())
        return false;
    if (known.folders.count(path))
        return true;
    // Another user's profile, or one of its folders: the profiles folder,
    // a name, then what the current user's folder is in its own profile.
    if (known.profiles.empty() || !IsInsideFolder(path, known.profiles))
        return false;
    const std::wstring inProfiles = path.substr(known.profiles.size() + 1);
    const std::size_t name = inProfiles.find(L'\\');
    if (name == std::wstring::npos)
        return true;
    return known.inProfile.count(inProfiles.substr(name + 1)) != 0;
}

// A folder that cannot be removed keeps its parent non-empty, which ends the
// walk; a root or a shell known folder ends it without being touched.
void RemoveEmptyDirectoryChain(const std::wstring& folder, const std::wstring& stopAt)
{
    const std::wstring last = RemoveBackslash(stopAt);
    std::wstring current = RemoveBackslash(folder);
    while (!IsRootPath(current) && IsDirectory(current) && IsDirectoryEmpty(current) &&
           !IsShellKnownFolder(current)) {
        if (!RemoveDirectoryW(current.c_str()))
            LogError(SharedConstants::DeleteDirErrorPrefix + current);
        if (!last.empty() && SameFolder(current, last))
            break;
        std::wstring parent = GetParentPath(current);
        if (parent.empty() || parent == current)
            break;
        current = parent;
    }
}

std::wstring OutermostMadeFolder(const std::wstring& folder, const std::vector<std::wstring>& madeFolders)
{
    const std::wstring path = ComparablePath(folder);
    std::wstring outermost;
    std::size_t outermostLength = 0;
    for (const std::wstring& made : madeFolders) {
        const std::wstring candidate = ComparablePath(made);
        if (candidate.empty() || IsRootPath(candidate))
            continue;
        const bool holds = _wcsicmp(path.c_str(), candidate.c_str()) == 0 || IsInsideFolder(path, candidate);
        if (holds && (outermost.empty() || candidate.size() < outermostLength)) {
            outermost = RemoveBackslash(made);
            outermostLength = candidate.size();
        }
    }
    return outermost;
}

void RemoveEmptiedFolderWithin(const std::wstring& folder, const std::vector<std::wstring>& madeFolders)
{
    const std::wstring top = OutermostMadeFolder(folder, madeFolders);
    if (!top.empty())
        RemoveEmptyDirectoryChain(folder, top);
}

bool DeleteFileAndEmptyParents(const std::wstring& path)
{
    bool deleted = false;
    if (!DeleteFileOnly(path, deleted))
        return false;
    if (deleted)
        RemoveEmptiedFolder(GetDirectoryPart(path));
    return true;
}

bool DeleteFileOnly(const std::wstring& path, bool& deleted)
{
    deleted = false;
    if (path.empty())
        return true;
    // Deleted at once; its attributes are asked only when that fails (a
    // missing file or a folder is no failure): a removal deletes thousands
    // of files, and under Wine each call goes to the server.
    if (DeleteFileW(path.c_str())) {
        deleted = true;
        return true;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    LogError(SharedConstants::DeleteFileErrorPrefix + path);
    return false;
}

void RemoveEmptiedFolder(const std::wstring& folder)
{
    // A shortcut removed from the common desktop never removes the desktop.
    if (_wcsicmp(folder.c_str(), AddBackslash(GetDesktopPath()).c_str()) == 0)
        return;
    RemoveEmptyDirectoryChain(RemoveBackslash(folder));
}

bool BatchPathText(const std::wstring& path, std::string& text)
{
    if (path.find_first_of(L"\"\r\n") != std::wstring::npos)
        return false;
    if (WideToCodePageExact(EscapePercent(path), CP_OEMCP, text))
        return true;
    // A name the OEM code page lacks is reached through its short form.
    std::wstring shortPath = GetShortPath(path);
    return !shortPath.empty() && WideToCodePageExact(EscapePercent(shortPath), CP_OEMCP, text);
}

bool RunDeferredBatch(const std::string& lines)
{
    const std::wstring batch = GetTempPath() + NewGuidString() + L".bat";
    // The shell inherits a handle to its batch file and holds it until it
    // ends: a batch file that no one holds was left by a run that ended
    // before its shell could start or finish (see IsEndedDeferredBatch).
    // That handle only reads, so that the shell may open the file as it
    // likes; it is opened before the writing one closes, so that the file
    // is never unheld.
    const DWORD everyone = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    UniqueHandle writer(
        CreateFileW(batch.c_str(), GENERIC_WRITE, everyone, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    const std::string text = std::string(DeferredBatchSignature) + "\r\n" + lines + "del \"%~f0\"\r\n";
    DWORD written = 0;
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    UniqueHandle held;
    if (writer && WriteFile(writer.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
        written == text.size()) {
        held.Reset(CreateFileW(batch.c_str(), GENERIC_READ, everyone, &inherited, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr));
    }
    writer.Reset();
    const auto fail = [&] {
        held.Reset();
        DeleteFileW(batch.c_str());
        return false;
    };
    if (!held)
        return fail();
    // The system's shell by its full path, in the system folder, so that
    // neither a cmd.exe beside the program nor a program named in the batch
    // file is taken from the program's or the current folder.
    const std::wstring shell = SystemProgramPath(L"cmd.exe");
    std::wstring commandLine = L"\"" + shell + L"\" /d /c \"\"" + batch + L"\"\"";
    // The shell inherits that one handle only: none of ours (a caller's
    // output pipe, say) stays open while it runs on after us.
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    HANDLE inheritedHandle = held.Get();
    if (storage.empty() || !InitializeProcThreadAttributeList(attributes, 1, 0, &size))
        return fail();
    const bool listed = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &inheritedHandle,
                                                  sizeof inheritedHandle, nullptr, nullptr);
    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    // No standard handles either: the shell writes nowhere.
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION info = {};
    const bool started = listed && CreateProcessW(shell.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                                                  CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                                  GetSystemPath().c_str(), &startup.StartupInfo, &info);
    DeleteProcThreadAttributeList(attributes);
    if (!started)
        return fail();
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    return true;
}

bool IsEndedDeferredBatch(const std::wstring& path)
{
    // Opened with no sharing: fails while a shell holds it.
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file)
        return false;
    const std::string signature = DeferredBatchSignature;
    std::string head(signature.size(), '\0');
    DWORD read = 0;
    return ReadFile(file.Get(), &head[0], static_cast<DWORD>(head.size()), &read, nullptr) &&
           read == head.size() && head == signature;
}

int DeleteDirectoriesDeferred(const std::vector<std::wstring>& folders)
{
    std::string script;
    int accepted = 0;
    for (const std::wstring& folder : folders) {
        std::wstring bare;
        std::wstring refusal = DeferredRemovalRefusal(folder, bare);
        std::string text;
        if (refusal.empty() && !BatchPathText(bare, text))
            refusal = L"path cannot be written in the OEM code page";
        if (!refusal.empty()) {
            LogError(SharedConstants::DeleteDirErrorPrefix + folder + L" (" + refusal + L")");
            continue;
        }
        script += "del /q \"" + text + "\\*.*\"\r\nrd /S /q \"" + text + "\"\r\n";
        ++accepted;
    }
    if (accepted == 0 || !RunDeferredBatch(script))
        return 0;
    return accepted;
}

bool IsFileInUse(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // A read-only file cannot be opened for writing: the flag is lifted for
    // the test and put back afterwards.
    const bool lifted = (attributes & FILE_ATTRIBUTE_READONLY) &&
                        SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    DWORD error = ERROR_SUCCESS;
    {
        UniqueHandle file(
            CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file)
            error = GetLastError();
    }
    if (lifted)
        SetFileAttributesW(path.c_str(), attributes);
    // Only another process's open handle or lock means "in use"; a file we
    // may not open for other reasons is not held by a running program.
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION)
        return false;
    SetLastError(error);
    LogError(L"CreateFile failure");
    return true;
}

std::uint64_t GetFileLength(const std::wstring& path)
{
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW(path.c_str(), &data));
    if (!find)
        return 0;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool CreateLink(const std::wstring& target, const std::wstring& linkPath, const std::wstring& iconFile,
                const std::wstring& arguments, const std::wstring& workingDir, const std::wstring& description)
{
    std::wstring linkDir = GetDirectoryPart(linkPath);
    if (!IsDirectory(linkDir)) {
        CreateDirectoryTree(linkDir);
        if (!IsDirectory(linkDir))
            return false;
    }
    HRESULT created = S_OK;
    bool ok = CreateLinkWithCom(target, linkPath, iconFile, arguments, workingDir, description, created);
    if (created == CO_E_NOTINITIALIZED && SUCCEEDED(CoInitialize(nullptr))) {
        ok = CreateLinkWithCom(target, linkPath, iconFile, arguments, workingDir, description, created);
        CoUninitialize();
    }
    if (!ok)
        LogError(L"Create Link Failure");
    return ok;
}
