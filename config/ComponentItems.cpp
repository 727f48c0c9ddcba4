/*
 * Turns the item elements of a package's XML into plain structs and registry lines. EnterSection
 * puts the document inside a container, and the item readers then fetch the children of the
 * element it is inside. ReadRegistryItems walks its nested keys itself, with ReadRegistryKey
 * recursing, FindFullKey building the path and SplitAtAsterisks cutting up the values. They share
 * the one position kept in the CMarkup object, so each step into an element needs its matching
 * step out. ExpandPath and MakeAliasPath use the component record alone and do not touch the
 * document.
 */
#include "config/ComponentItems.h"

#include "common/ConfigKeys.h"
#include "common/PathVariables.h"
#include "common/StringHelpers.h"
#include "common/ZylInstallLog.h"
#include "config/ComponentRecord.h"
#include "config/Markup.h"
#include "config/ProductInfo.h"

namespace {

namespace ck = ConfigKeys;

constexpr wchar_t kLowerCaseCaption[] = L"caption";
// Names the slot in which FindFullKey saves its position; another save under this name before the
// restore would replace it.
constexpr wchar_t kFullKeyPosition[] = L"FindFullKey";

// Writes four separators even when fields are empty, so a reader can rely on each field's place.
std::wstring MakeLine(const std::wstring& root, const std::wstring& key, const std::wstring& name,
                      const std::wstring& type, const std::wstring& data)
{
    const wchar_t sep = RegistryLineSeparator;
    return root + sep + key + sep + name + sep + type + sep + data;
}

} // namespace

// "a***b***c" gives "a", "b" and "c"; "***b***c" gives an empty part, "b" and "c". A text without
// an asterisk, even an empty one, comes back as a single part. Since a whole run is one separator,
// an empty part can only be the first or the last.
std::vector<std::wstring> SplitAtAsterisks(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t star = text.find(L'*', start);
        if (star == std::wstring::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, star - start));
        start = text.find_first_not_of(L'*', star);
        if (start == std::wstring::npos) {
            // The text ends in asterisks. The empty last part lets "a***b***" count as three
            // parts, a value with empty data.
            parts.emplace_back();
            return parts;
        }
    }
}

bool EnterSection(CMarkup& xml, const std::wstring& containerName)
{
    // Starts from the top, so the call works from wherever an earlier reader left the position. A
    // false result does not put that position back.
    xml.ResetPos();
    if (!xml.FindElem(ck::XmlAll)) {
        return false;
    }
    xml.IntoElem();
    if (!xml.FindElem(containerName)) {
        return false;
    }
    return xml.IntoElem();
}

// The defaults passed here repeat the initializers of the struct; change both together.
FileGroupItem ReadFileGroupItem(CMarkup& xml)
{
    FileGroupItem item;
    item.TargetDir = ReadChildText(xml, ck::XmlTargetDir);
    item.Shared = ReadChildFlag(xml, ck::XmlShared, false);
    item.DeleteConfirm = ReadChildFlag(xml, ck::XmlDeleteConfirm, false);
    item.Uninstall = ReadChildFlag(xml, ck::XmlFileGroupUninstall, true);
    item.SelfRegistered = ReadChildFlag(xml, ck::XmlSelfRegistered, false);
    std::int32_t overWrite = 1;
    // The fallback is part of the expression, so it holds whatever a failed parse leaves in
    // overWrite.
    item.OverWrite = ParseSignedDecimal(ReadChildText(xml, ck::XmlOverWrite), overWrite) ? overWrite : 1;
    item.SelfUnZip = ReadChildFlag(xml, ck::XmlSelfUnZip, false);
    return item;
}

ShortcutItem ReadShortcutItem(CMarkup& xml)
{
    ShortcutItem item;
    item.TargetFile = ReadChildTextDecodedTwice(xml, ck::XmlTargetFile);
    std::wstring caption;
    if (!FindChildText(xml, ck::XmlShortCutCaption, caption)) {
        caption = ReadChildText(xml, kLowerCaseCaption);
    }
    // The second decoding is done by hand here, because the caption may come from either of two
    // elements and was read with the helpers that decode once.
    item.Caption = CMarkup::UnescapeText(caption);
    item.IconFile = ReadChildTextDecodedTwice(xml, ck::XmlIconFile);
    item.StartIn = ReadChildTextDecodedTwice(xml, ck::XmlStartIn);
    item.Params = ReadChildTextDecodedTwice(xml, ck::XmlShortCutParams);
    item.LinkPath = ReadChildTextDecodedTwice(xml, ck::XmlLinkPath);
    item.Uninstall = ReadChildFlag(xml, ck::XmlShortCutUninstall, true);
    return item;
}

