#pragma once
// Numbers of the skin's texts that the install engine shows in its boxes.
// Worker failures are shown by the number the worker reports.
#include "common/IUIController.h"

namespace InstallMessage {

// Check-run boxes: a component's main program runs (then: still runs).
inline constexpr UIMessageId MainAppInUse = 2;
inline constexpr UIMessageId MainAppStillInUse = 58;
// Check-run boxes: a registered program of an older version runs.
inline constexpr UIMessageId RegisteredAppInUse = 57;
inline constexpr UIMessageId RegisteredAppStillInUse = 59;

inline constexpr UIMessageId InstallPathEmpty = 3;
inline constexpr UIMessageId NothingChecked = 4;
// Argument: the needed MiB.
inline constexpr UIMessageId SystemDriveSpace = 5;
// The install path cannot be created or lies on an unsuitable drive.
inline constexpr UIMessageId InstallPathUnusable = 6;
// Argument: the needed MiB.
inline constexpr UIMessageId TargetDriveSpace = 7;
inline constexpr UIMessageId RemovableDrive = 51;
inline constexpr UIMessageId UsbDisk = 52;
inline constexpr UIMessageId MemoryFor32Bit = 55;
inline constexpr UIMessageId MemoryFor64Bit = 60;

// A component names neither a program folder nor a description.
inline constexpr UIMessageId NodeConfigError = 9;
// Argument: the caption. Installed version older, equal, newer.
inline constexpr UIMessageId InstalledOlder = 10;
inline constexpr UIMessageId InstalledSame = 11;
inline constexpr UIMessageId InstalledNewer = 12;

// Argument: the folder.
inline constexpr UIMessageId ConfigFolderUnusable = 13;
inline constexpr UIMessageId FolderNotCreated = 14;
// Argument: the package file name.
inline constexpr UIMessageId PackageMissing = 20;
inline constexpr UIMessageId PackageDamaged = 62;
// The package's description does not parse or lacks its parts.
inline constexpr UIMessageId PackageDescriptionUnusable = 63;

// Argument: the product name. Old Windows: question, refusal.
inline constexpr UIMessageId OldWindowsQuestion = 23;
inline constexpr UIMessageId OldWindowsRefused = 24;
inline constexpr UIMessageId X64ProductOn32BitWindows = 25;
inline constexpr UIMessageId X86ProductOn64BitWindows = 26;

inline constexpr UIMessageId RebootQuestion = 42;

} // namespace InstallMessage
