#pragma once
// The items a component installs, as its package XML describes them: each
// kind has a container directly inside "ALL" ("FileGroups", "Registries",
// "ShortCuts" ...) whose item elements carry an "ID" that the component's
// include lists name. These readers serve the component installer: they
// find a container, read the item element the document is inside, turn a
// "Registry" element into registry item lines, expand path variables in item
// values and name the uninstall-log entry of a component or its alias.
//
// Missing elements give the defaults noted below; nothing is reported.
// Texts "decoded twice" are decoded once more after CMarkup's decoding,
// for values that the package escaped twice.
#include <cstdint>
#include <string>
#include <vector>

class CMarkup;
struct ComponentRecord;

struct FileGroupItem {
    // Set by the file-group step.
    std::wstring SourceFolder;
    std::wstring TargetDir;
    bool Shared = false;
    bool DeleteConfirm = false;
    bool Uninstall = true;
    // "Self-Registered".
    bool SelfRegistered = false;
    // 1 when missing or not a number.
    std::int32_t OverWrite = 1;
    bool SelfUnZip = false;
};

// All texts decoded twice.
struct ShortcutItem {
    std::wstring TargetFile;
    // "Caption", else "caption".
    std::wstring Caption;
    std::wstring IconFile;
    std::wstring StartIn;
    std::wstring Params;
    std::wstring LinkPath;
    bool Uninstall = true;
};

struct EnvironmentItem {
    std::wstring SysEnvVarName;
    std::wstring SysEnvVarValue;
    bool DeleteWhenUninstall = true;
    std::wstring OS;
};

// Texts except OS decoded twice.
struct ExecuteItem {
    std::wstring FileName;
    std::wstring Params;
    std::wstring OS;
    std::wstring ErrorLogFile;
    bool Wait = false;
    bool ShowWindow = false;
    bool ExecuteWhenUninstall = false;
};

// Texts except OS decoded twice.
struct AssociationItem {
    std::wstring ExtName;
    std::wstring ExtDesc;
    std::wstring DefIcon;
    std::wstring DefShellName;
    std::wstring NewShellName;
    std::wstring NewShellDesc;
    std::wstring NewShellCommand;
    std::wstring OS;
    bool Uninstall = false;
};

// Texts except OS decoded twice.
struct WriteIniItem {
    std::wstring IniFileName;
    std::wstring Section;
    std::wstring Ident;
    std::wstring Value;
    bool Uninstall = false;
    std::wstring WritePeriod;
    bool DeleteWhenUninstall = false;
    std::wstring OS;
};

// Separates the five fields of a registry item line: root name, key path,
// value name, type and data.
inline constexpr wchar_t RegistryLineSeparator = L'\x7f';

// Splits at every run of "*" (the package writes "***"); a leading run
// gives an empty first part, the default value's name.
std::vector<std::wstring> SplitAtAsterisks(const std::wstring& text);

// Puts the document inside the named container of "ALL"; false when "ALL"
// or the container is missing.
bool EnterSection(CMarkup& xml, const std::wstring& containerName);

// Read the item element that the document is inside.
FileGroupItem ReadFileGroupItem(CMarkup& xml);
ShortcutItem ReadShortcutItem(CMarkup& xml);
EnvironmentItem ReadEnvironmentItem(CMarkup& xml);
ExecuteItem ReadExecuteItem(CMarkup& xml);
AssociationItem ReadAssociationItem(CMarkup& xml);
WriteIniItem ReadWriteIniItem(CMarkup& xml);

// Appends the lines of the first "Registry" element at or after the current
// position (inside "Registries") whose "ID" is exactly id: a line of root,
// key and three empty fields for every nested "Key", and a line of root,
// key, name, type and expanded data for every "Value", in document order.
// Values whose text has fewer than three "*"-separated parts and items
// without a key are left out with a warning in the daily log.
void ReadRegistryItems(CMarkup& xml, const ComponentRecord& record, const std::wstring& id,
                       std::vector<std::wstring>& lines);
// The recursive step for the "Key" element at the current position.
void ReadRegistryKey(CMarkup& xml, const ComponentRecord& record, std::vector<std::wstring>& lines,
                     const std::wstring& rootName);
// The "Name"s of the "Key" elements that enclose (or are) the current "Key"
// or "Value" element, outermost first, joined by "\"; empty names add no
// level. The position is the same afterwards.
std::wstring FindFullKey(CMarkup& xml);

// Expands the path variables in the text with the component's context.
void ExpandPath(const ComponentRecord& record, std::wstring& text);

// The uninstall-log entry name of the component (empty alias) or of its
// alias: the tree path or alias with ">" ensured at its end, the flag
// separator and the digit of its hidden, shared and needed flags.
std::wstring MakeAliasPath(const ComponentRecord& record, const std::wstring& aliasCaption);