EnvironmentItem ReadEnvironmentItem(CMarkup& xml)
{
    EnvironmentItem item;
    item.SysEnvVarName = ReadChildText(xml, ck::XmlSysEnvVarName);
    item.SysEnvVarValue = ReadChildText(xml, ck::XmlSysEnvVarValue);
    item.DeleteWhenUninstall = ReadChildFlag(xml, ck::XmlSysEnvDeleteWhenUninstall, true);
    item.OS = ReadChildText(xml, ck::XmlSysEnvOs);
    return item;
}

// Path variables stay unexpanded in the items these readers return; ExpandPath is a separate step,
// which only the registry reader takes by itself.
ExecuteItem ReadExecuteItem(CMarkup& xml)
{
    ExecuteItem item;
    item.FileName = ReadChildTextDecodedTwice(xml, ck::XmlExecuteFileName);
    item.Params = ReadChildTextDecodedTwice(xml, ck::XmlExecuteParams);
    item.OS = ReadChildText(xml, ck::XmlExecuteOs);
    item.ErrorLogFile = ReadChildTextDecodedTwice(xml, ck::XmlErrorLogFile);
    item.Wait = ReadChildFlag(xml, ck::XmlExecuteWait, false);
    item.ShowWindow = ReadChildFlag(xml, ck::XmlExecuteShowWindow, false);
    item.ExecuteWhenUninstall = ReadChildFlag(xml, ck::XmlExecuteWhenUninstall, false);
    return item;
}

AssociationItem ReadAssociationItem(CMarkup& xml)
{
    AssociationItem item;
    item.ExtName = ReadChildTextDecodedTwice(xml, ck::XmlExtName);
    item.ExtDesc = ReadChildTextDecodedTwice(xml, ck::XmlExtDesc);
    item.DefIcon = ReadChildTextDecodedTwice(xml, ck::XmlDefIcon);
    item.DefShellName = ReadChildTextDecodedTwice(xml, ck::XmlDefShellName);
    item.NewShellName = ReadChildTextDecodedTwice(xml, ck::XmlNewShellName);
    item.NewShellDesc = ReadChildTextDecodedTwice(xml, ck::XmlNewShellDesc);
    item.NewShellCommand = ReadChildTextDecodedTwice(xml, ck::XmlNewShellCommand);
    item.OS = ReadChildText(xml, ck::XmlAssociationOs);
    item.Uninstall = ReadChildFlag(xml, ck::XmlAssociationUninstall, false);
    return item;
}

WriteIniItem ReadWriteIniItem(CMarkup& xml)
{
    WriteIniItem item;
    item.IniFileName = ReadChildTextDecodedTwice(xml, ck::XmlIniFileName);
    item.Section = ReadChildTextDecodedTwice(xml, ck::XmlSection);
    item.Ident = ReadChildTextDecodedTwice(xml, ck::XmlIdent);
    item.Value = ReadChildTextDecodedTwice(xml, ck::XmlWriteIniValue);
    item.Uninstall = ReadChildFlag(xml, ck::XmlWriteIniUninstall, false);
    item.WritePeriod = ReadChildTextDecodedTwice(xml, ck::XmlWritePeriod);
    item.DeleteWhenUninstall = ReadChildFlag(xml, ck::XmlWriteIniDeleteWhenUninstall, false);
    item.OS = ReadChildText(xml, ck::XmlWriteIniOs);
    return item;
}

void ReadRegistryItems(CMarkup& xml, const ComponentRecord& record, const std::wstring& id,
                       std::vector<std::wstring>& lines)
{
    // The search only goes forward from the current position. For ids in another order than the
    // document's, enter the section again before each call. An unknown id adds no lines.
    do {
        if (!xml.FindElem(ck::XmlRegistry)) {
            return;
        }
    } while (xml.GetAttrib(ck::XmlRegistryId) != id);

    xml.IntoElem();
    while (xml.FindElem(ck::XmlRootKey)) {
        const std::wstring rootName = xml.GetAttrib(ck::XmlRegistryName);
        xml.IntoElem();
        while (xml.FindElem(ck::XmlKey)) {
            // A key directly below the root gets no line of its own, since ReadRegistryKey writes
            // lines only for what lies inside the key it is given.
            ReadRegistryKey(xml, record, lines, rootName);
        }
        xml.OutOfElem();
    }
    xml.OutOfElem();
}

