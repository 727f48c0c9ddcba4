#pragma once
// What the per-component step does about an installed version of the
// component: remove it first, install over it, or leave the component out.
#include "common/IUIController.h"

#include <functional>
#include <set>

enum class VersionAction {
    Skip,
    InstallOver,
    RemoveThenInstall,
};

// The facts the decision is taken on.
struct VersionCheck {
    // CompareInstalledVersion: -1 installed older, 1 equal, 2 newer, 0 none
    // found (also on a first installation).
    int result = 0;
    bool silent = false;
    // The component's "ForceUninstall", "VersionSilent" and "VerCompParams".
    bool forceUninstall = false;
    bool versionSilent = false;
    std::set<int> codes;
    // The component's caption is in the command line's "overwrite" list.
    bool overwrite = false;
};

// The message that tells the user about the installed version (10 older,
// 11 equal, 12 newer); 0 when no version was found.
UIMessageId VersionMessageId(int result);

// Decides. confirm is asked (with the message number) only in an
// interactive run whose comparison's code is among the component's codes
// and that is not "VersionSilent"; it returns the box's answer, 2 for
// refusal.
VersionAction DecideVersionAction(const VersionCheck& check, const std::function<int(UIMessageId)>& confirm);
