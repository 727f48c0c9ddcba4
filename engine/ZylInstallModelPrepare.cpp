// Preparation: the information folder, the package descriptions, the
// component tree, the needed space, the re-check from an installed
// product's log and the packages' integrity test.
#include "engine/ZylInstallModel.h"

#include "common/ConfigKeys.h"
#include "common/FileHelpers.h"
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/StringHelpers.h"
#include "common/SystemHelpers.h"
#include "common/ZylCommonWorker.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylInstallLog.h"
#include "common/ZylUIMessageProxy.h"
#include "common/ZylXmlUnzipProgress.h"
#include "config/Markup.h"
#include "config/PackageXmlExtraction.h"
#include "config/ProductInfo.h"
#include "config/Zyl7zUnzipper.h"
#include "config/ZylPackageXmlCache.h"
#include "config/ZylUninstallLog.h"
#include "config/ZylUninstallLogFactory.h"
#include "config/ZylZipUnzipper.h"
#include "engine/InstallExitCode.h"
#include "engine/InstallMessages.h"
#include "engine/ZylXmlUnzipWorker.h"

#include <windows.h>

#include <boost/format.hpp>

#include <algorithm>
#include <cwctype>

namespace ck = ConfigKeys;

namespace {

// Added to the packages' content: room for the temporary files of the run.
constexpr std::uint64_t kSpaceReserve = 20ull * 1024 * 1024;

// The maker's intact packages carry these bytes at the first and third of
// their last four bytes.
constexpr unsigned char kTrailerMarkFirst = 'Z';
constexpr unsigned char kTrailerMarkThird = 'P';

bool IsSilent()
{
    return ZylInstallCmdParse::Instance()->IsSilent();
}

// Works on its own copy, since the text comes in by value. Each wchar_t is lowered alone under the
// current C locale, so the length stays the same.
std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// Builds the key of packageByName: the folder is dropped and the case folded, so "Sub\Base.zip"
// and "base.zip" both give "base.zip". Entries must be stored under this form, or the look-ups
// miss them.
std::wstring PackageKey(const std::wstring& path)
{
    return Lower(GetFileNamePart(path));
}

// The climb ends at the first node already checked, whose ancestors are taken to be checked too.
// CheckInstalledNodes keeps to that by clearing every node first and then checking nodes only
// through this function.
void CheckWithAncestors(ZylInstallNode* node)
{
    for (; node && !node->IsChecked(); node = node->Parent) {
        node->SetChecked(true);
    }
}

bool EndsWithX64Marker(const std::wstring& value)
{
    const std::wstring marker = GetX64Marker();
    // The length is tested first: for a value shorter than the marker the subtraction would wrap
    // round, and compare would throw out_of_range.
    return value.size() >= marker.size() && value.compare(value.size() - marker.size(), marker.size(), marker) == 0;
}

// The last four bytes of the file; false when it is shorter or unreadable.
bool ReadTrailer(const std::wstring& path, unsigned char (&trailer)[4])
{
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) {
        return false;
    }
    LARGE_INTEGER offset;
    // Counted back from the end: in a file of 10 bytes the reading starts at offset 6. In a file
    // shorter than four bytes the move would end before its start, so SetFilePointerEx fails and
    // the result is false.
    offset.QuadPart = -4;
    DWORD read = 0;
    return SetFilePointerEx(file.Get(), offset, nullptr, FILE_END) &&
           ReadFile(file.Get(), trailer, sizeof trailer, &read, nullptr) && read == sizeof trailer;
}

// A package's unpacked size as its archive tells it; 0 when the archive or
// the 7-Zip library cannot be opened.
std::uint64_t MeasurePackage(const std::wstring& path, const std::wstring& libraryFolder)
{
    // An exception from either unzipper ends here as a size of 0 with a warning, so an unreadable
    // package doesn't stop the space calculation. A zip that Open refuses gives 0 as well, but
    // without the log line.
    try {
        if (Is7zFile(path)) {
            Zyl7zUnzipper archive(libraryFolder);
            archive.Open(path);
            return archive.GetTotalSize();
        }
        ZylZipUnzipper archive;
        return archive.Open(path) == kZipOk ? archive.GetTotalSize() : 0;
    } catch (...) {
        GetInstallLog()->Warning(L"package size unknown: %s", path.c_str());
        return 0;
    }
}

} // namespace

