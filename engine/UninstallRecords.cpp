#include "engine/UninstallRecords.h"

#include "common/RegistryRootNames.h"
#include "common/ZylInstallLog.h"
#include "common/ZylRegKey.h"
#include "config/ZylUninstallLog.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/split.hpp>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

const wchar_t EscapeCharacter = L'\x02';
const wchar_t OldVersionPlaceholder[] = L"%OLDVERVALUE%";

std::vector<std::wstring> SplitFields(const std::wstring& data, wchar_t separator)
{
    std::vector<std::wstring> fields;
    // Adjacent separators are not merged, so a field keeps its position even when one before it is
    // empty: "a", separator, separator, "b" gives three fields. Empty data gives one empty field,
    // which the count checks then refuse.
    boost::algorithm::split(fields, data, [separator](wchar_t c) { return c == separator; });
    return fields;
}

std::vector<std::wstring> SplitDecoded(const std::wstring& data, wchar_t separator)
{
    // Unescaping before the split cannot add a field, because the escape turns into "=", which is
    // neither separator.
    return SplitFields(UnescapeRecordData(data), separator);
}

// The warning of a damaged record, its separators shown as "|" so that the
// daily log stays readable.
bool RejectRecord(const wchar_t* kind, const std::wstring& data)
{
    std::wstring shown = UnescapeRecordData(data);
    for (wchar_t& c : shown) {
        if (c == RecordFieldSeparator || c == RegistryFieldSeparator) {
            c = L'|';
        }
    }
    GetInstallLog()->WriteWarning(std::wstring(L"Damaged uninstall record skipped: ") + kind + L" " + shown);
    return false;
}

// True when the key path names a key below the root, not the root itself.
bool NamesSubKey(const std::wstring& keyPath)
{
    return !ZylRegKey::NormalizePath(keyPath).empty();
}

HKEY LookUpRoot(const std::wstring& name)
{
    HKEY root = HKEY_CLASSES_ROOT;
    return FindRegistryRoot(name, root) ? root : HKEY_CLASSES_ROOT;
}

RecordView ViewOfField(const std::wstring& field)
{
    return field == RegistryView64Marker ? RecordView::Reg64 : RecordView::Reg32;
}

std::wstring WithView(const std::wstring& data, RecordView view)
{
    if (view == RecordView::Unspecified) {
        return data;
    }
    // The marker holds no "=", so it can follow data that is already escaped.
    return data + RegistryFieldSeparator + RecordViewMarker(view);
}

std::wstring Flag(bool value)
{
    return value ? L"1" : L"0";
}

bool ParseKey(const wchar_t* kind, const std::wstring& data, bool withView, RegKeyRecord& record)
{
    const std::vector<std::wstring> fields = SplitDecoded(data, RegistryFieldSeparator);
    // The count is tested first because fields[1] exists only with two or more fields. An empty
    // key path is refused so that no undo step gets a record that names the root itself.
    if (fields.size() < 2 || !NamesSubKey(fields[1])) {
        return RejectRecord(kind, data);
    }
    // Starting from a fresh record keeps a view from an earlier parse out of one that carries
    // none.
    record = RegKeyRecord();
    record.rootName = fields[0];
    record.root = LookUpRoot(fields[0]);
    record.keyPath = fields[1];
    if (withView && fields.size() == 3) {
        record.view = ViewOfField(fields[2]);
    }
    return true;
}

bool ParseValue(const wchar_t* kind, const std::wstring& data, bool withView, RegValueRecord& record)
{
    const std::vector<std::wstring> fields = SplitDecoded(data, RegistryFieldSeparator);
    if (fields.size() < 3 || !NamesSubKey(fields[1])) {
        return RejectRecord(kind, data);
    }
    record = RegValueRecord();
    record.rootName = fields[0];
    record.root = LookUpRoot(fields[0]);
    record.keyPath = fields[1];
    record.valueName = fields[2];
    // Type and value are optional: root, key and name are enough to find the value, and the two
    // stay empty when they are absent.
    if (fields.size() > 3) {
        record.type = fields[3];
    }
    if (fields.size() > 4) {
        record.value = fields[4];
    }
    // Root, key, name, type and value make five fields, so a view can only be the sixth. With five
    // fields the view stays Unspecified.
    if (withView && fields.size() == 6) {
        record.view = ViewOfField(fields[5]);
    }
    return true;
}

} // namespace

std::wstring EscapeRecordData(const std::wstring& text)
{
    std::wstring data = text;
    for (wchar_t& c : data) {
        if (c == L'=') {
            c = EscapeCharacter;
        }
    }
    return data;
}

std::wstring UnescapeRecordData(const std::wstring& data)
{
    std::wstring text = data;
    for (wchar_t& c : text) {
        if (c == EscapeCharacter) {
            c = L'=';
        }
    }
    return text;
}

bool SplitRecordLine(const std::wstring& line, std::wstring& data, std::wstring& kind)
{
    // Data is escaped, so the first "=" is the one before the kind: the path "C:\a=b" is stored
    // with \x02 in place of its "=", and the line splits behind "b".
    const std::size_t equal = line.find(L'=');
    if (equal == std::wstring::npos) {
        return false;
    }
    data = line.substr(0, equal);
    kind = line.substr(equal + 1);
    return true;
}

std::wstring RecordViewMarker(RecordView view)
{
    switch (view) {
    case RecordView::Reg32:
        return RegistryView32Marker;
    case RecordView::Reg64:
        return RegistryView64Marker;
    default:
        return std::wstring();
    }
}

std::wstring MakePathRecordData(const std::wstring& path)
{
    return EscapeRecordData(path);
}

