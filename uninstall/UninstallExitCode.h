#pragma once
// Every process exit code of the uninstaller. Codes the installer also
// ends with keep the installer's numbers.
enum UninstallExitCode : int {
    // A page closed, the removal finished, or the user was refused with a box.
    UninstallExitNormal = 0,
    // Nothing was chosen and the user confirmed leaving (a quiet run: at once).
    UninstallExitNothingChosen = 2,
    // Quiet run: a main program of a component to remove is in use.
    UninstallExitProgramInUse = 10,
    // Another installer or uninstaller is starting, or the same product is
    // being installed or removed.
    UninstallExitAlreadyRunning = 13,
    // Quiet run: the user has no administrator rights.
    UninstallExitNotAdministrator = 14,
    // The product key is missing or invalid, or names no installed product
    // (neither its Uninstall entry nor its log exists).
    UninstallExitUnknownProduct = 15,
    // Quiet run: a page cannot be created, so the removal cannot run.
    UninstallExitNoWindow = 17,
    // The product's logs cannot be read: only its registration (the
    // Uninstall entry, its shortcut, the information folder) was removed.
    UninstallExitRegistrationOnly = 18,
};