// Gives null for an index outside the list, so a caller has to test the result before using it.
IInstallNode* ZylInstallModel::GetNode(int index)
{
    if (index < 0 || index >= GetNodeCount()) {
        return nullptr;
    }
    return nodes[index];
}

std::wstring ZylInstallModel::MakeInfoFolder() const
{
    const wchar_t* pattern = config.IsInter ? ck::InfoFolderPatternInter : ck::InfoFolderPattern;
    // boost::format throws when the number of arguments doesn't fit the pattern, so both patterns
    // must take exactly these two, in this order.
    return (boost::wformat(pattern) % GetProgramFilesX86Path() % config.ProjectGUID).str();
}

// Both results are built on infoFolder, so this is of use only after Prepare has set it. A shared
// component is logged one level up, beside the products' own folders, and any other in the
// product's log.
std::wstring ZylInstallModel::MakeNodeLogPath(bool shared) const
{
    if (shared) {
        return GetParentPath(infoFolder) + L"\\" +
               (config.IsInter ? ck::SharedComponentsXmlFile : ck::SharedComponentsIsuFile);
    }
    return ProductLogPath();
}

std::wstring ZylInstallModel::ProductLogPath() const
{
    // No separator is added because infoFolder already ends in a backslash. The name differs only
    // in its extension from the uninstaller that WriteUninstallInfo puts into the same folder.
    return infoFolder + config.ProjectGUID + (config.IsInter ? ck::XmlExtension : ck::IsuExtension);
}

// The order of the steps counts: the nodes take their log paths from infoFolder, the tree is built
// from the descriptions unpacked before it, and the space is summed over the nodes that are
// checked by then.
void ZylInstallModel::Prepare()
{
    ZylUIMessageProxy* proxy = ZylUIMessageProxy::Instance();
    // The current folder belongs to the whole process: from here on relative paths resolve against
    // the configuration folder.
    if (!SetCurrentDirectoryW(config.ConfigFolder.c_str())) {
        GetInstallLog()->Error(L"cannot enter the configuration folder %s", config.ConfigFolder.c_str());
        if (!IsSilent()) {
            proxy->ShowInfo(InstallMessage::ConfigFolderUnusable, {config.ConfigFolder});
        }
        proxy->Exit(ExitConfigFailed);
    }

    const std::wstring folder = MakeInfoFolder();
    if (!IsDirectory(folder)) {
        // Asked before the folders are made, as afterwards none would be missing. It stays empty
        // when the folder was already there, and the test further down relies on that.
        madeInfoFolder = GetFirstMissingPath(folder);
        CreateDirectoryTree(folder);
    }
    // Success is judged by looking again, not by the result of CreateDirectoryTree, so a folder
    // that something else made in the meantime will do as well.
    if (!IsDirectory(folder)) {
        GetInstallLog()->Error(L"%s%s", SharedConstants::CreateDirErrorPrefix, folder.c_str());
        if (!IsSilent()) {
            proxy->ShowInfo(InstallMessage::FolderNotCreated, {folder});
        }
        proxy->Exit(ExitFolderFailed);
    }
    infoFolder = AddBackslash(folder);
    // From here a killed run leaves an information folder of its making:
    // the mark of its run folder names it for the next run to remove.
    if (!madeInfoFolder.empty()) {
        // The result isn't needed yet: ExtractAllPackages calls this again, gets true at once if
        // the folder and its mark exist, and ends the run there if they cannot be made.
        MakeRunFolder();
    }

    UnzipPackageXmls();
    LoadPackageXmls();
    GetNeedSpace();
    ZylXmlUnzipProgress::Instance()->Notify(true);
}

