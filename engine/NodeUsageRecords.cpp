#include "engine/NodeUsageRecords.h"

#include "common/ZylInstallCmdParse.h"
#include "config/ComponentRecord.h"
#include "config/ZylInstallNode.h"
#include "engine/InstallResultRecord.h"

namespace {

InstallResultRecord NodeRecord(const ZylInstallNode& node, const wchar_t* installFlag)
{
    InstallResultRecord record;
    record.product = node.AppName;
    record.installFlag = installFlag;
    record.silent = UsageSilent(GetInstallCmdParse()->IsSilent());
    record.subProduct = node.SubProduct;
    record.moduleName = node.ModuleName;
    record.SetEngineFields();
    return record;
}

} // namespace

void WriteNodeInstallRecord(const ZylInstallNode& node)
{
    if (node.AppName.empty() || node.Version.empty()) {
        return;
    }
    InstallResultRecord record = NodeRecord(node, UsageFlagInstall);
    record.version = node.Version;
    record.productBits = UsageBits(node.IsX64);
    record.moduleVersion = node.ModuleVersion;
    WriteInstallResultRecord(record);
}

void WriteReplacedVersionRecord(const ZylInstallNode& node, const LoggedVersion& logged)
{
    if (node.AppName.empty() || logged.Version.empty()) {
        return;
    }
    InstallResultRecord record = NodeRecord(node, UsageFlagUninstall);
    record.version = logged.Version;
    record.productBits = UsageBits(logged.IsX64);
    record.moduleVersion = logged.ModuleVersion;
    WriteInstallResultRecord(record);
}
