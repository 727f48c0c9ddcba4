#pragma once
// Registry paths, value names, file names, uninstall-log record kinds and log
// prefixes shared by Install and Uninstall. Stored files and registry entries
// written by older builds rely on these exact spellings.

namespace SharedConstants {

// Registry paths below HKEY_LOCAL_MACHINE and key names.
inline constexpr wchar_t UninstallKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr wchar_t CurrentVersionKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion";
inline constexpr wchar_t EnvironmentKeyPath[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
inline constexpr wchar_t SharedDllsKeyName[] = L"SharedDLLs";
inline constexpr wchar_t InstallGuidKeyPath[] = L"Software\\Zylotec\\ZylInstall\\InstallGUID";
inline constexpr wchar_t EngineKeyPath[] = L"Software\\Zylotec\\ZylInstall\\2.0";

// Value names of a product's Uninstall entry.
inline constexpr wchar_t ValueUninstallString[] = L"UninstallString";
inline constexpr wchar_t ValueDisplayName[] = L"DisplayName";
inline constexpr wchar_t ValueLinkFile[] = L"LinkFile";
inline constexpr wchar_t ValueInstallPath[] = L"InstallPath";
inline constexpr wchar_t ValuePublisher[] = L"Publisher";
inline constexpr wchar_t ValueContact[] = L"Contact";
inline constexpr wchar_t ValueHelpLink[] = L"HelpLink";
inline constexpr wchar_t ValueUrlUpdateInfo[] = L"URLUpdateInfo";
inline constexpr wchar_t ValueIsInter[] = L"IsInter";
inline constexpr wchar_t ValueRes[] = L"Res";
inline constexpr wchar_t ValuePicture[] = L"Picture";
inline constexpr wchar_t ValueDisplayVersion[] = L"DisplayVersion";
inline constexpr wchar_t ValueDisplayIcon[] = L"DisplayIcon";
inline constexpr wchar_t ValueEstimatedSize[] = L"EstimatedSize";
inline constexpr wchar_t ValueIniUtf8[] = L"IniUTF8";

// File names.
inline constexpr wchar_t UninstallerPackageFile[] = L"Uninstall.dat";
inline constexpr wchar_t InstallerExeFile[] = L"Install.exe";

// Uninstall-log record kinds, separators and the word ignored in entry captions.
inline constexpr wchar_t RecordLink[] = L"LNK";
inline constexpr wchar_t RecordFileCopy[] = L"FileCopy";
inline constexpr wchar_t RecordCreateFolder[] = L"CreateFolder";
inline constexpr wchar_t SelfUnzipExtension[] = L".zyl7z";
inline constexpr wchar_t LogKeySeparator[] = L"|";
inline constexpr wchar_t QuestionMark[] = L"?";
inline constexpr wchar_t BuildWord[] = L"Build";

// Files beside the programs and the single-instance mutex.
inline constexpr wchar_t InstallPictureFile[] = L"Install.pic";
inline constexpr wchar_t DefaultSkinArchive[] = L"ZylInstallRes.zip";
inline constexpr wchar_t InstallerMutexName[] = L"{7F8C83BE-79C4-802C-E49D-025CC312AE5B}";

// Log prefixes that precede a failing path or a stopped component.
inline constexpr wchar_t CreateDirErrorPrefix[] = L"CreateDirError:";
inline constexpr wchar_t CopyFileErrorPrefix[] = L"CopyFileError:";
inline constexpr wchar_t DeleteFileErrorPrefix[] = L"deleteFileError:";
inline constexpr wchar_t DeleteDirErrorPrefix[] = L"deleteDirError:";
inline constexpr wchar_t ExtractFileErrorPrefix[] = L"ExtractFileError:";
inline constexpr wchar_t ExecuteReturnInfoPrefix[] = L"ExecuteReturnInfo:";

// Usage records, the uninstaller's option word and this engine's version.
inline constexpr wchar_t UsageGuidKey[] = L"guid";
inline constexpr wchar_t UsageRecordExtension[] = L".info";
inline constexpr wchar_t SilentWord[] = L"silent";
inline constexpr wchar_t EngineVersion[] = L"2.0.0.63";

} // namespace SharedConstants