void ReadRegistryKey(CMarkup& xml, const ComponentRecord& record, std::vector<std::wstring>& lines,
                     const std::wstring& rootName)
{
    // Returns without stepping out, because no level was entered.
    if (!xml.IntoElem()) {
        return;
    }
    while (xml.FindElem()) {
        const std::wstring tag = xml.GetTagName();
        const bool isKey = tag == ck::XmlKey;
        if (!isKey && tag != ck::XmlValue) {
            continue;
        }
        const std::wstring key = FindFullKey(xml);
        // An empty key would name the root key itself.
        if (key.empty()) {
            GetInstallLog()->Warning(L"Registry item without key under %s", rootName.c_str());
        } else if (isKey) {
            lines.push_back(MakeLine(rootName, key, std::wstring(), std::wstring(), std::wstring()));
        } else {
            const std::wstring text = xml.GetData();
            const std::vector<std::wstring> parts = SplitAtAsterisks(text);
            if (parts.size() < 3) {
                GetInstallLog()->Warning(L"Registry value without name, type and data: %s", text.c_str());
            } else {
                // Only the data is expanded, in a copy; name and type go into the line as the
                // package wrote them.
                std::wstring data = parts[2];
                ExpandPath(record, data);
                lines.push_back(MakeLine(rootName, key, parts[0], parts[1], data));
            }
        }
        if (isKey) {
            // Recurses even when this key gave no line: a named key further down still forms a
            // path, as empty names add no level. The call must come back to this same key, or the
            // loop would not go on with its next sibling.
            ReadRegistryKey(xml, record, lines, rootName);
        }
    }
    xml.OutOfElem();
}

// Climbs from the element outwards and puts each name in front. For a value in key "B" inside key
// "A", key becomes "B\", then "A\B\", and the last backslash is cut off to give "A\B". The climb
// ends at the first element that is not a key, normally the root key, whose name is therefore not
// included.
std::wstring FindFullKey(CMarkup& xml)
{
    xml.SavePos(kFullKeyPosition);
    std::wstring key;
    bool inside = true;
    if (xml.GetTagName() == ck::XmlValue) {
        // A value adds no level itself, so the climb starts at the key around it.
        inside = xml.OutOfElem();
    }
    while (inside && xml.GetTagName() == ck::XmlKey) {
        const std::wstring name = xml.GetAttrib(ck::XmlRegistryName);
        if (!name.empty()) {
            key = name + L"\\" + key;
        }
        inside = xml.OutOfElem();
    }
    if (!key.empty()) {
        key.pop_back();
    }
    // ReadRegistryKey calls this in the middle of its loop and would otherwise continue at an
    // outer level.
    xml.RestorePos(kFullKeyPosition);
    return key;
}

void ExpandPath(const ComponentRecord& record, std::wstring& text)
{
    PathVariableContext context;
    context.x64 = record.IsX64;
    // Joined as they stand, so a backslash between the two must come from one of them. The model
    // has to fill in the install path and project fields first, as MakeComponentRecord leaves them
    // empty.
    context.appDir = record.InstallPath + record.AppPath;
    context.projectName = record.ProjectName;
    context.projectGroup = record.ProjectGroup;
    context.installPath = record.InstallPath;
    text = ExpandPathVariables(text, context);
}

std::wstring MakeAliasPath(const ComponentRecord& record, const std::wstring& aliasCaption)
{
    std::wstring path = aliasCaption.empty() ? record.TreePath : aliasCaption;
    // "Tools" becomes "Tools>", while "Tools>" stays as it is. The test for empty comes first
    // because back() must not be called on an empty string.
    if (path.empty() || path.back() != L'>') {
        path += L'>';
    }
    // MakeRealIdent takes the visible flag, the opposite of Hidden.
    return MakeRealIdent(path, !record.Hidden, record.SharedComponent, record.Needed);
}
