// The registry steps of the component installer: registry items in their
// view, the old version's value and file associations.
#include "engine/ZylComponentInstaller.h"

#include "common/ConfigKeys.h"
#include "common/PathHelpers.h"
#include "common/RegistryRootNames.h"
#include "common/ZylInstallLog.h"
#include "common/ZylRegKey.h"
#include "config/ZylUninstallLog.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <cwctype>

namespace ck = ConfigKeys;

namespace {

const wchar_t kClassesRoot[] = L"HKEY_CLASSES_ROOT";
const wchar_t kStringType[] = L"string";

// Neighbouring separators are not merged, so an empty field keeps its place. CreateRegistryItem
// reads the fields by position and would otherwise take a type for a name.
std::vector<std::wstring> SplitLine(const std::wstring& line)
{
    std::vector<std::wstring> fields;
    boost::algorithm::split(fields, line, [](wchar_t c) { return c == RegistryLineSeparator; });
    return fields;
}

// The leading decimal number of a DWORD text (blanks before it skipped,
// reading stops at the first non-digit); false without a digit or beyond
// 32 bits.
bool ParseDwordText(const std::wstring& text, DWORD& value)
{
    // " 42abc" gives 42 and "0x10" gives 0, while "-1", "abc" and "4294967296" are refused. On
    // false the caller's value is left untouched.
    std::size_t at = 0;
    while (at < text.size() && std::iswspace(text[at])) {
        ++at;
    }
    if (at == text.size() || text[at] < L'0' || text[at] > L'9') {
        return false;
    }
    std::uint64_t number = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        number = number * 10 + static_cast<unsigned>(text[at] - L'0');
        // Tested after each digit, so the number is at most 4294967295 before the next
        // multiplication and the 64-bit variable cannot overflow.
        if (number > 0xFFFFFFFFull) {
            return false;
        }
    }
    value = static_cast<DWORD>(number);
    return true;
}

// The key path's levels: "a\b\c" gives "a", "a\b", "a\b\c" (empty parts
// kept as the path grows).
std::vector<std::wstring> KeyLevels(const std::wstring& keyPath)
{
    std::vector<std::wstring> parts;
    boost::algorithm::split(parts, keyPath, [](wchar_t c) { return c == L'\\'; });
    std::vector<std::wstring> levels;
    std::wstring path;
    for (const std::wstring& part : parts) {
        // Parents come before their children, which lets WriteOldVerRegistry create and record
        // each missing level on its own.
        path = path.empty() ? part : path + L"\\" + part;
        levels.push_back(path);
    }
    return levels;
}

// A string value's record, without a view.
RegValueRecord StringValueRecord(const std::wstring& rootName, const std::wstring& keyPath, const std::wstring& name,
                                 const std::wstring& value)
{
    // The view keeps its default. WriteOldVerRegistry sets it before each use; the association
    // records go without one.
    RegValueRecord record;
    record.rootName = rootName;
    record.keyPath = keyPath;
    record.valueName = name;
    record.type = kStringType;
    record.value = value;
    return record;
}

} // namespace

// Gathers the lines of all included items first, then writes the whole set once for each view that
// applies.
void ZylComponentInstaller::createRegistryByXml()
{
    if (record.IncludeRegistry.empty() || !xml || !EnterSection(*xml, ck::XmlRegistries)) {
        return;
    }
    std::vector<std::wstring> lines;
    for (const std::wstring& id : record.IncludeRegistry) {
        // Each id is searched from the start of the section, so the order of the ids need not
        // follow the document.
        xml->ResetMainPos();
        ReadRegistryItems(*xml, record, id, lines);
    }
    // A component that is not x64 gets the 32-bit pass alone. An x64 one gets the 64-bit pass
    // alone if RegistryViewFlag is set, otherwise both, the 32-bit one first.
    if (!record.IsX64 || !record.RegistryViewFlag) {
        CreateRegistryItem(lines, false);
    }
    if (record.IsX64) {
        CreateRegistryItem(lines, true);
    }
}

