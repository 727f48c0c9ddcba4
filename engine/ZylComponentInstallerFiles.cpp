// The file step of the component installer: file groups copied from the
// extracted package, or unpacked from their ".zyl7z" archive.
#include "engine/ZylComponentInstaller.h"

#include "common/ConfigKeys.h"
#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/SystemHelpers.h"
#include "common/ZylCommonWorker.h"
#include "common/ZylInstallLog.h"
#include "common/ZylInstallProgress.h"
#include "common/ZylUIMessageProxy.h"
#include "config/ArchiveItemPath.h"
#include "config/Zyl7zUnzipper.h"
#include "config/ZylInstallException.h"
#include "config/ZylUninstallLog.h"
#include "engine/IInstallModel.h"
#include "engine/InstallExitCode.h"
#include "engine/ZylInstallCopyFileWorker.h"
#include "engine/ZylInstallUnZipWorker.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <algorithm>

namespace ck = ConfigKeys;

namespace {

const UIMessageId kFolderNotCreated = 14;
const UIMessageId kNotEnoughSpace = 28;
const UIMessageId kExtractFailed = 43;
// Attribute put on a group's element when its turn comes; shellCopyFilesByXml passes over an
// element that already carries it, so a group named twice is installed once.
const wchar_t kCopiedMark[] = L"__Copied";
const wchar_t kAppPathVariable[] = L"%APPPATH%";

// True when the text begins with the prefix, compared without regard to case.
bool BeginsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix)
{
    // The size test comes first because CompareStringOrdinal is told to read prefix.size()
    // characters from both strings. "C:\Pkg\Core\a.dll" begins with "c:\pkg\core\"; a text shorter
    // than the prefix never reaches the comparison.
    return text.size() >= prefix.size() &&
           CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

// A group id that names one folder right below the package folder.
bool IsPlainFolderName(const std::wstring& id)
{
    // An empty id, "." or ".." would name the package folder itself or its parent, and a separator
    // or colon would make the id a path. "Core" passes, "Core\x64" does not; MayMoveGroup refuses
    // to move such groups.
    return !id.empty() && id != L"." && id != L".." && id.find_first_of(L"\\/:") == std::wstring::npos;
}

// A target list: every ";" separates, empty parts kept.
std::vector<std::wstring> SplitTargets(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    // "D:\A;;D:\B" gives three parts, the middle one empty. Callers pass each part through
    // GetConditionalCopyPath, which hands the empty one back, and skip it.
    boost::algorithm::split(parts, text, [](wchar_t c) { return c == L';'; });
    return parts;
}

// Callers put no return after this call: Exit ends the process, so nothing behind a failed folder
// runs. A silent run differs only in showing no message.
[[noreturn]] void FailFolder(const std::wstring& folder, bool silent)
{
    if (!silent) {
        ZylUIMessageProxy::Instance()->ShowInfo(kFolderNotCreated, {folder});
    }
    ZylUIMessageProxy::Instance()->Exit(ExitExtractFailed);
}

// The number serves both as the logged code and as the id of the message shown. The log line is
// written in silent runs too, where it is the only account of the failure.
[[noreturn]] void FailArchive(int number, const std::wstring& message, const std::wstring& archive, bool silent)
{
    GetInstallLog()->Warning(L"OpenSelfUnZipFile Failure: code = %d, Msg=%ls", number, message.c_str());
    if (!silent) {
        ZylUIMessageProxy::Instance()->ShowInfo(number, {message, archive});
    }
    ZylUIMessageProxy::Instance()->Exit(ExitFileGroupFailed);
}

// Whole MiB of the archive (its size's low 32 bits), times 10; at least 1.
int ArchiveWeight(const std::wstring& archive)
{
    // An archive of 25.9 MiB weighs 25 * 10 = 250, one below 1 MiB weighs 1. The largest possible
    // result, 4095 * 10 = 40950, fits an int easily.
    const int weight = static_cast<int>((static_cast<std::uint32_t>(GetFileLength(archive)) >> 20) * 10);
    return weight == 0 ? 1 : weight;
}

} // namespace

// The path stays plain here; WriteRecordSet turns it into record data when the whole set is
// written.
std::pair<std::wstring, std::wstring> ZylComponentInstaller::MakeCreateFolderRecord(const std::wstring& path)
{
    return {path, UninstallRecordKind::CreateFolder};
}

