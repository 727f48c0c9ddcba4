// The component installer's shortcuts, INI writes and machine environment
// entries.
#include "engine/ZylComponentInstaller.h"

#include "common/ConfigKeys.h"
#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallLog.h"
#include "common/ZylUIMessageProxy.h"
#include "config/ZylUninstallLog.h"
#include "engine/DesktopShortcut.h"
#include "engine/IniFileValue.h"

namespace ck = ConfigKeys;

namespace {

const UIMessageId kFolderNotCreated = 14;
const wchar_t kDefaultLinkFolder[] = L"%STARTMENUPROGRAMS%\\%PROJECTGROUP%\\";
const wchar_t kLinkExtension[] = L".lnk";
const wchar_t kWriteAtInstall[] = L"1";

} // namespace

// Links outside the desktop are created at once, while desktop links are only handed to the caller
// through extraShortcuts. Both kinds are recorded here if the item is to be uninstalled.
void ZylComponentInstaller::createLinkByXml(std::vector<ExtraShortcut>& extraShortcuts)
{
    bool recorded = false;
    ForEachItem(ck::XmlShortCuts, ck::XmlShortCut, record.IncludeShortCut, [&](const std::wstring&) {
        const ShortcutItem item = ReadShortcutItem(*xml);
        std::wstring target = item.TargetFile;
        Expand(target);
        std::wstring icon = item.IconFile;
        std::wstring workingDir = item.StartIn;
        if (!icon.empty()) {
            Expand(icon);
        }
        if (!workingDir.empty()) {
            Expand(workingDir);
        }
        // The template text and "0" both stand for no arguments and must not reach the link.
        const std::wstring arguments = item.Params == ck::TemplateParams || item.Params == L"0" ? std::wstring()
                                                                                                : item.Params;
        std::wstring folder = item.LinkPath.empty() ? kDefaultLinkFolder : item.LinkPath;
        // Expanded before the desktop test, which therefore judges the real folder and not a
        // variable's name.
        Expand(folder);
        const std::wstring linkPath = AddBackslash(folder) + item.Caption + kLinkExtension;
        if (IsDesktopFolder(folder)) {
            extraShortcuts.push_back(ExtraShortcut{target, linkPath, icon, arguments, workingDir});
        } else {
            CreateLink(target, linkPath, icon, arguments, workingDir, std::wstring());
        }
        // Also covers a desktop link that does not exist yet, so its record is there before the
        // caller deals with it.
        if (item.Uninstall) {
            Record(MakePathRecordData(linkPath), UninstallRecordKind::Link);
            recorded = true;
        }
    });
    if (recorded) {
        log->Save();
    }
}

void ZylComponentInstaller::writeIniByXml()
{
    bool recorded = false;
    bool stopped = false;
    ForEachItem(ck::XmlWriteINIs, ck::XmlWriteINI, record.IncludeWriteINI, [&](const std::wstring&) {
        if (stopped) {
            return;
        }
        WriteIniItem item = ReadWriteIniItem(*xml);
        Expand(item.IniFileName);
        Expand(item.Ident);
        Expand(item.Value);
        // A name without a folder would land in whatever folder is current.
        if (item.IniFileName.find(L'\\') == std::wstring::npos) {
            GetInstallLog()->Warning(L"INI item without folder skipped: %ls", item.IniFileName.c_str());
            return;
        }
        const std::wstring folder = GetDirectoryPart(item.IniFileName);
        if (!IsDirectory(folder)) {
            // The folders made for the file are recorded, the outermost
            // too, so that the removal takes them away again.
            const std::wstring first = GetFirstMissingPath(RemoveBackslash(folder));
            if (CreateDirectoryTree(folder)) {
                if (!first.empty() && first != RemoveBackslash(folder)) {
                    Record(MakePathRecordData(first), UninstallRecordKind::CreateFolder);
                }
                Record(MakePathRecordData(RemoveBackslash(folder)), UninstallRecordKind::CreateFolder);
                recorded = true;
            }
        }
        if (!IsDirectory(folder)) {
            if (!IsSilent()) {
                ZylUIMessageProxy::Instance()->ShowInfo(kFolderNotCreated, {folder});
            }
            stopped = true;
            return;
        }
        // What the write adds to the file is what its removal may take away.
        IniValueMade made = IniValueMade::Nothing;
        if (IsIniFileName(item.IniFileName)) {
            made = item.WritePeriod == kWriteAtInstall
                       ? SetIniFileValue(item.IniFileName, item.Section, item.Ident, item.Value, record.IniUTF8)
                       : ProbeIniFileValue(item.IniFileName, item.Section, item.Ident, record.IniUTF8);
        }
        Record(MakeWriteIniRecordData(item, made), UninstallRecordKind::WriteInis);
        recorded = true;
    });
    if (recorded) {
        log->Save();
    }
}

void ZylComponentInstaller::installSystemEnv()
{
    bool recorded = false;
    ForEachItem(ck::XmlSystemEnvironments, ck::XmlSystemEnvironment, record.IncludeSystemEnvironment,
                [&](const std::wstring&) {
                    EnvironmentItem item = ReadEnvironmentItem(*xml);
                    Expand(item.SysEnvVarValue);
                    // What the machine held before stays when the component goes.
                    const bool present = HasSystemEnvironmentEntry(item.SysEnvVarName, item.SysEnvVarValue);
                    // The presence test above has to come first; after this call the entry would
                    // be found in any case.
                    AddSystemEnvironmentEntry(item.SysEnvVarName, item.SysEnvVarValue);
                    // Removal is noted only if the item asks for it and the entry was new. With
                    // "D:\App\bin" already in the variable, the flag is false even when
                    // DeleteWhenUninstall is set.
                    Record(MakeEnvironmentRecordData(item.SysEnvVarName, item.SysEnvVarValue,
                                                     item.DeleteWhenUninstall && !present),
                           UninstallRecordKind::SystemEnvironment);
                    recorded = true;
                });
    // One save after the loop covers all items, and none is made when nothing was recorded.
    if (recorded) {
        log->Save();
    }
}