// A line holds root, key, name, type and value in that order; one with fewer than five fields is
// passed over. Keys and values get separate records, both carrying the view, so that each pass can
// be undone in its own part of the registry.
void ZylComponentInstaller::CreateRegistryItem(const std::vector<std::wstring>& lines, bool x64)
{
    const RecordView view = x64 ? RecordView::Reg64 : RecordView::Reg32;
    bool recorded = false;
    for (const std::wstring& line : lines) {
        const std::vector<std::wstring> fields = SplitLine(line);
        if (fields.size() < 5) {
            continue;
        }
        const std::wstring& rootName = fields[0];
        HKEY root = nullptr;
        // An unknown name would land in HKEY_CLASSES_ROOT.
        if (!FindRegistryRoot(rootName, root)) {
            GetInstallLog()->Warning(L"Registry item with unknown root %ls skipped", rootName.c_str());
            continue;
        }
        const std::wstring& keyPath = fields[1];
        const std::wstring& name = fields[2];
        const std::wstring& type = fields[3];
        const std::wstring& value = fields[4];
        ZylRegKey reg(root, KEY_ALL_ACCESS | (x64 ? KEY_WOW64_64KEY : 0));
        // Only a key that was missing and has been made here is recorded; one that was there
        // before gets no record and is not counted as this component's.
        if (!reg.KeyExists(keyPath) && reg.CreateKey(keyPath)) {
            Record(MakeRegKeyRecordData(rootName, keyPath, view), UninstallRecordKind::CreateKey);
            recorded = true;
        }
        // Such a line asks for the key alone. An empty name together with a type or value goes on
        // and sets the key's default value.
        if (name.empty() && type.empty() && value.empty()) {
            continue;
        }
        if (!reg.Open(keyPath)) {
            continue;
        }
        if (type == ck::XmlDword && !value.empty()) {
            DWORD number = 0;
            if (!ParseDwordText(value, number)) {
                GetInstallLog()->Warning(L"Registry DWORD %ls of %ls is not a 32-bit number, skipped", value.c_str(),
                                         keyPath.c_str());
                // Leaves before the record is written, so a refused number does not appear in the
                // log as a value that was set.
                continue;
            }
            reg.SetDword(name, number);
        } else {
            // Text values lose a closing backslash: "C:\App\" is stored as "C:\App".
            reg.SetString(name, RemoveBackslash(value));
        }
        reg.Close();
        Record(MakeRegLineRecordData(line, view), UninstallRecordKind::Reg);
        recorded = true;
    }
    if (recorded) {
        log->Save();
    }
}

void ZylComponentInstaller::WriteOldVerRegistry(const std::wstring& rootName, const std::wstring& keyPath,
                                                const std::wstring& name, const std::wstring& value)
{
    HKEY root = HKEY_CLASSES_ROOT;
    FindRegistryRoot(rootName, root);
    ZylRegKey reg(root, KEY_ALL_ACCESS | KEY_WOW64_32KEY);
    const std::vector<std::wstring> levels = KeyLevels(keyPath);
    // Each level is tested by itself, so for "Software\A\B" with "Software" present two keys are
    // made and two recorded.
    for (const std::wstring& level : levels) {
        if (!reg.KeyExists(level) && reg.CreateKey(level)) {
            Record(MakeRegKeyRecordData(rootName, level, RecordView::Reg32), UninstallRecordKind::CreateKey);
        }
    }
    // One record object serves both rounds; its view is changed before each use.
    RegValueRecord valueRecord = StringValueRecord(rootName, keyPath, name, value);
    // In this round the value is recorded only if the key could be opened, so the record stands
    // for an attempted write.
    if (reg.Open(keyPath, true)) {
        reg.SetString(name, value);
        reg.Close();
        valueRecord.view = RecordView::Reg32;
        Record(MakeRegValueRecordData(valueRecord), UninstallRecordKind::Reg);
    }
    for (const std::wstring& level : levels) {
        if (!reg.KeyExists(level) && reg.CreateKey(level)) {
            Record(MakeRegKeyRecordData(rootName, level, RecordView::Unspecified),
                   UninstallRecordKind::OldVerCreateKey);
        }
    }
    if (reg.Open(keyPath, true)) {
        reg.SetString(name, value);
        reg.Close();
    }
    // Set back explicitly, as the first round may have left Reg32 in it.
    valueRecord.view = RecordView::Unspecified;
    Record(MakeRegValueRecordData(valueRecord), UninstallRecordKind::OldVerReg);
    // Saved without a flag, since the record just above is made on every call.
    log->Save();
}