// Each property adds its own bit, so the result can hold several at once and is 0 when none is
// set. WriteRecordSet builds the kind of every file record of the group from it.
int ZylComponentInstaller::FileCopyFlags(const FileGroupItem& item) const
{
    return (item.Shared ? UninstallRecordKind::FileShared : 0) |
           (item.Uninstall ? UninstallRecordKind::FileUninstall : 0) |
           (item.SelfRegistered ? UninstallRecordKind::FileSelfRegistered : 0) |
           (item.DeleteConfirm ? UninstallRecordKind::FileDeleteConfirm : 0);
}

// Goes through the included groups in their listed order and hands each to OpenSelfUnZipFile, or
// to CopyFileGroup once per target. Cancelling is looked at before each group and before each
// target of a list, so work already done stays in place with its records.
void ZylComponentInstaller::shellCopyFilesByXml()
{
    if (record.IncludeFileGroup.empty() || !xml) {
        return;
    }
    // Has to run before EnterSection, since it moves the document's position through other
    // sections, and before the first MayMoveGroup, which reads the lists it fills.
    CollectPackagePathsInUse();
    if (!EnterSection(*xml, ck::XmlFileGroups)) {
        return;
    }
    for (const std::wstring& id : record.IncludeFileGroup) {
        if (GetInstallModel()->IsCancelled()) {
            return;
        }
        // The attribute is read only after FindItem has found the element, which the order of the
        // two tests ensures. Unknown ids and groups already taken are passed over.
        if (!FindItem(ck::XmlFileGroup, id) || !xml->GetAttrib(kCopiedMark).empty()) {
            continue;
        }
        // Set while the group's element is still the current one, before IntoElem steps down to
        // its children.
        xml->SetAttrib(kCopiedMark, L"1");
        xml->IntoElem();
        FileGroupItem item = ReadFileGroupItem(*xml);
        // PackageFolder has to end in a backslash, as the id is appended directly: "C:\Pkg\" and
        // "Core" give "C:\Pkg\Core\". The closing backslash matters later, when CopyFileGroup cuts
        // this text off file paths and MayMoveGroup compares beginnings.
        item.SourceFolder = AddBackslash(record.PackageFolder + id);
        if (_wcsicmp(item.TargetDir.c_str(), kAppPathVariable) == 0) {
            item.TargetDir = AddBackslash(record.InstallPath + record.AppPath);
        } else {
            Expand(item.TargetDir);
        }
        GetInstallLog()->Info(L"shell Copy: FileGroup is %ls", id.c_str());
        // Tested before the search for ";" because OpenSelfUnZipFile splits a target list by
        // itself.
        if (item.SelfUnZip) {
            OpenSelfUnZipFile(item);
        } else if (item.TargetDir.find(L';') != std::wstring::npos) {
            const std::vector<std::wstring> targets = SplitTargets(item.TargetDir);
            for (std::size_t i = 0; i < targets.size(); ++i) {
                if (GetInstallModel()->IsCancelled()) {
                    break;
                }
                const std::wstring path = GetConditionalCopyPath(targets[i]);
                if (!path.empty()) {
                    // Targets after the first count as repeats and report no progress. Only the
                    // last may take folders away from the source: with "D:\A;D:\B" the group is
                    // copied to A and may be moved to B. If the last part is skipped, everything
                    // has simply been copied.
                    CopyFileGroup(item, path, i > 0, i + 1 == targets.size() && MayMoveGroup(id, item));
                }
            }
        } else {
            const std::wstring path = GetConditionalCopyPath(item.TargetDir);
            if (!path.empty()) {
                CopyFileGroup(item, path, false, MayMoveGroup(id, item));
            }
        }
        // Pairs with IntoElem; without it the next FindItem would search among this group's
        // children. A cancelled target loop breaks out to here, so the level is restored then as
        // well.
        xml->OutOfElem();
    }
}

// Gathers what MayMoveGroup checks against. The lists are emptied first, because a second run
// would otherwise enter each folder twice and every group would look shared. They stay empty for a
// package folder that is not owned, where MayMoveGroup refuses anyway.
void ZylComponentInstaller::CollectPackagePathsInUse()
{
    packageGroupFolders.clear();
    packagePrograms.clear();
    if (!record.PackageFolderOwned) {
        return;
    }
    if (EnterSection(*xml, ck::XmlFileGroups)) {
        while (xml->FindElem(ck::XmlFileGroup)) {
            // Groups that are not included are entered too, one entry per element. Equal entries
            // are kept on purpose: MayMoveGroup counts them.
            packageGroupFolders.push_back(AddBackslash(record.PackageFolder + xml->GetAttrib(ck::XmlId)));
        }
    }
    // Where an execute of any component may look for its program when the
    // name does not lead to it: inside the package folder.
    if (EnterSection(*xml, ck::XmlExecutes)) {
        while (xml->FindElem(ck::XmlExecute)) {
            xml->IntoElem();
            std::wstring program = ReadExecuteItem(*xml).FileName;
            // Back on the execute's level before the test for an empty name, so that the continue
            // leaves the loop's position right.
            xml->OutOfElem();
            if (program.empty()) {
                continue;
            }
            // Both readings of a name are kept. With "C:\Pkg\" and "%APPPATH%\Core\setup.exe" the
            // first entry still holds the variable and the second is "C:\Pkg\Core\setup.exe". The
            // folder's closing backslash is dropped for the second, since a doubled one would hide
            // the match with "C:\Pkg\Core\".
            packagePrograms.push_back(record.PackageFolder + program);
            const std::size_t prefix = program.find(kAppPathVariable);
            if (prefix != std::wstring::npos) {
                program.replace(prefix, std::wstring(kAppPathVariable).size(), RemoveBackslash(record.PackageFolder));
                packagePrograms.push_back(program);
            }
        }
    }
}

