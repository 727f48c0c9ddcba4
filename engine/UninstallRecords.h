#pragma once
// The data of every uninstall-log record kind, built by the installer's
// steps and parsed by the undo steps, in one place so the two sides cannot
// drift apart. A record line's key is its data, its value the kind
// (UninstallRecordKind).
//
// Builders escape "=" in every kind's data (GetEscapedEqualSign), because
// the log's INI form splits a line at its first "=". Parsers turn the escape
// back in every kind, so data that earlier builds left unescaped (and that
// holds no "=") reads the same. Fields are split at every separator, empty
// fields kept. A damaged record (too few fields, an empty key path or file
// path) is reported as a warning in the daily log and parsed as a failure:
// the caller skips it.
#include "config/ComponentItems.h"
#include "engine/IniFileValue.h"

#include <windows.h>

#include <string>
#include <vector>

// Field separators inside record data.
inline constexpr wchar_t RecordFieldSeparator = L'\x01';
inline constexpr wchar_t RegistryFieldSeparator = L'\x7f';

// The view marker behind a registry record's data.
inline constexpr wchar_t RegistryView32Marker[] = L"REG32";
inline constexpr wchar_t RegistryView64Marker[] = L"REG64";

// Which view a registry record names. Unspecified: the record carries no
// view field (associations, old-version values, logs of earlier builds);
// the undo step then follows the component's 64-bit flag.
enum class RecordView {
    Unspecified,
    Reg32,
    Reg64,
};

// "=" replaced by the escape character, and back.
std::wstring EscapeRecordData(const std::wstring& text);
std::wstring UnescapeRecordData(const std::wstring& data);

// A log line "data=kind" (GetEntryLines) split at its first "="; false when
// the line holds none.
bool SplitRecordLine(const std::wstring& line, std::wstring& data, std::wstring& kind);

// The marker text of a view; empty for Unspecified.
std::wstring RecordViewMarker(RecordView view);

// "CreateKey", "OldVerCreateKey".
struct RegKeyRecord {
    // As stored; the undo step reports left-over keys with it.
    std::wstring rootName;
    // The root of rootName; HKEY_CLASSES_ROOT for a name not in the table,
    // where an installation of an earlier build wrote it.
    HKEY root = HKEY_CLASSES_ROOT;
    std::wstring keyPath;
    RecordView view = RecordView::Unspecified;
};

// "REG", "OldVerREG".
struct RegValueRecord {
    std::wstring rootName;
    HKEY root = HKEY_CLASSES_ROOT;
    std::wstring keyPath;
    std::wstring valueName;
    // "string", "DWORD" ... as the package wrote it.
    std::wstring type;
    std::wstring value;
    RecordView view = RecordView::Unspecified;
};

// "FileCopy" + flags, "CreateFolder", "LNK", "OldVerKey": one path (or key
// path) each.
struct PathRecord {
    std::wstring path;
};

// Builders: each gives the record's data, ready to be the key of its line.
// A file, folder or shortcut path, or the old version's key text.
std::wstring MakePathRecordData(const std::wstring& path);
// root 0x7F key, then 0x7F and the view marker unless Unspecified.
std::wstring MakeRegKeyRecordData(const std::wstring& rootName, const std::wstring& keyPath, RecordView view);
// root 0x7F key 0x7F name 0x7F type 0x7F value, then 0x7F and the marker
// unless Unspecified.
std::wstring MakeRegValueRecordData(const RegValueRecord& record);
// The same from a registry item line (the five fields joined by 0x7F, kept
// as they are, whatever they hold).
std::wstring MakeRegLineRecordData(const std::wstring& line, RecordView view);
// file 0x01 parameters 0x01 wait 0x01 show (flags as 0 or 1).
std::wstring MakeExecuteRecordData(const std::wstring& file, const std::wstring& parameters, bool wait, bool show);
// file 0x01 section 0x01 ident 0x01 value 0x01 WritePeriod 0x01 DeleteWhenUninstall
// 0x01 what the write made in the file (the number of an IniValueMade; an
// older installer made the whole file anew).
std::wstring MakeWriteIniRecordData(const WriteIniItem& item, IniValueMade made = IniValueMade::File);
// name 0x01 value 0x01 DeleteWhenUninstall.
std::wstring MakeEnvironmentRecordData(const std::wstring& name, const std::wstring& value, bool deleteWhenUninstall);

// Parsers: false (with a warning) for a damaged record.
// "SystemEnvironment": at least 3 fields; fills the name, the
// value and DeleteWhenUninstall (set only by "1").
bool ParseEnvironmentRecord(const std::wstring& data, EnvironmentItem& item);
// "WriteINIs": at least 6 fields; fills IniFileName,
// Section, Ident, Value, WritePeriod and DeleteWhenUninstall, and made with
// the seventh field, or -1 when the record has none (an older installer's).
bool ParseWriteIniRecord(const std::wstring& data, WriteIniItem& item, int* made = nullptr);
// "Execute": exactly 4 fields ("Uninstall Execute Param Error" otherwise);
// every "%OLDVERVALUE%" (any case) in the parameters becomes
// oldVersionValue; Wait and ShowWindow set only by "1".
bool ParseExecuteRecord(const std::wstring& data, const std::wstring& oldVersionValue, ExecuteItem& item);
// "REG": at least 3 fields and a key path; with exactly 6 fields the sixth
// is the view (Reg64 only for "REG64", else Reg32).
bool ParseRegValueRecord(const std::wstring& data, RegValueRecord& record);
// "OldVerREG": at least 3 fields and a key path; no view field.
bool ParseOldVerRegValueRecord(const std::wstring& data, RegValueRecord& record);
// "CreateKey": at least 2 fields and a key path; with exactly 3 fields the
// third is the view (Reg64 only for "REG64", else Reg32).
bool ParseRegKeyRecord(const std::wstring& data, RegKeyRecord& record);
// "OldVerCreateKey": at least 2 fields and a key path; no view field.
bool ParseOldVerRegKeyRecord(const std::wstring& data, RegKeyRecord& record);
// "FileCopy", "CreateFolder", "LNK", "OldVerKey": a path that is not empty.
bool ParsePathRecord(const std::wstring& data, PathRecord& record);

// The FileCopy flags of a kind: the text after "FileCopy" read as a signed
// decimal number (leading blanks and a sign allowed, reading stops at the
// first non-digit); 2 (Uninstall) when no number can be read or it leaves
// the 32-bit range.
int ParseFileCopyFlags(const std::wstring& kind);
