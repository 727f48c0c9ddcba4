/*
 * Turns the result of a version comparison into what happens to the installed component.
 * DecideVersionAction tests the reasons in order of strength: a forced uninstall, a result without
 * a table entry, the component's own codes, and last the overwrite request and the install-over
 * codes. VersionMessageId supplies the number for the box.
 */
#include "engine/VersionDecision.h"

#include "common/VersionCompareCodes.h"
#include "common/ZylInstallLog.h"
#include "engine/InstallMessages.h"

namespace {

// The answer of a box that the user closed or cancelled.
constexpr int kRefused = 2;

// Codes that install over the installed version when the comparison's own
// code is not among the component's.
constexpr int kInstallOverSilent = 7;
constexpr int kInstallOverInteractive = 8;

} // namespace

UIMessageId VersionMessageId(int result)
{
    switch (result) {
    case -1:
        return InstallMessage::InstalledOlder;
    case 1:
        return InstallMessage::InstalledSame;
    case 2:
        return InstallMessage::InstalledNewer;
    default:
        return 0;
    }
}

VersionAction DecideVersionAction(const VersionCheck& check, const std::function<int(UIMessageId)>& confirm)
{
    if (check.forceUninstall) {
        return VersionAction::RemoveThenInstall;
    }
    const VersionCompareCodes::Entry* entry = VersionCompareCodes::Find(check.result);
    // Without an entry there is no code to look up, so only overwrite counts.
    if (!entry) {
        return check.overwrite ? VersionAction::RemoveThenInstall : VersionAction::InstallOver;
    }

    const int code = check.silent ? entry->silentCode : entry->interactiveCode;
    const UIMessageId message = VersionMessageId(check.result);
    if (check.codes.count(code) != 0) {
        if (check.silent) {
            GetInstallLog()->Info(L"Compare version Before Install, compare result Code: %d", message);
            return VersionAction::RemoveThenInstall;
        }
        // versionSilent is tested first, which keeps the box from opening; any answer but 2 agrees
        // to the removal.
        if (check.versionSilent || confirm(message) != kRefused || check.overwrite) {
            return VersionAction::RemoveThenInstall;
        }
        return VersionAction::Skip;
    }

    if (check.overwrite) {
        return VersionAction::RemoveThenInstall;
    }
    const int installOver = check.silent ? kInstallOverSilent : kInstallOverInteractive;
    // A silent run installs over when the set holds 7, an interactive one when it holds 8.
    return check.codes.count(installOver) != 0 ? VersionAction::InstallOver : VersionAction::Skip;
}