// Decides whether CopyFileGroup may take folders out of the package instead of copying them. Any
// doubt gives false, which costs only the time of a copy. CollectPackagePathsInUse must have run
// before.
bool ZylComponentInstaller::MayMoveGroup(const std::wstring& id, const FileGroupItem& item) const
{
    if (!record.PackageFolderOwned || !IsPlainFolderName(id)) {
        return false;
    }
    const std::wstring& folder = item.SourceFolder;
    for (const std::wstring& program : packagePrograms) {
        // A program inside the folder keeps it in place, since an execute may still look for it
        // there.
        if (BeginsWithIgnoringCase(program, folder)) {
            return false;
        }
    }
    // The folder is this group's alone: no other group reads it, a part of
    // it, or a folder around it.
    int same = 0;
    // The group's own entry is in the list, so one equal folder is expected and a second one means
    // sharing. For "C:\Pkg\Core\", an entry "C:\Pkg\Core\Sub\" or "C:\Pkg\" refuses the move,
    // while "C:\Pkg\Core2\" does not, thanks to the closing backslash.
    for (const std::wstring& other : packageGroupFolders) {
        const bool equal = other.size() == folder.size() && BeginsWithIgnoringCase(other, folder);
        if ((equal && ++same > 1) ||
            (!equal && (BeginsWithIgnoringCase(other, folder) || BeginsWithIgnoringCase(folder, other)))) {
            return false;
        }
    }
    return true;
}

// A target may be written "caption?path", and its path counts only if that caption is installed. A
// target without "?" comes back unchanged, and an empty result tells the caller to skip. The first
// "?" divides, so later ones stay in the path.
std::wstring ZylComponentInstaller::GetConditionalCopyPath(const std::wstring& target) const
{
    const std::size_t mark = target.find(L'?');
    if (mark == std::wstring::npos) {
        return target;
    }
    const std::wstring caption = target.substr(0, mark);
    const std::wstring tail = target.substr(mark + 1);
    // Whole captions only: "Tools?" must not be found in "MoreTools?".
    std::vector<std::wstring> installed;
    boost::algorithm::split(installed, record.InstalledCaptions, [](wchar_t c) { return c == L'?'; });
    // A list such as "Tools?Docs?" ends in an empty part, which a target starting with "?" would
    // match; the test for an empty caption prevents that. Case counts in the comparison.
    if (!caption.empty() && std::find(installed.begin(), installed.end(), caption) != installed.end()) {
        return tail;
    }
    GetInstallLog()->Info(L"%ls is not install, skip copy path %ls", (caption + L"?").c_str(), tail.c_str());
    return std::wstring();
}

// Both callers run this before the group's files are put in place, so an installation broken off
// halfway already has them in the log.
void ZylComponentInstaller::WriteRecordSet(const RecordSet& records, const std::vector<std::wstring>& files,
                                           const FileGroupItem& item)
{
    RecordSet all = records;
    // Must come before the records are written: afterwards GetValue would find every file and no
    // count would be raised.
    if (item.Shared) {
        for (const std::wstring& file : files) {
            // A file this entry already records was counted by that installation.
            if (log->GetValue(currentEntry, MakePathRecordData(file), std::wstring()).empty()) {
                IncrementSharedDllCount(file);
            }
        }
    }
    const std::wstring kind = UninstallRecordKind::MakeFileCopyKind(FileCopyFlags(item));
    for (const std::wstring& file : files) {
        all.emplace(file, kind);
    }
    for (const auto& entry : all) {
        Record(MakePathRecordData(entry.first), entry.second);
    }
    log->Save();
}

