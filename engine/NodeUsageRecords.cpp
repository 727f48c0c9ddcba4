/*
 * Fills a usage record from a component node and writes it. Both public functions share one helper
 * and differ in where the version, bitness and module version come from: the node for an
 * installation, the logged data for a version that was replaced. The product and module names come
 * from the node in both cases.
 */
#include "engine/NodeUsageRecords.h"

#include "common/ZylInstallCmdParse.h"
#include "config/ComponentRecord.h"
#include "config/ZylInstallNode.h"
#include "engine/InstallResultRecord.h"

namespace {

void WriteNodeRecord(const ZylInstallNode& node, const wchar_t* installFlag, const std::wstring& version, bool x64,
                     const std::wstring& moduleVersion)
{
    InstallResultRecord record;
    record.product = node.AppName;
    record.version = version;
    record.productBits = UsageBits(x64);
    record.installFlag = installFlag;
    record.silent = UsageSilent(GetInstallCmdParse()->IsSilent());
    record.subProduct = node.SubProduct;
    record.moduleName = node.ModuleName;
    record.moduleVersion = moduleVersion;
    record.SetEngineFields();
    // The result is dropped, so a record that cannot be written does not stop the caller.
    WriteInstallResultRecord(record);
}

} // namespace

void WriteNodeInstallRecord(const ZylInstallNode& node)
{
    if (!node.AppName.empty() && !node.Version.empty()) {
        WriteNodeRecord(node, UsageFlagInstall, node.Version, node.IsX64, node.ModuleVersion);
    }
}

void WriteReplacedVersionRecord(const ZylInstallNode& node, const LoggedVersion& logged)
{
    if (!node.AppName.empty() && !logged.Version.empty()) {
        WriteNodeRecord(node, UsageFlagUninstall, logged.Version, logged.IsX64, logged.ModuleVersion);
    }
}