// Packages that are skipped or not found are merely left out; a failure while unpacking the
// descriptions of the others ends the run with ExitPrepareFailed.
void ZylInstallModel::UnzipPackageXmls()
{
    const std::vector<std::wstring>& skipped = ZylInstallCmdParse::Instance()->skipPackageList;
    for (const std::wstring& name : config.PackageFiles) {
        // This comparison is exact, in case and folder, unlike the look-up by PackageKey below:
        // skipping "Base.zip" leaves "base.zip" in.
        if (std::find(skipped.begin(), skipped.end(), name) != skipped.end()) {
            continue;
        }
        FindPackage(name);
        auto found = packageByName.find(PackageKey(name));
        // Two names of one file (in different folders) read one package.
        if (found != packageByName.end() &&
            std::find(xmlPackages.begin(), xmlPackages.end(), found->second) == xmlPackages.end()) {
            // The list keeps the order of config.PackageFiles, and the tree is built in that
            // order. A package must therefore come before those that depend on it, because parents
            // are sought only among the nodes made so far.
            xmlPackages.push_back(found->second);
        }
    }

    ZylXmlUnzipWorker worker(xmlPackages, config.ConfigFolder, true);
    RunWorker(worker);
    ZylUIMessageProxy* proxy = ZylUIMessageProxy::Instance();
    // The worker leaves its outcome in the message proxy, so the code and its arguments are read
    // from there once RunWorker is back.
    const int code = proxy->GetResultCode();
    if (code != WorkerSucceeded) {
        GetInstallLog()->Warning(L"package descriptions cannot be read: %d", code);
        if (!IsSilent()) {
            proxy->ShowWarning(code, proxy->GetResultArgs());
        }
        proxy->Exit(ExitPrepareFailed);
    }
}

void ZylInstallModel::FindPackage(const std::wstring& name)
{
    const std::wstring folder = CanonicalizePath(extractPath.empty() ? GetModuleDirectory() : extractPath);
    const std::wstring path = AddBackslash(folder) + name;
    if (!folder.empty() && FileExists(path)) {
        // emplace keeps the first path under a key: after "A\x.zip", a later "B\x.zip" changes
        // nothing, and both names lead to the file in A.
        packageByName.emplace(PackageKey(path), path);
        return;
    }
    GetInstallLog()->Warning(L"ZylIP File %s not exists", path.c_str());
    // The log tells of a missing package in any case; the user is told only when the configuration
    // asks for it and the run isn't silent.
    if (config.CheckFileIni && !IsSilent()) {
        ZylUIMessageProxy::Instance()->ShowWarning(InstallMessage::PackageMissing, {GetFileNamePart(path)});
    }
}

void ZylInstallModel::LoadPackageXmls()
{
    for (const std::wstring& path : xmlPackages) {
        // A description the cache refused would leave its components out
        // unexplained and fail later as a failed check.
        if (!ZylInstallXmlCenter::Instance()->GetXml(path, config.ConfigFolder)) {
            ZylUIMessageProxy* proxy = ZylUIMessageProxy::Instance();
            if (!IsSilent()) {
                proxy->ShowWarning(InstallMessage::PackageDescriptionUnusable, {GetFileNamePart(path)});
            }
            proxy->Exit(ExitPrepareFailed);
            return;
        }
        LoadComponents(path, LoadProductInfo(path));
    }
    // Done after the loop so that the nodes of all packages are there to be checked, the grouping
    // ones included.
    if (config.DefaultAllCheck) {
        for (ZylInstallNode* node : nodes) {
            node->SetChecked(true);
        }
    }
}

// Returns the path of the package that this one depends on. The result is empty when the
// description names none, still holds the template's text, or names a package that wasn't found.
std::wstring ZylInstallModel::LoadProductInfo(const std::wstring& packagePath)
{
    CMarkup* xml = ZylInstallXmlCenter::Instance()->GetXml(packagePath, config.ConfigFolder);
    if (!xml || !xml->FindElem(ck::XmlAll) || !xml->IntoElem() || !xml->FindElem(ck::XmlProductInfo) ||
        !xml->IntoElem() || !xml->FindElem(ck::XmlDependOn)) {
        return std::wstring();
    }
    const std::wstring dependOn = xml->GetData();
    if (dependOn == ck::TemplateDependOn) {
        return std::wstring();
    }
    // Only the case is folded here, so the description has to give a bare file name: "Base.zip"
    // finds the key "base.zip", while a name with a folder finds nothing.
    auto found = packageByName.find(Lower(dependOn));
    return found == packageByName.end() ? std::wstring() : found->second;
}

void ZylInstallModel::LoadComponents(const std::wstring& packagePath, const std::wstring& dependency)
{
    CMarkup* xml = ZylInstallXmlCenter::Instance()->GetXml(packagePath, config.ConfigFolder);
    if (!xml || !xml->FindElem(ck::XmlAll) || !xml->IntoElem()) {
        return;
    }
    const ProductInfo product = ReadProductInfo(*xml);
    if (xml->FindElem(ck::XmlComponents)) {
        LoadComponentTree(*xml, dependency, packagePath, product);
    }
}