void ZylComponentInstaller::CopyFileGroup(const FileGroupItem& item, const std::wstring& target, bool repeat,
                                          bool mayMove)
{
    const std::wstring targetRoot = AddBackslash(target);
    const auto targetOf = [&](const std::wstring& folder) {
        std::wstring targetFolder = folder;
        const std::size_t at = targetFolder.find(item.SourceFolder);
        if (at != std::wstring::npos) {
            targetFolder.replace(at, item.SourceFolder.size(), targetRoot);
        }
        return targetFolder;
    };
    std::vector<std::wstring> sources;
    FindFilesRecursive(item.SourceFolder, sources, L"*.*");
    mayMove = mayMove && !sources.empty();

    // A folder of the group whose target does not exist yet, below a folder
    // that does, is moved there whole once its files are recorded: nothing
    // in it can meet an existing file. Its folders are recorded as if made
    // one by one.
    RecordSet records;
    std::vector<std::pair<std::wstring, std::wstring>> moves;
    for (const std::wstring& folder : ListDirectoryTree(item.SourceFolder)) {
        const std::wstring targetFolder = targetOf(folder);
        if (!moves.empty() && BeginsWithIgnoringCase(AddBackslash(folder), AddBackslash(moves.back().first))) {
            records.insert(MakeCreateFolderRecord(targetFolder));
            continue;
        }
        if (IsDirectory(targetFolder)) {
            continue;
        }
        std::wstring first = GetFirstMissingPath(targetFolder);
        if (first.empty()) {
            first = targetFolder;
        }
        const bool movable = mayMove && GetFileAttributesW(targetFolder.c_str()) == INVALID_FILE_ATTRIBUTES;
        if (!CreateDirectoryTree(movable ? GetParentPath(targetFolder) : targetFolder)) {
            FailFolder(targetFolder, IsSilent());
        }
        if (movable) {
            moves.emplace_back(folder, targetFolder);
        }
        records.insert(MakeCreateFolderRecord(first));
    }

    if (sources.empty()) {
        return;
    }
    std::vector<std::wstring> destinations;
    for (const std::wstring& source : sources) {
        const std::wstring destination = targetRoot + source.substr(item.SourceFolder.size());
        // A file the group keeps is not ours: the removal must leave it (a
        // record of an earlier installation of this entry stays as it is).
        if (item.OverWrite == 1 || !FileExists(destination)) {
            destinations.push_back(destination);
        }
    }
    WriteRecordSet(records, destinations, item);

    // A folder that cannot be moved is made, and its files copied.
    std::vector<std::wstring> moved;
    for (const auto& move : moves) {
        if (MoveFolderInheriting(move.first, move.second)) {
            moved.push_back(AddBackslash(move.first));
            continue;
        }
        for (const std::wstring& folder : ListDirectoryTree(move.first)) {
            if (!CreateDirectoryTree(targetOf(folder))) {
                FailFolder(targetOf(folder), IsSilent());
            }
        }
    }
    CopyFileJob job;
    for (const std::wstring& source : sources) {
        const bool inMoved = std::any_of(moved.begin(), moved.end(), [&](const std::wstring& folder) {
            return BeginsWithIgnoringCase(source, folder);
        });
        if (!inMoved) {
            job.sourceFiles.push_back(source);
        }
    }
    const int movedFiles = static_cast<int>(sources.size() - job.sourceFiles.size());
    if (movedFiles > 0 && !repeat && record.ProgressStep > 0) {
        ZylInstallProgress::Instance()->SetComponentAmount(record.TreePath,
                                                           static_cast<std::uint32_t>(fileCount + movedFiles));
    }
    job.targetFolder = target;
    job.sourceRoot = item.SourceFolder;
    job.overwrite = item.OverWrite == 1;
    job.skipProgress = repeat;
    job.reportInterval = record.ProgressStep;
    job.filesCopied = fileCount + movedFiles;
    job.progressKey = record.TreePath;
    RunCopyWorker(job, movedFiles);
}

// Repeats the job until it succeeds, the user declines or a silent run exits. Each round builds a
// new worker from the unchanged job and so goes through the whole file list again.
void ZylComponentInstaller::RunCopyWorker(const CopyFileJob& job, int movedFiles)
{
    ZylUIMessageProxy* proxy = ZylUIMessageProxy::Instance();
    for (;;) {
        ZylInstallCopyFileWorker worker(job);
        RunWorker(worker);
        const int code = proxy->GetResultCode();
        if (code <= 0) {
            // Raised on success only, so failed rounds do not count files twice.
            fileCount += static_cast<int>(job.sourceFiles.size()) + movedFiles;
            return;
        }
        if (IsSilent()) {
            proxy->Exit(ExitFileGroupFailed);
        }
        // A retry copies as the group says: a file the package keeps stays.
        if (proxy->ShowConfirm(code, proxy->GetResultArgs()) != 1) {
            // Cancelling the model is how the refusal reaches shellCopyFilesByXml, which looks at
            // it before the next target or group.
            GetInstallModel()->Cancel();
            return;
        }
    }
}

