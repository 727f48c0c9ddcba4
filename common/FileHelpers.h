#pragma once
// File-system work of installing and removing: folder trees, copies over
// locked files, shared-DLL counts, removal of emptied folders, deferred
// removal through the command shell and shell links.
//
// Failures worth a trace go to the daily log at error level; every result
// is reported through the return value, nothing is thrown.
#include "common/ZylRegKey.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Creates the folder and its missing parents. True when the folder exists
// afterwards (an existing file's path counts) or is a root.
bool CreateDirectoryTree(const std::wstring& folder);

// True when the entry found in the folder is a real subfolder (not "." or
// "..") and the folder plus its name is an existing folder.
bool IsSubDirectory(const std::wstring& folder, const WIN32_FIND_DATAW& entry);

// Appends every folder below the folder, depth first, each as the folder
// with a backslash followed by the entry's name (no trailing backslash).
void CollectSubDirectories(const std::wstring& folder, std::vector<std::wstring>& paths);

// The folder with a trailing backslash, then every folder below it (see
// CollectSubDirectories); empty when the folder is not an existing folder.
std::vector<std::wstring> ListDirectoryTree(const std::wstring& folder);

// Appends the full path of every file matching the pattern (such as "*.*")
// in the folder and in every folder below it, the folder itself first.
void FindFilesRecursive(const std::wstring& folder, std::vector<std::wstring>& paths,
                        const std::wstring& pattern);

// Copies the source over the target, creating the target's folder. With
// moveAside a target that cannot be overwritten is moved aside (see
// MoveFileAside) and the copy is tried once more.
bool CopyFileWithRetry(const std::wstring& source, const std::wstring& target, bool moveAside);

// Moves a folder with all it holds to a path where nothing exists yet, on
// the same volume, and has it and everything in it take the permissions of
// its new parent, as a folder made and files copied there get them (a
// moved file keeps its own). False, with nothing changed, when the folder
// cannot be moved (another volume, something in the way) or its
// permissions cannot be set; a folder that then cannot be moved back stays
// where it went, logged, and counts as moved.
bool MoveFolderInheriting(const std::wstring& source, const std::wstring& target);

// Moves a file that cannot be overwritten into a process-wide move-aside
// folder as "~<name><n>.<ext>" and marks it (and a folder made for it) for
// deletion at the next restart. True when the file was moved; a folder is
// never moved.
bool MoveFileAside(const std::wstring& path);

// Shared-DLL count of the file under HKLM SharedDLLs (32-bit view), kept in
// the value's own kind (REG_DWORD or decimal REG_SZ). Returns the new count;
// 0 when the key cannot be opened or the value has another type.
int IncrementSharedDllCount(const std::wstring& path);

// Returns the new count; 0 when the count fell below 1 and the value was
// deleted; -1 when the key or the value is missing.
int DecrementSharedDllCount(const std::wstring& path);

// The file's shared-DLL count in one registry view (the 32-bit view unless
// view64), read as DecrementSharedDllCount reads it; -1 when the key or
// the value is missing or the count cannot be read.
int GetSharedDllCount(const std::wstring& path, bool view64);
// True when the file has a count above 0 in either view: some product
// still uses it.
bool IsSharedDllCounted(const std::wstring& path);

// IsSharedDllCounted through the keys of both views opened once: a removal
// asks it of every file, and under Wine each opening is a call to the
// server.
class SharedDllCountReader {
public:
    SharedDllCountReader();
    bool IsCounted(const std::wstring& path);

private:
    ZylRegKey view32_;
    ZylRegKey view64_;
    bool open32_ = false;
    bool open64_ = false;
};

// True when the folder holds no entry whose name does not begin with a full
// stop; a folder that cannot be listed (a missing one too) counts as empty.
bool IsDirectoryEmpty(const std::wstring& folder);

// The outermost ancestor of the path (or the path itself) that does not
// exist; empty when the path exists, is empty or is a root.
std::wstring GetFirstMissingPath(const std::wstring& path);