// Handles the element the document stands on, then calls itself for each component inside. The
// first call stands on the container of the components. An element without a caption makes no
// node, but its children are still visited. On return the document must stand on the same element
// again, or the caller's search for the next sibling would go astray.
void ZylInstallModel::LoadComponentTree(CMarkup& document, const std::wstring& dependency,
                                        const std::wstring& packagePath, const ProductInfo& product)
{
    const std::wstring caption = GetElementCaption(document);
    if (!caption.empty()) {
        ZylInstallNode* parent = nullptr;
        const std::wstring parentPath = GetComponentParentPath(document);
        if (!parentPath.empty()) {
            for (ZylInstallNode* node : nodes) {
                if (node->TreePath == parentPath) {
                    parent = node;
                    break;
                }
            }
        }
        // A package that depends on another hangs its top-level components
        // below a component of that package.
        if (!parent && !dependency.empty()) {
            std::wstring dependOn;
            document.IntoElem();
            if (FindChildText(document, ck::XmlDependOn, dependOn)) {
                for (ZylInstallNode* node : nodes) {
                    // The caption alone isn't enough, since components of different packages may
                    // share one; the first match in the list becomes the parent.
                    if (node->Caption == dependOn && node->PackagePath == dependency) {
                        parent = node;
                        break;
                    }
                }
            }
            document.OutOfElem();
        }

        // Every level ends in ">": "Tools" at the top gives "Tools>", and "Editor" below it gives
        // "Tools>Editor>". A parent path in a description has to be written the same way to match.
        const std::wstring path = (parent ? parent->TreePath : std::wstring()) + caption + L">";
        const bool exists =
            std::any_of(nodes.begin(), nodes.end(), [&](const ZylInstallNode* node) { return node->TreePath == path; });
        // When two packages describe the same path, the first one's node stays with its package
        // and settings. The children of the second are still read and can hang below that node.
        if (!exists) {
            auto* node = new ZylInstallNode(caption);
            // Listed before the recursion below, so that the children find this node as their
            // parent. Parents thus stand before their children in the list.
            nodes.push_back(node);
            node->Parent = parent;
            if (parent) {
                parent->Children.push_back(node);
            }

            std::wstring ignored;
            document.IntoElem();
            const bool hasDescription = FindChildText(document, ck::XmlDescription, ignored);
            document.OutOfElem();
            ReadComponentNode(document, *node);
            // Without a description the node only groups others: its empty PackagePath makes the
            // install loop, the space sum and the integrity test pass it by.
            if (hasDescription) {
                node->PackagePath = packagePath;
            }

            // Has to follow ReadComponentNode, as SharedComponent decides which of the two logs
            // the node gets.
            node->LogPath = MakeNodeLogPath(node->SharedComponent);
            node->TreePath = path;
            node->Version = product.Version;
            node->OldVerKey = product.OldVerKey;
            node->GUID = product.GUID;
            node->AppName = product.AppName;
            node->AppPath = product.AppPath;
            node->RebootComputer = product.RebootComputer;
            node->TotalSize = product.TotalSize;
            node->IsX64 = product.IsX64;
            node->Check64RegForOldVersion = product.Check64RegForOldVersion;
            node->CheckSingleRegForOldVersion = product.CheckSingleRegForOldVersion;
            node->WriteSingleReg = product.WriteSingleReg;
            node->SelfCheck = product.SelfCheck;
            // CheckedIsOne outlasts this first check: CheckInstalledNodes checks such a node again
            // whatever the log holds.
            if (node->Needed) {
                node->SetChecked(true);
                node->CheckedIsOne = true;
            }
        }
    }

    document.IntoElem();
    while (document.FindElem(ck::XmlComponent)) {
        LoadComponentTree(document, dependency, packagePath, product);
    }
    document.OutOfElem();
}