void ZylComponentInstaller::OpenSelfUnZipFile(const FileGroupItem& item)
{
    const std::vector<std::wstring> targets =
        item.TargetDir.find(L';') != std::wstring::npos ? SplitTargets(item.TargetDir)
                                                         : std::vector<std::wstring>{item.TargetDir};
    const bool silent = IsSilent();
    ZylUIMessageProxy* proxy = ZylUIMessageProxy::Instance();
    for (const std::wstring& target : targets) {
        const std::wstring path = GetConditionalCopyPath(target);
        if (path.empty()) {
            continue;
        }
        const std::wstring source = RemoveBackslash(item.SourceFolder);
        const std::wstring archive = item.SourceFolder.find(L'\\') == std::wstring::npos
                                         ? std::wstring()
                                         : item.SourceFolder + GetFileNamePart(source) +
                                               SharedConstants::SelfUnzipExtension;
        const std::wstring root = AddBackslash(path);
        std::vector<std::wstring> files;
        std::wstring unsafeItem;
        try {
            Zyl7zUnzipper unzipper(record.ConfigFolder);
            unzipper.Open(archive);
            const bool local = path.size() >= 2 && path.compare(0, 2, L"\\\\") != 0;
            std::uint64_t freeBytes = GetDriveFreeBytes(path);
            if (!CreateDirectoryTree(path) || (local && freeBytes == 0)) {
                FailFolder(path, silent);
            }
            const std::uint64_t total = unzipper.GetTotalSize();
            if (local && freeBytes < total) {
                if (silent) {
                    GetInstallLog()->WriteWarning(L"DriveSpaceNoEnoughError" + path);
                    proxy->Exit(ExitFileGroupFailed);
                }
                while (freeBytes < total) {
                    if (proxy->ShowConfirm(kNotEnoughSpace) != 1) {
                        GetInstallModel()->Cancel();
                        return;
                    }
                    freeBytes = GetDriveFreeBytes(path);
                }
            }
            const unsigned count = unzipper.GetItemCount();
            for (unsigned i = 0; i < count && unsafeItem.empty(); ++i) {
                const std::wstring itemPath = unzipper.GetItemPath(i);
                if (!IsSafeArchiveItemPath(itemPath)) {
                    unsafeItem = itemPath;
                } else if (!unzipper.IsItemDir(i) && (item.OverWrite == 1 || !FileExists(root + itemPath))) {
                    // A file the group keeps is not ours, as in a copy.
                    files.push_back(root + itemPath);
                }
            }
        } catch (const ZylInstallException& error) {
            FailArchive(ErrorNumberOf(error), ErrorMessageOf(error), archive, silent);
        } catch (const ZylComError&) {
            FailArchive(19, archive, archive, silent);
        }
        // A name that would leave the target folder fails the whole group
        // before anything of it is recorded or written.
        if (!unsafeItem.empty()) {
            GetInstallLog()->Warning(L"OpenSelfUnZipFile Failure: unsafe item %ls in %ls", unsafeItem.c_str(),
                                     archive.c_str());
            if (!silent) {
                proxy->ShowCritical(kExtractFailed, {unsafeItem});
            }
            proxy->Exit(ExitFileGroupFailed);
        }

        const int weight = ArchiveWeight(archive);
        RecordSet records;
        records.insert(MakeCreateFolderRecord(path));
        const std::wstring baseFolder = root + GetFileBaseName(archive);
        if (IsDirectory(baseFolder)) {
            records.insert(MakeCreateFolderRecord(baseFolder));
        }
        WriteRecordSet(records, files, item);

        UnzipJob job;
        job.archivePath = archive;
        job.targetFolder = path;
        job.libraryFolder = record.ConfigFolder;
        job.packageMode = false;
        job.range = weight;
        job.offset = fileCount;
        job.progressKey = record.TreePath;
        job.overwrite = item.OverWrite == 1;
        ZylInstallUnZipWorker worker(job);
        RunWorker(worker);
        const int code = proxy->GetResultCode();
        if (code > 0) {
            if (!silent) {
                proxy->ShowCritical(code, proxy->GetResultArgs());
            }
            proxy->Exit(ExitFileGroupFailed);
        }
        fileCount += weight;
    }
}
