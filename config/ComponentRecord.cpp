/*
 * Copies a tree node's values into the record a component is installed from, and looks up the
 * version an uninstall log holds for a node. The record is filled by value, so later changes to
 * the node do not reach it. The lookup builds the entry name from the node, lets the log find the
 * entry and reads two values from it.
 */
#include "config/ComponentRecord.h"

#include "common/StringHelpers.h"
#include "config/ZylInstallNode.h"
#include "config/ZylUninstallLogFactory.h"

// Fields are copied one by one; a new field keeps its default until a line is added here.
ComponentRecord MakeComponentRecord(const ZylInstallNode& node)
{
    ComponentRecord record;
    record.TreePath = node.TreePath;
    record.Caption = node.GetCaption();
    record.CompAlias = node.CompAlias;
    record.OldVerRegForUninstall = node.OldVerRegForUninstall;
    record.PackagePath = node.PackagePath;
    record.LogPath = node.LogPath;
    record.AppPath = node.AppPath;
    record.OldVerKey = node.OldVerKey;
    record.MainApp = node.MainApp;
    record.GUID = node.GUID;
    record.AppName = node.AppName;
    record.Version = node.Version;
    record.SubProduct = node.SubProduct;
    record.ModuleName = node.ModuleName;
    record.ModuleVersion = node.ModuleVersion;
    // Stored inverted, so MakeAliasPath has to negate it again.
    record.Hidden = !node.Visible;
    record.SharedComponent = node.SharedComponent;
    record.Needed = node.Needed;
    record.IsX64 = node.IsX64;
    record.RegistryViewFlag = node.Check64RegForOldVersion || node.WriteSingleReg;
    record.UninstallNodeIndex = node.UninstallNodeIndex;
    record.IncludeFileGroup = node.IncludeFileGroup;
    record.IncludeRegistry = node.IncludeRegistry;
    record.IncludeShortCut = node.IncludeShortCut;
    record.IncludeDBEngine = node.IncludeDBEngine;
    record.IncludeSystemEnvironment = node.IncludeSystemEnvironment;
    record.IncludeExecute = node.IncludeExecute;
    record.IncludeAssociation = node.IncludeAssociation;
    record.IncludeWriteINI = node.IncludeWriteINI;
    return record;
}

LoggedVersion ReadLoggedVersion(const ZylInstallNode& node, const std::wstring& logPath, bool utf8)
{
    LoggedVersion logged;
    ZylUninstallLog* log = ZylUninstallLogFactory::Instance().GetLog(logPath, utf8);
    // Without a log the result keeps its defaults: empty versions and IsX64 false.
    if (!log) {
        return logged;
    }
    // The flags are part of the name, so the same tree path with other flags gives a different
    // name.
    const std::wstring ident = MakeRealIdent(node.TreePath, node.Visible, node.SharedComponent, node.Needed);
    const std::wstring entry = log->FindEntry(ident, node.CompAlias, logged.IsX64);
    logged.Version = log->GetValue(entry, UninstallLogValue::Version, std::wstring());
    logged.ModuleVersion = log->GetValue(entry, UninstallLogValue::ModuleVersion, std::wstring());
    return logged;
}