std::uint64_t ZylInstallModel::GetNeedSpace()
{
    std::set<std::wstring> counted;
    // The visible components decide: when their sum is 0, neither the hidden packages nor the
    // reserve are added and the need stays 0. The shared set keeps a package with both visible and
    // hidden components from counting twice.
    std::uint64_t need = SumPackageSizes(true, counted);
    if (need != 0) {
        need += SumPackageSizes(false, counted) + kSpaceReserve;
    }
    packageSpace = need;
    // The packages are extracted into the temporary folder first: on the
    // install drive they take their room twice. Drive letters have no case.
    const std::wstring temp = GetTempPath();
    // With 100 MiB visible and 30 MiB hidden, the reserve of 20 makes 150 MiB; on the same drive
    // it becomes 300, the reserve being doubled too. Without an install path the single amount
    // stands.
    if (!installPath.empty() && !temp.empty() && std::towupper(installPath[0]) == std::towupper(temp[0])) {
        need += packageSpace;
    }
    // Kept in the model as well, because WriteUninstallInfo records it in the Uninstall entry.
    needSpace = need;
    return needSpace;
}

std::uint64_t ZylInstallModel::SumPackageSizes(bool visible, std::set<std::wstring>& counted)
{
    std::uint64_t sum = 0;
    for (ZylInstallNode* node : nodes) {
        // Unchecked nodes drop out before their package is put into the set, so a later checked
        // node of the same package still counts it.
        if (node->Visible != visible || !node->IsChecked()) {
            continue;
        }
        if (!counted.insert(node->PackagePath).second || node->PackagePath.empty() ||
            !FileExists(node->PackagePath)) {
            continue;
        }
        // The archive is opened only when the description gave no size. The result stays in the
        // node, so later sums needn't measure again unless it was 0.
        if (node->TotalSize == 0) {
            node->TotalSize = MeasurePackage(node->PackagePath, config.ConfigFolder);
        }
        sum += node->TotalSize;
    }
    return sum;
}

// Replaces the current selection by what the log says is installed. Without a log the selection
// stays as it is.
void ZylInstallModel::CheckInstalledNodes(const std::wstring& logPath)
{
    ZylUninstallLog* log = ZylUninstallLogFactory::Instance().GetLog(logPath, config.IniUTF8);
    if (!log) {
        return;
    }
    const std::vector<std::wstring> entries = log->GetEntries();
    // Clearing takes a loop of its own: done in the one below, it could undo an ancestor that a
    // component had just checked.
    for (ZylInstallNode* node : nodes) {
        node->SetChecked(false);
    }
    for (ZylInstallNode* node : nodes) {
        if (node->IsChecked()) {
            continue;
        }
        if (node->CheckedIsOne) {
            CheckWithAncestors(node);
            continue;
        }
        const std::wstring ident = MakeRealIdent(node->TreePath, node->Visible, node->SharedComponent, node->Needed);
        // The bitness the log tells counts only for an entry it holds.
        bool isX64 = node->IsX64;
        const std::wstring name = log->FindEntry(ident, node->CompAlias, isX64);
        // A name that the look-up returns counts only if it is also among the log's entries;
        // otherwise the node stays unchecked and keeps its IsX64.
        if (!name.empty() && std::find(entries.begin(), entries.end(), name) != entries.end()) {
            // The look-up reports a component's own entry as 32-bit; the
            // entry's own alias line records what was installed.
            if (name == ident) {
                isX64 = EndsWithX64Marker(log->GetValue(name, node->TreePath, std::wstring()));
            }
            node->IsX64 = isX64;
            CheckWithAncestors(node);
        }
    }
}

bool ZylInstallModel::SelfCheck()
{
    std::set<std::wstring> examined;
    for (ZylInstallNode* node : nodes) {
        // A grouping node shares its package's settings but has no package.
        if (!node->SelfCheck || !node->IsChecked() || node->PackagePath.empty() ||
            !examined.insert(node->PackagePath).second) {
            continue;
        }
        unsigned char trailer[4] = {};
        // Bytes such as 'Z', 1, 'P', 2 pass, since the second and fourth aren't looked at. A file
        // that cannot be read counts as damaged.
        if (ReadTrailer(node->PackagePath, trailer) && trailer[0] == kTrailerMarkFirst &&
            trailer[2] == kTrailerMarkThird) {
            continue;
        }
        const std::wstring name = GetFileNamePart(node->PackagePath);
        GetInstallLog()->Warning(L"SelfCheckFailure: %s", name.c_str());
        if (!IsSilent()) {
            ZylUIMessageProxy::Instance()->ShowWarning(InstallMessage::PackageDamaged, {name});
        }
        // The first damaged package settles the result; the ones after it are neither read nor
        // reported.
        return false;
    }
    // Also reached when no checked component asks for the test.
    return true;
}