// True for a folder that the shell keeps for the system or for a user, in
// any spelling of its path: the Windows and system folders, the program-files
// folders of both views and their common files, ProgramData, the profiles
// folder, Public and every user's profile, and, of the current user, of all
// users and of every other profile, the desktop, documents, start menu,
// programs, startup and application-data folders. Emptied, such a folder
// still belongs to the system, never to a product.
bool IsShellKnownFolder(const std::wstring& folder);
// Reads the shell's known folders for IsShellKnownFolder on the background
// thread, so that the first emptied folder of a run does not wait for the
// shell's answers (tens of milliseconds under Wine).
void ReadShellKnownFoldersInBackground();

// Removes the folder and then each parent while it exists and is empty;
// a drive or share root and a shell known folder are never touched, nor
// anything above stopAt when one is given.
void RemoveEmptyDirectoryChain(const std::wstring& folder, const std::wstring& stopAt = std::wstring());

// Of the folders an installation made, the outermost that is the folder or
// holds it; empty when none does.
std::wstring OutermostMadeFolder(const std::wstring& folder, const std::vector<std::wstring>& madeFolders);
// RemoveEmptyDirectoryChain up to the outermost made folder that holds the
// folder: an emptied folder that no made folder holds is left alone.
void RemoveEmptiedFolderWithin(const std::wstring& folder, const std::vector<std::wstring>& madeFolders);

// Deletes the file, then the folders it leaves empty up to the nearest
// shell known folder (never the common desktop, nor any known folder).
// False only when the file exists and cannot be deleted.
bool DeleteFileAndEmptyParents(const std::wstring& path);
// Its two halves: deletes the file (a missing one, or a folder in its
// place, is left alone; deleted tells whether it was deleted), false only
// when the file exists and cannot be deleted; and removes the folder (a
// path ending in its backslash, as GetDirectoryPart gives it) and each
// parent while they are empty, unless the folder is the common desktop.
bool DeleteFileOnly(const std::wstring& path, bool& deleted);
void RemoveEmptiedFolder(const std::wstring& folder);

// Has the folders removed with all they hold by a hidden command shell that
// runs on after the call returns (a batch file in the temporary folder,
// written in the OEM code page that cmd.exe reads; a path that code page
// lacks characters for goes in its short form). Refused, and logged: an
// empty path, a path that is not a full drive or share path, a root and
// the temporary folder itself (whichever way they are written, "." and ".."
// resolved first), a path holding '"' or a line break, and one that has no
// form in the OEM code page. Returns the number of folders handed to the
// shell.
int DeleteDirectoriesDeferred(const std::vector<std::wstring>& folders);
// The path as a batch file line names it, to be put in double quotes: "%"
// doubled, in the OEM code page that cmd.exe reads batch files in, or in
// its short form when that code page lacks one of its characters. False
// for a path holding '"' or a line break, or one without an OEM form.
bool BatchPathText(const std::wstring& path, std::string& text);
// Has a hidden command shell (the system's cmd.exe, in the system folder)
// run the batch lines (OEM text, each ended by CR LF) from a fresh batch
// file in the temporary folder, which deletes itself at the end. A batch
// file that cannot be started is deleted again. True when the shell was
// started.
bool RunDeferredBatch(const std::string& lines);
// True for a batch file of RunDeferredBatch that no shell holds any more:
// left by a run or a shell that ended before the batch file was done.
bool IsEndedDeferredBatch(const std::wstring& path);

// True when the file exists and another process holds it: opening it for
// exclusive reading and writing fails with a sharing or lock violation. A
// folder, a missing file or one refused for another reason is not in use;
// the file's attributes are left as they were.
bool IsFileInUse(const std::wstring& path);

// The full size of the file in bytes; 0 when nothing is found.
std::uint64_t GetFileLength(const std::wstring& path);

// Writes a shell link at linkPath, creating its folder when missing.
bool CreateLink(const std::wstring& target, const std::wstring& linkPath, const std::wstring& iconFile,
                const std::wstring& arguments, const std::wstring& workingDir,
                const std::wstring& description);
