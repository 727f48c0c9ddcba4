/*
 * Works out which product is being removed and gathers what the removal needs to know about it.
 * Init comes first: it settles the product key, reads the registry entry, derives both log paths
 * from the edition found there and takes the mutexes, ending the process when one of these steps
 * fails. LoadLogs then opens the logs at those paths and has the tree built, after which GetNode
 * hands out the components by index. The results stay in the one shared instance, where the
 * removal run finds them again.
 */
#include "uninstall/ZylUninstallModel.h"

#include "common/ConfigKeys.h"
#include "common/PathHelpers.h"
#include "common/RunFolders.h"
#include "common/SharedConstants.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallLog.h"
#include "common/ZylRegKey.h"
#include "common/ZylUIMessageProxy.h"
#include "common/ZylUniqueAppInstance.h"
#include "config/InstalledProduct.h"
#include "config/ZylUninstallLogFactory.h"
#include "engine/UninstallEntryValues.h"
#include "engine/UninstallRegistryKey.h"
#include "uninstall/UninstallExitCode.h"
#include "uninstall/ZylUninstallCmdParse.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/split.hpp>

#include <locale>

namespace {

const wchar_t Unins000Name[] = L"unins000";

} // namespace

bool IsUnins000Name(const std::wstring& baseName)
{
    return boost::algorithm::iequals(baseName, Unins000Name, std::locale());
}

std::wstring InformationFolderName(bool international)
{
    // The pattern is the program-files folder, the name, "\\" and the key.
    std::wstring pattern = international ? ConfigKeys::InfoFolderPatternInter : ConfigKeys::InfoFolderPattern;
    // Cuts both placeholders off the pattern: of the 8 characters in "%sAbc\%s", 2 go in front and
    // 3 behind, which leaves "Abc". The pattern must hold both, or the unsigned subtraction wraps
    // round.
    const std::wstring head = L"%s";
    const std::wstring tail = L"\\%s";
    return pattern.substr(head.size(), pattern.size() - head.size() - tail.size());
}

std::wstring InformationFolderParent(bool international)
{
    return AddBackslash(GetProgramFilesX86Path()) + InformationFolderName(international) + L"\\";
}

std::wstring UninstallEntryPathFor(const std::wstring& key)
{
    return IsValidProductKey(key) ? GetUninstallEntryPath(key) : std::wstring();
}

ZylUninstallModel* ZylUninstallModel::Instance()
{
    static ZylUninstallModel* instance = new ZylUninstallModel();
    return instance;
}

ZylUninstallModel::~ZylUninstallModel()
{
    for (ZylUninstallNode* node : nodes)
        delete node;
}

void ZylUninstallModel::Init()
{
    quiet = ZylUninstallCmdParse::Instance()->IsQuiet();
    // A path set beforehand is kept; the key, the log's folder and the files deleted at exit all
    // follow from it.
    if (programPath.empty())
        programPath = GetModulePath();
    productKey = GetFileBaseName(programPath);
    if (IsUnins000Name(productKey))
        productKey = ZylUninstallCmdParse::Instance()->GetKey();
    // One rule for the key from every source: it names the registry entry
    // that a whole removal deletes.
    if (!IsValidProductKey(productKey))
        ZylUIMessageProxy::Instance()->Exit(UninstallExitUnknownProduct);

    // The order matters: the entry tells the edition, the edition decides the names of the logs,
    // and the test for a known product looks at both the entry and the log's path.
    ReadUninstallKey();
    SetLogPaths();
    if (!IsProductKnown())
        ZylUIMessageProxy::Instance()->Exit(UninstallExitUnknownProduct);

    // One guard serves two mutexes in turn. The installer's is held only while the left-over
    // folders are cleared, then released so that the guard can take the one named after the
    // product key.
    std::shared_ptr<ZylUniqueAppInstance> guard = GetUniqueAppInstance();
    if (!guard->Create(SharedConstants::InstallerMutexName))
        ZylUIMessageProxy::Instance()->Exit(UninstallExitAlreadyRunning);
    // A killed installation may have left its folders in the temporary
    // folder; no later installer of this product need come to take them.
    RemoveLeftoversOfEndedRuns();
    guard->Release();
    if (!guard->Create(productKey))
        ZylUIMessageProxy::Instance()->Exit(UninstallExitAlreadyRunning);
}

void ZylUninstallModel::ReadUninstallKey()
{
    ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_READ);
    const std::wstring path = UninstallEntryPathFor(productKey);
    entryFound = !path.empty() && key.OpenForRead(path);
    if (entryFound) {
        international = key.GetDword(SharedConstants::ValueIsInter) > 0;
        const std::wstring res = key.GetString(SharedConstants::ValueRes);
        // The name is later appended to the program's folder and that file deleted, so a value
        // with a path in it must not get through.
        resName = IsPlainFileName(res) ? res : std::wstring();
        utf8Logs = key.GetDword(SharedConstants::ValueIniUtf8) > 0;
        pictures.clear();
        const std::wstring picture = key.GetString(SharedConstants::ValuePicture);
        // Empty parts are kept: "a;;b" gives three names, and an empty text gives one empty name
        // rather than none.
        boost::algorithm::split(pictures, picture, [](wchar_t c) { return c == L';'; });
    }
    if (resName.empty())
        resName = SharedConstants::DefaultSkinArchive;
}

void ZylUninstallModel::SetLogPaths()
{
    ownLogPath = GetDirectoryPart(programPath) + productKey
        + (international ? ConfigKeys::XmlExtension : ConfigKeys::IsuExtension);
    sharedLogPath = InformationFolderParent(international)
        + (international ? ConfigKeys::SharedComponentsXmlFile : ConfigKeys::SharedComponentsIsuFile);
}

bool ZylUninstallModel::IsProductKnown() const
{
    return entryFound || FileExists(ownLogPath)
        || (!international && FileExists(ReplaceExtension(ownLogPath, ConfigKeys::BakExtension)));
}

std::wstring ZylUninstallModel::GetDisplayName()
{
    if (!displayName.empty())
        return displayName;
    ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_READ);
    const std::wstring path = UninstallEntryPathFor(productKey);
    if (!path.empty() && key.OpenForRead(path) && key.ValueExists(SharedConstants::ValueDisplayName))
        displayName = key.GetString(SharedConstants::ValueDisplayName);
    return displayName;
}

void ZylUninstallModel::LoadLogs()
{
    std::shared_ptr<ZylInstallLog> log = GetInstallLog();
    log->enabled = true;
    log->OpenUninstallLog();
    ownLog = ZylUninstallLogFactory::Instance().GetLog(ownLogPath, utf8Logs);
    sharedLog = ZylUninstallLogFactory::Instance().GetLog(sharedLogPath, utf8Logs);
    BuildTree();
}

int ZylUninstallModel::GetNodeCount()
{
    return static_cast<int>(nodes.size());
}

IUninstallNode* ZylUninstallModel::GetNode(int index)
{
    if (index < 0 || index >= GetNodeCount())
        return nullptr;
    return nodes[static_cast<std::size_t>(index)];
}

void ZylUninstallModel::SetUIController(IUIController* controller)
{
    ZylUIMessageProxy::Instance()->SetController(controller);
}
