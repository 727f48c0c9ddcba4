#pragma once
// The uninstall log: for each installed component an entry of lines that
// record what the installer changed, so that a removal can undo exactly that.
// Stored logs of earlier installations rely on every name, kind and
// separator below.
//
// An entry is named by the component's MakeRealIdent text (tree path ending
// in ">", U+007F, the flag digit). Its lines are key/value pairs of three
// sorts: named values (key = a name of UninstallLogValue), record lines
// (key = the record's data, value = its kind of UninstallRecordKind) and
// alias lines (key = a tree path or an alias caption, value = an entry name
// or tree path, perhaps followed by GetX64Marker()). Record data never holds
// "=": writers put GetEscapedEqualSign() in its place and readers turn it
// back. Fields inside data are separated by U+0001 (programs, INI writes,
// environment) or U+007F (registry); flags are the digits 0 and 1.
//
// Logs come from ZylUninstallLogFactory, which owns them; nothing here
// throws, and no log is synchronised (one thread at a time).
#include "common/SharedConstants.h"

#include <string>
#include <vector>

// The kinds of record lines (the value side), compared ignoring case.
namespace UninstallRecordKind {

// Followed by the decimal sum of the file group's FileCopy flags.
inline constexpr const wchar_t* FileCopy = SharedConstants::RecordFileCopy;
inline constexpr const wchar_t* CreateFolder = SharedConstants::RecordCreateFolder;
inline constexpr wchar_t CreateKey[] = L"CreateKey";
inline constexpr wchar_t Reg[] = L"REG";
inline constexpr wchar_t OldVerCreateKey[] = L"OldVerCreateKey";
inline constexpr wchar_t OldVerReg[] = L"OldVerREG";
inline constexpr const wchar_t* Link = SharedConstants::RecordLink;
inline constexpr wchar_t Execute[] = L"Execute";
inline constexpr wchar_t WriteInis[] = L"WriteINIs";
inline constexpr wchar_t SystemEnvironment[] = L"SystemEnvironment";
inline constexpr wchar_t OldVerKey[] = L"OldVerKey";

// FileCopy flags, the bits of the number behind "FileCopy".
inline constexpr int FileShared = 1;
inline constexpr int FileUninstall = 2;
inline constexpr int FileSelfRegistered = 4;
inline constexpr int FileDeleteConfirm = 8;

// "FileCopy" followed by the flags in decimal.
std::wstring MakeFileCopyKind(int flags);
// True when the kind contains "FileCopy", ignoring case.
bool IsFileCopyKind(const std::wstring& kind);

} // namespace UninstallRecordKind

// Names of the named values of an entry.
namespace UninstallLogValue {

inline constexpr wchar_t MainApp[] = L"MainApp";
inline constexpr wchar_t Guid[] = L"GUID";
inline constexpr wchar_t AppName[] = L"AppName";
inline constexpr wchar_t Version[] = L"Version";
inline constexpr wchar_t SubProduct[] = L"SubProduct";
inline constexpr wchar_t ModuleName[] = L"ModuleName";
inline constexpr wchar_t ModuleVersion[] = L"ModuleVersion";
inline constexpr wchar_t UninstallNodeIndex[] = L"UninstallNodeIndex";

} // namespace UninstallLogValue

// U+0002, which stands for "=" in record data.
std::wstring GetEscapedEqualSign();
// U+007F followed by "x64": appended to an alias value of a 64-bit component.
std::wstring GetX64Marker();

// Text tests of the log's searches, ignoring case in the process's current
// locale. FindIgnoringCase gives the position of the first occurrence at or
// after from, or npos.
std::size_t FindIgnoringCase(const std::wstring& text, const std::wstring& part, std::size_t from = 0);
bool ContainsIgnoringCase(const std::wstring& text, const std::wstring& part);
bool EqualsIgnoringCase(const std::wstring& a, const std::wstring& b);

// The entry name with every " Build ..." part dropped: repeatedly, the first
// "Build" (ignoring case) is removed together with the character before it
// and everything up to, but not including, the next ">". A "Build" without a
// ">" after it cuts the name there; one at the very start has no character
// before it to remove.
std::wstring StripBuildSuffix(const std::wstring& name);

class ZylUninstallLog {
public:
    virtual ~ZylUninstallLog() = default;

    // Makes the entry current for SetValue and HasValue. With moveToEnd an
    // existing entry of that name moves to the end of the log, its lines in
    // order, and the log is saved.
    virtual void BeginEntry(const std::wstring& name, bool moveToEnd) = 0;
    // The key's value in the entry; defaultValue when either is missing.
    virtual std::wstring GetValue(const std::wstring& entry, const std::wstring& key,
                                  const std::wstring& defaultValue) = 0;
    // Sets the key in the current entry (created at the end when missing).
    virtual void SetValue(const std::wstring& key, const std::wstring& value) = 0;
    // "key=value" for each line of the entry, in order; empty when missing.
    virtual std::vector<std::wstring> GetEntryLines(const std::wstring& entry) = 0;
    // The entry's keys in order.
    virtual std::vector<std::wstring> GetEntryKeys(const std::wstring& entry) = 0;
    // The names of all entries in order.
    virtual std::vector<std::wstring> GetEntries() = 0;
    virtual bool IsEmpty() = 0;
    // Writes the whole log to disk; failures are logged, not reported.
    virtual void Save() = 0;
    // Removes every entry of exactly that name, in memory.
    virtual void RemoveEntry(const std::wstring& name) = 0;
    // The name of the entry that holds the component with that caption (a
    // tree path ending in ">" or an entry name) or alias caption; sets isX64
    // from the alias line that led there.
    virtual std::wstring FindEntry(const std::wstring& caption, const std::wstring& aliasCaption, bool& isX64) = 0;
    virtual bool IsXmlFormat() const = 0;
    // The number of lines of the entry; 0 when missing.
    virtual int GetValueCount(const std::wstring& entry) = 0;
    // True when the key has a non-empty value in the current entry.
    virtual bool HasValue(const std::wstring& key) = 0;
    // Makes the file's twin a copy of the file written by the last Save.
    virtual void SyncBackup() = 0;
    // Chooses UTF-8 or the ANSI code page for later saves.
    virtual void SetUtf8(bool utf8) = 0;
};
