#pragma once
// A component's log entry with a line of every record kind, named values and
// its alias line, as the installer writes them; "=" in record data is
// already 0x02.
#include "config/ZylUninstallLog.h"
#include "tests/support/TestSupport.h"

#include <string>
#include <utility>
#include <vector>

namespace samples {

// A golden file's bytes: fixtures are kept with LF line ends, the files
// themselves have CR LF.
inline std::string FixtureBytes(const std::wstring& name)
{
    std::string bytes;
    for (char c : testsupport::ReadBytes(testsupport::Fixture(L"config\\fixtures\\uninstalllog\\" + name))) {
        if (c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    return bytes;
}

using Line = std::pair<std::wstring, std::wstring>;

// A caption holding "]" and a non-ASCII text, so that section handling and
// encodings are both exercised.
inline const std::wstring ToolsPath = L"Suite>Tools [x64]>";
inline const std::wstring ToolsEntry = ToolsPath + L"\x7f" L"0";

inline std::vector<Line> RecordLines()
{
    const std::wstring eq = GetEscapedEqualSign();
    return {
        {L"C:\\Program Files\\Maker\\a" + eq + L"b.dll", UninstallRecordKind::MakeFileCopyKind(3)},
        {L"C:\\Program Files\\Maker", UninstallRecordKind::CreateFolder},
        {L"HKEY_LOCAL_MACHINE\x7fSoftware\\Maker\x7fREG64", UninstallRecordKind::CreateKey},
        {L"HKEY_LOCAL_MACHINE\x7fSoftware\\Maker\x7fPath\x7fstring\x7f" L"C:\\x" + eq + L"y\x7fREG64",
         UninstallRecordKind::Reg},
        {L"HKEY_CURRENT_USER\x7fSoftware\\Maker\\Old", UninstallRecordKind::OldVerCreateKey},
        {L"HKEY_CURRENT_USER\x7fSoftware\\Maker\\Old\x7fVer\x7fstring\x7f" L"1.0", UninstallRecordKind::OldVerReg},
        {L"C:\\Users\\Public\\Desktop\\\u5de5\u5177.lnk", UninstallRecordKind::Link},
        {L"C:\\Program Files\\Maker\\u.exe\x01/mode" + eq + L"quiet\x01" L"1\x01" L"0", UninstallRecordKind::Execute},
        {L"C:\\Maker\\a.ini\x01Main\x01Key\x01Val" + eq + L"ue\x01" L"1\x01" L"1", UninstallRecordKind::WriteInis},
        {L"MAKER_HOME\x01" L"C:\\Program Files\\Maker\x01" L"1", UninstallRecordKind::SystemEnvironment},
        {L"Software\\Maker\\Tools", UninstallRecordKind::OldVerKey},
    };
}

inline std::vector<Line> NamedValues()
{
    return {
        {UninstallLogValue::MainApp, L"C:\\Program Files\\Maker\\tools.exe"},
        {UninstallLogValue::Guid, L"{6B29FC40-CA47-1067-B31D-00DD010662DA}"},
        {UninstallLogValue::AppName, L"Maker \u5de5\u5177"},
        {UninstallLogValue::Version, L"2.0.1"},
        {UninstallLogValue::UninstallNodeIndex, L"2"},
    };
}

// The alias line of a 64-bit component without an alias caption.
inline Line OwnAliasLine()
{
    return {ToolsPath, ToolsEntry + GetX64Marker()};
}

// Writes the sample entry: lines in the order of an installation.
inline void WriteSampleEntry(ZylUninstallLog& log, bool withAliasLine)
{
    log.BeginEntry(ToolsEntry, false);
    if (withAliasLine) {
        log.SetValue(OwnAliasLine().first, OwnAliasLine().second);
    }
    for (const Line& line : RecordLines()) {
        log.SetValue(line.first, line.second);
    }
    for (const Line& line : NamedValues()) {
        log.SetValue(line.first, line.second);
    }
}

inline std::vector<std::wstring> JoinLines(const std::vector<Line>& lines)
{
    std::vector<std::wstring> joined;
    for (const Line& line : lines) {
        joined.push_back(line.first + L"=" + line.second);
    }
    return joined;
}

} // namespace samples