std::wstring MakeRegKeyRecordData(const std::wstring& rootName, const std::wstring& keyPath, RecordView view)
{
    return WithView(EscapeRecordData(rootName + RegistryFieldSeparator + keyPath), view);
}

std::wstring MakeRegValueRecordData(const RegValueRecord& record)
{
    const wchar_t s = RegistryFieldSeparator;
    return MakeRegLineRecordData(
        record.rootName + s + record.keyPath + s + record.valueName + s + record.type + s + record.value,
        record.view);
}

std::wstring MakeRegLineRecordData(const std::wstring& line, RecordView view)
{
    return WithView(EscapeRecordData(line), view);
}

std::wstring MakeExecuteRecordData(const std::wstring& file, const std::wstring& parameters, bool wait, bool show)
{
    const wchar_t s = RecordFieldSeparator;
    return EscapeRecordData(file + s + parameters + s + Flag(wait) + s + Flag(show));
}

std::wstring MakeWriteIniRecordData(const WriteIniItem& item, IniValueMade made)
{
    const wchar_t s = RecordFieldSeparator;
    return EscapeRecordData(item.IniFileName + s + item.Section + s + item.Ident + s + item.Value + s +
                            item.WritePeriod + s + Flag(item.DeleteWhenUninstall) + s +
                            std::to_wstring(static_cast<int>(made)));
}

std::wstring MakeEnvironmentRecordData(const std::wstring& name, const std::wstring& value, bool deleteWhenUninstall)
{
    const wchar_t s = RecordFieldSeparator;
    return EscapeRecordData(name + s + value + s + Flag(deleteWhenUninstall));
}

bool ParseEnvironmentRecord(const std::wstring& data, EnvironmentItem& item)
{
    const std::vector<std::wstring> fields = SplitDecoded(data, RecordFieldSeparator);
    if (fields.size() < 3) {
        return RejectRecord(UninstallRecordKind::SystemEnvironment, data);
    }
    item = EnvironmentItem();
    item.SysEnvVarName = fields[0];
    item.SysEnvVarValue = fields[1];
    item.DeleteWhenUninstall = fields[2] == L"1";
    return true;
}

bool ParseWriteIniRecord(const std::wstring& data, WriteIniItem& item, int* made)
{
    const std::vector<std::wstring> fields = SplitDecoded(data, RecordFieldSeparator);
    if (fields.size() < 6) {
        return RejectRecord(UninstallRecordKind::WriteInis, data);
    }
    item = WriteIniItem();
    item.IniFileName = fields[0];
    item.Section = fields[1];
    item.Ident = fields[2];
    item.Value = fields[3];
    item.WritePeriod = fields[4];
    item.DeleteWhenUninstall = fields[5] == L"1";
    if (made) {
        const std::wstring& field = fields.size() > 6 ? fields[6] : std::wstring();
        *made = field.size() == 1 && field[0] >= L'0' && field[0] <= L'3' ? field[0] - L'0' : -1;
    }
    return true;
}

bool ParseExecuteRecord(const std::wstring& data, const std::wstring& oldVersionValue, ExecuteItem& item)
{
    const std::vector<std::wstring> fields = SplitDecoded(data, RecordFieldSeparator);
    // The count must match exactly: a separator inside the parameters would shift the two flags,
    // so such a record is refused rather than run with wrong ones.
    if (fields.size() != 4) {
        GetInstallLog()->WriteWarning(L"Uninstall Execute Param Error");
        return false;
    }
    item = ExecuteItem();
    item.FileName = fields[0];
    item.Params = fields[1];
    // The placeholder is replaced after the split, so a separator in oldVersionValue cannot move
    // the fields. An empty oldVersionValue just removes the placeholder.
    boost::algorithm::ireplace_all(item.Params, OldVersionPlaceholder, oldVersionValue);
    item.Wait = fields[2] == L"1";
    item.ShowWindow = fields[3] == L"1";
    return true;
}

bool ParseRegValueRecord(const std::wstring& data, RegValueRecord& record)
{
    return ParseValue(UninstallRecordKind::Reg, data, true, record);
}

bool ParseOldVerRegValueRecord(const std::wstring& data, RegValueRecord& record)
{
    return ParseValue(UninstallRecordKind::OldVerReg, data, false, record);
}

bool ParseRegKeyRecord(const std::wstring& data, RegKeyRecord& record)
{
    return ParseKey(UninstallRecordKind::CreateKey, data, true, record);
}

bool ParseOldVerRegKeyRecord(const std::wstring& data, RegKeyRecord& record)
{
    return ParseKey(UninstallRecordKind::OldVerCreateKey, data, false, record);
}

bool ParsePathRecord(const std::wstring& data, PathRecord& record)
{
    const std::wstring path = UnescapeRecordData(data);
    if (path.empty()) {
        return RejectRecord(L"path", data);
    }
    record.path = path;
    return true;
}

int ParseFileCopyFlags(const std::wstring& kind)
{
    const std::size_t prefix = std::wstring(UninstallRecordKind::FileCopy).size();
    // Only the length of the prefix is used, so the caller must have made sure that the kind
    // begins with it. "FileCopy" alone carries no number and gets the default.
    if (kind.size() <= prefix) {
        return UninstallRecordKind::FileUninstall;
    }
    const wchar_t* start = kind.c_str() + prefix;
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but does not clear it, so an old ERANGE would otherwise spoil
    // a good number.
    errno = 0;
    const long long number = std::wcstoll(start, &end, 10);
    // Reading 64 bits wide lets the range test see what a cast would hide: 4294967297 would turn
    // into 1, but gives the default here.
    if (end == start || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        return UninstallRecordKind::FileUninstall;
    }
    return static_cast<int>(number);
}
