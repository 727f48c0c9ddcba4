/*
 * Turns the fields of one usage record into a JSON file with a name of its own.
 * WriteInstallResultRecord takes the members as a map, adds a GUID, has the path built from a
 * second GUID and passes both to WriteJsonFile, which makes the folder, serialises in memory and
 * then writes the bytes. The engine fields stay empty unless SetEngineFields or the caller has
 * filled them before.
 */
#include "engine/InstallResultRecord.h"

#include "common/FileHelpers.h"
#include "common/GuidHelpers.h"
#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/SystemHelpers.h"
#include "common/TextConversion.h"
#include "common/ZylInstallLog.h"
#include "config/FileBytes.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <sstream>

namespace {

constexpr wchar_t UsageRecordFolder[] = L"Zylotec\\ZylUX\\Install\\";

// The writer ends lines with "\n"; the records are text files of Windows.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // A bare "\n" becomes "\r\n"; text that already held "\r\n" would get a second "\r", so
        // only the writer's own output belongs here.
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

} // namespace

void InstallResultRecord::SetEngineFields()
{
    installTool = ToolName;
    installToolVersion = SharedConstants::EngineVersion;
    installResultCode = ResultCode;
}

std::map<std::wstring, std::wstring> InstallResultRecord::Members() const
{
    // The map sorts by name, so the order of these lines does not decide the order in the file:
    // "install_flag" is written before "product" although it stands later here.
    return {
        {L"product", product},
        {L"version", version},
        {L"product_bits", productBits},
        {L"install_flag", installFlag},
        {SharedConstants::SilentWord, silent},
        {L"sub_product", subProduct},
        {L"module_name", moduleName},
        {L"module_version", moduleVersion},
        {L"install_tool", installTool},
        {L"install_tool_version", installToolVersion},
        {L"install_result_code", installResultCode},
    };
}

std::wstring UsageBits(bool x64)
{
    return x64 ? L"64" : L"32";
}

std::wstring UsageSilent(bool silent)
{
    return silent ? L"1" : L"0";
}

bool WriteInstallResultRecord(const InstallResultRecord& record)
{
    std::map<std::wstring, std::wstring> members = record.Members();
    const std::wstring memberGuid = NewGuidString();
    const std::wstring path = MakeUsageRecordPath(GetCommonAppDataPath(), NewGuidString());
    // The path is already empty when the folder or its own GUID is, so only the member GUID needs
    // a test beside it.
    if (memberGuid.empty() || path.empty()) {
        GetInstallLog()->WriteWarning(L"usage record not written: no folder or GUID");
        return false;
    }
    members.insert(MakeGuidField(memberGuid));
    return WriteJsonFile(path, members);
}

std::wstring MakeUsageRecordPath(const std::wstring& commonAppDataPath, const std::wstring& guid)
{
    if (commonAppDataPath.empty() || guid.empty()) {
        return std::wstring();
    }
    return AddBackslash(commonAppDataPath) + UsageRecordFolder + guid + SharedConstants::UsageRecordExtension;
}

bool WriteJsonFile(const std::wstring& path, const std::map<std::wstring, std::wstring>& members)
{
    const std::wstring folder = GetDirectoryPart(path);
    if (!IsDirectory(folder) && !CreateDirectoryTree(folder)) {
        return false;
    }
    namespace pt = boost::property_tree;
    pt::ptree tree;
    for (const auto& member : members) {
        // push_back, not put: a member name is a name, never a dotted path.
        tree.push_back(pt::ptree::value_type(WideToUtf8(member.first), pt::ptree(WideToUtf8(member.second))));
    }
    std::ostringstream text;
    try {
        // The text is built completely before the file is touched, so a writer exception leaves no
        // half-written record behind.
        pt::write_json(text, tree, true);
    } catch (const std::exception&) {
        return false;
    }
    if (WriteFileBytes(path, WithCrLf(text.str())) != FileWriteResult::Written) {
        GetInstallLog()->Error(L"write usage record failure: %ls", path.c_str());
        return false;
    }
    return true;
}

std::pair<std::wstring, std::wstring> MakeGuidField(const std::wstring& guid)
{
    return {SharedConstants::UsageGuidKey, guid};
}