void ZylComponentInstaller::createAssociateByXml()
{
    ForEachItem(ck::XmlAssociations, ck::XmlAssociation, record.IncludeAssociation, [this](const std::wstring&) {
        AssociationItem item = ReadAssociationItem(*xml);
        Expand(item.DefIcon);
        Expand(item.NewShellCommand);
        CreateAssociation(item);
    });
}

// Builds the chain from extension to program identifier, icon, shell, verb and command. Each step
// runs only if all before it succeeded, and false means the chain broke off; keys and values made
// up to then remain.
bool ZylComponentInstaller::CreateAssociation(const AssociationItem& item)
{
    // Without an extension the program identifier would be "Files", without
    // a verb the command would become the shell key's default.
    if (item.ExtName.empty() || item.NewShellName.empty()) {
        GetInstallLog()->Warning(L"Association without extension or verb skipped: %ls", item.ExtName.c_str());
        return false;
    }
    bool recorded = false;
    const bool uninstall = item.Uninstall;
    // The first character, the dot, is dropped: ".abc" gives "abcFiles". The check above also
    // matters here, because substr(1) throws on an empty text.
    const std::wstring progId = item.ExtName.substr(1) + L"Files";
    const std::wstring shellKey = progId + ck::ShellSubkey;
    const std::wstring verbKey = shellKey + L"\\" + item.NewShellName;
    const std::wstring commandKey = verbKey + ck::CommandSubkey;
    // The extension's default value names the program identifier, which is what ties the two keys
    // together. Each key is ensured before its value is set, since SetAssociationValue does not
    // create one.
    bool complete = EnsureAssociationKey(item.ExtName, uninstall, recorded) &&
                    SetAssociationValue(item.ExtName, std::wstring(), progId, uninstall, recorded) &&
                    EnsureAssociationKey(progId, uninstall, recorded);
    if (complete && !item.DefIcon.empty()) {
        const std::wstring iconKey = progId + ck::DefaultIconSubkey;
        complete = EnsureAssociationKey(iconKey, uninstall, recorded) &&
                   SetAssociationValue(iconKey, std::wstring(), item.DefIcon, uninstall, recorded);
    }
    complete = complete && EnsureAssociationKey(shellKey, uninstall, recorded);
    // Without a default verb the shell key's default value is left as it is.
    if (complete && !item.DefShellName.empty()) {
        complete = SetAssociationValue(shellKey, std::wstring(), item.DefShellName, uninstall, recorded);
    }
    complete = complete && EnsureAssociationKey(verbKey, uninstall, recorded) &&
               SetAssociationValue(verbKey, std::wstring(), item.NewShellDesc, uninstall, recorded) &&
               EnsureAssociationKey(commandKey, uninstall, recorded) &&
               SetAssociationValue(commandKey, std::wstring(), item.NewShellCommand, uninstall, recorded);
    // Saved even if the chain broke off, so that the keys and values already made are in the log.
    if (recorded) {
        log->Save();
    }
    return complete;
}

// An existing key counts as success but is not recorded, as it was not made here. The recorded
// flag is only ever raised, so it gathers the outcome of all the steps of one association.
bool ZylComponentInstaller::EnsureAssociationKey(const std::wstring& path, bool uninstall, bool& recorded)
{
    ZylRegKey reg(HKEY_CLASSES_ROOT, KEY_ALL_ACCESS);
    if (reg.KeyExists(path)) {
        return true;
    }
    if (!reg.CreateKey(path)) {
        return false;
    }
    if (uninstall) {
        Record(MakeRegKeyRecordData(kClassesRoot, path, RecordView::Unspecified), UninstallRecordKind::CreateKey);
        recorded = true;
    }
    return true;
}

// Needs an existing key and returns false if it cannot be opened. CreateAssociation passes an
// empty name throughout, which addresses the key's default value.
bool ZylComponentInstaller::SetAssociationValue(const std::wstring& path, const std::wstring& name,
                                                const std::wstring& value, bool uninstall, bool& recorded)
{
    ZylRegKey reg(HKEY_CLASSES_ROOT, KEY_ALL_ACCESS);
    if (!reg.Open(path)) {
        return false;
    }
    reg.SetString(name, value);
    if (uninstall) {
        Record(MakeRegValueRecordData(StringValueRecord(kClassesRoot, path, name, value)), UninstallRecordKind::Reg);
        recorded = true;
    }
    return true;
}
