#pragma once
// Every process exit code of the installer.
enum InstallExitCode : int {
    // A main page closed, the user agreed to a reboot; in an interactive
    // run, COM or administrator rights missing.
    ExitNormal = 0,
    // The package descriptions cannot be prepared.
    ExitPrepareFailed = 1,
    ExitCancelled = 2,
    // The configuration cannot be read or its folder cannot be entered.
    ExitConfigFailed = 3,
    // The installation-information folder (or, silently, the install path)
    // cannot be created.
    ExitFolderFailed = 4,
    // Not enough free space to extract the program's payload.
    ExitPayloadNoSpace = 5,
    // The uninstaller cannot be deployed (its "Uninstall.dat" is missing or
    // cannot be copied); no Uninstall entry is written.
    ExitUninstallerFailed = 6,
    // A package or an archive cannot be extracted, or its folder made.
    ExitExtractFailed = 7,
    // Silent run: the checks before installing failed.
    ExitSilentCheckFailed = 9,
    // A main or registered program is in use: in a silent run, or the user
    // declined to close it (nothing was installed).
    ExitProgramInUse = 10,
    // The system does not meet the configured version or bitness rules.
    ExitSystemUnsupported = 11,
    // A file group cannot be copied or unpacked.
    ExitFileGroupFailed = 12,
    // Another installer or uninstaller is starting, or the same product is
    // being installed or removed.
    ExitAlreadyRunning = 13,
    // Silent run: the user is not an administrator (an interactive run is
    // told so in a box and ends with 0).
    ExitNotAdministrator = 14,
    // Silent run: COM cannot be initialised (an interactive run ends with 0).
    ExitComFailed = 15,
    // Handed over to a newer registered installer.
    ExitHandedOver = 16,
    // An unexpected failure (an exception or a fault no step turned into a
    // refusal) ended the run; the log names it.
    ExitUnexpectedFailure = 30,
    // The session ended during the installation, which stopped after its
    // running step; the next run takes back what it left.
    ExitInterrupted = 31,
};
