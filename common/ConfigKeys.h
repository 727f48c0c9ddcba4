/*
 * Holds the literal texts through which the installer and its external files agree on spelling;
 * nothing here runs. INI section and key names are narrow arrays, and all other texts are wide.
 * Each constant is an inline constexpr array, so including the header in many sources still gives
 * one object per name. The identifiers can be renamed freely, but a changed value stops matching
 * files and registry entries written with the old text. Most values are names to look up or
 * compare, while the few with "%s" or "%c" are format strings that need matching arguments.
 */
#pragma once
// Names used in the installer's INI configuration, in the package XML and in
// the uninstall logs, the information-folder patterns and the authoring
// template texts. Attributes that recur under several elements have one
// constant per element.

namespace ConfigKeys {

// Sections and keys of "Install.ini" and "Files.ini". Narrow: the INI files are
// parsed as 8-bit text and converted value by value.
inline constexpr char IniSectionInstall[] = "Install";
inline constexpr char IniKeyProjectGUID[] = "ProjectGUID";
inline constexpr char IniKeyProjectName[] = "ProjectName";
inline constexpr char IniKeyProjectGroup[] = "ProjectGroup";
inline constexpr char IniKeyUninsCaption[] = "UninsCaption";
inline constexpr char IniKeyDriverPath[] = "DriverPath";
inline constexpr char IniKeySecondInstallAllChecked[] = "SecondInstallAllChecked";
inline constexpr char IniKeyDebug[] = "Debug";
inline constexpr char IniKeyMainAppName[] = "MainAppName";
inline constexpr char IniKeyLicense[] = "License";
inline constexpr char IniKeyUpdate[] = "Update";
inline constexpr char IniKeyDefaultApply[] = "DefaultApply";
inline constexpr char IniKeyDefaultPath[] = "DefaultPath";
inline constexpr char IniKeyDefaultAllCheck[] = "DefaultAllCheck";
inline constexpr char IniKeyExtCheckType[] = "ExtCheckType";
inline constexpr char IniKeyCheckXP[] = "CheckXP";
inline constexpr char IniKeyCheckOSBit[] = "CheckOSBit";
inline constexpr char IniKeyLanguage[] = "Language";
inline constexpr char IniKeyIsInter[] = "IsInter";
inline constexpr char IniKeyRes[] = "Res";
inline constexpr char IniKeyCheckPortableDevice[] = "CheckPortableDevice";
// Same text as XmlIsX64, but narrow. The two cannot stand in for each other, because char and
// wchar_t arrays do not convert implicitly.
inline constexpr char IniKeyIsX64[] = "IsX64";
inline constexpr char IniKeyCheckMemory[] = "CheckMemory";
inline constexpr char IniKeyDisplayVersion[] = "DisplayVersion";
inline constexpr char IniKeyCheckFileIni[] = "CheckFileIni";
inline constexpr char IniKeyADPicTimeInterval[] = "ADPicTimeInterval";
inline constexpr char IniKeyIniUTF8[] = "IniUTF8";
// The INI sections say "Run" where the package XML says "Execute": this one is "RunBeforeInstall",
// while XmlExecuteBeforeInstall is "ExecuteBeforeInstall". Neither text can be used for the other
// format.
inline constexpr char IniSectionRunBeforeInstall[] = "RunBeforeInstall";
inline constexpr char IniSectionRunAfterInstall[] = "RunAfterInstall";
// This key and the next three have the same spelling as XmlExecuteFileName, XmlExecuteParams,
// XmlExecuteWait and XmlExecuteShowWindow. They are separate narrow constants, so a change to one
// side does not carry over to the other.
inline constexpr char IniKeyFileName[] = "FileName";
inline constexpr char IniKeyParams[] = "Params";
inline constexpr char IniKeyWait[] = "Wait";
inline constexpr char IniKeyShowWindow[] = "ShowWindow";
inline constexpr char IniKeyExtRegeditCaption[] = "ExtRegeditCaption";
inline constexpr char IniSectionPicture[] = "Picture";
inline constexpr char IniSectionFiles[] = "Files";

// Wide texts used together with the INI settings.
inline constexpr wchar_t ValueUninsCaption[] = L"UninsCaption";
// Wide, so a setting read as narrow INI text has to be converted before it is compared with this.
inline constexpr wchar_t ExtCheckTypeExtRegedit[] = L"ExtRegedit";

// Installation-information folder (program-files folder with its trailing
// backslash, then the project GUID) and the shared-components logs.
inline constexpr wchar_t InfoFolderPattern[] = L"%sVelmsoft Installation Information\\%s";
// Takes the same two wide arguments in the same order as InfoFolderPattern; only the fixed folder
// name differs. The pattern puts no separator after the first "%s", so "C:\Apps\" gives a
// subfolder of C:\Apps, while "C:\Apps" would run straight into the folder name and point to a
// sibling folder.
inline constexpr wchar_t InfoFolderPatternInter[] = L"%sQuarrin Installation Information\\%s";
inline constexpr wchar_t SharedComponentsIsuFile[] = L"SharedComponents.isu";
// Shares its base name with SharedComponentsIsuFile and differs only in the extension. Both are
// written out in full, not built from IsuExtension and XmlExtension, so a change of extension has
// to be made in both places.
inline constexpr wchar_t SharedComponentsXmlFile[] = L"SharedComponents.xml";

// Package XML: root element and variables.
inline constexpr wchar_t XmlAll[] = L"ALL";
// The same text "ID" returns in XmlFileGroupId, XmlShortCutId, XmlExecuteId, XmlRegistryId and
// XmlAssociationId. They are distinct arrays, so compare them by content; comparing their
// addresses with == would not find them equal.
inline constexpr wchar_t XmlId[] = L"ID";
inline constexpr wchar_t XmlName[] = L"Name";
inline constexpr wchar_t XmlVariables[] = L"Variables";

// Package XML: "ProductInfo" and its children.
inline constexpr wchar_t XmlProductInfo[] = L"ProductInfo";
inline constexpr wchar_t XmlAppName[] = L"AppName";
inline constexpr wchar_t XmlVersion[] = L"Version";
inline constexpr wchar_t XmlOldVerKey[] = L"OldVerKey";
inline constexpr wchar_t XmlRebootComputer[] = L"RebootComputer";
inline constexpr wchar_t XmlAppPath[] = L"AppPath";
inline constexpr wchar_t XmlGuid[] = L"GUID";
inline constexpr wchar_t XmlDependOn[] = L"DependOn";
inline constexpr wchar_t XmlTotalSize[] = L"TotalSize";
inline constexpr wchar_t XmlIsX64[] = L"IsX64";
inline constexpr wchar_t XmlCheck64RegForOldVersion[] = L"Check64RegForOldVersion";
inline constexpr wchar_t XmlSelfCheck[] = L"SelfCheck";
inline constexpr wchar_t XmlWriteSingleReg[] = L"WriteSingleReg";
inline constexpr wchar_t XmlCheckSingleRegForOldVersion[] = L"CheckSingleRegForOldVersion";

// Package XML: "Components", "Component" and its children.
inline constexpr wchar_t XmlComponents[] = L"Components";
// Differs from its container XmlComponents by one letter, and both are valid names, so a mix-up
// compiles and simply finds no match. XML names are also case-sensitive, which makes the capitals
// part of the value.
inline constexpr wchar_t XmlComponent[] = L"Component";
inline constexpr wchar_t XmlCaption[] = L"Caption";
inline constexpr wchar_t XmlDescription[] = L"Description";
inline constexpr wchar_t XmlSharedComponent[] = L"SharedComponent";
inline constexpr wchar_t XmlNeeded[] = L"Needed";
inline constexpr wchar_t XmlVisible[] = L"Visible";
inline constexpr wchar_t XmlDefaultChecked[] = L"DefaultChecked";
// A separate name from XmlDefaultChecked, which ends in the same word; a substring search for
// "Checked" would hit both.
inline constexpr wchar_t XmlChecked[] = L"Checked";
inline constexpr wchar_t XmlMainApp[] = L"MainApp";
inline constexpr wchar_t XmlCompAlias[] = L"CompAlias";
inline constexpr wchar_t XmlOldVerRegForUninstall[] = L"OldVerRegForUninstall";
inline constexpr wchar_t XmlIncludeDBEngine[] = L"IncludeDBEngine";
// Spelled with a capital I, unlike "ForceUninstall" and the plain "Uninstall" attributes. Evening
// out the capitals would change the name that is looked up.
inline constexpr wchar_t XmlOtherUnInstall[] = L"OtherUnInstall";
inline constexpr wchar_t XmlVersionSilent[] = L"VersionSilent";
inline constexpr wchar_t XmlVerCompParams[] = L"VerCompParams";
// From here to XmlIncludeWriteINI, each name is "Include" followed by the singular item name of a
// later group: "IncludeFileGroup" goes with "FileGroup", "IncludeWriteINI" with "WriteINI". The
// association pair is the one exception.
inline constexpr wchar_t XmlIncludeFileGroup[] = L"IncludeFileGroup";
inline constexpr wchar_t XmlIncludeRegistry[] = L"IncludeRegistry";
inline constexpr wchar_t XmlIncludeExecute[] = L"IncludeExecute";
inline constexpr wchar_t XmlIncludeShortCut[] = L"IncludeShortCut";
inline constexpr wchar_t XmlIncludeSystemEnvironment[] = L"IncludeSystemEnvironment";
// Spelled in the normal way, unlike the element name in XmlAssociation. Building this text as
// "Include" plus XmlAssociation would give "IncludeAssocication", which does not match.
inline constexpr wchar_t XmlIncludeAssociation[] = L"IncludeAssociation";
inline constexpr wchar_t XmlIncludeWriteINI[] = L"IncludeWriteINI";
inline constexpr wchar_t XmlForceUninstall[] = L"ForceUninstall";
inline constexpr wchar_t XmlSubProduct[] = L"SubProduct";
inline constexpr wchar_t XmlModuleName[] = L"ModuleName";
inline constexpr wchar_t XmlModuleVersion[] = L"ModuleVersion";
inline constexpr wchar_t XmlUninstallNodeIndex[] = L"UninstallNodeIndex";

// Package XML: file groups.
inline constexpr wchar_t XmlFileGroups[] = L"FileGroups";
inline constexpr wchar_t XmlFileGroup[] = L"FileGroup";
inline constexpr wchar_t XmlFileGroupId[] = L"ID";
inline constexpr wchar_t XmlTargetDir[] = L"TargetDir";
inline constexpr wchar_t XmlShared[] = L"Shared";
inline constexpr wchar_t XmlDeleteConfirm[] = L"DeleteConfirm";
// "Uninstall" is repeated for shortcuts, associations and INI writes, each with its own constant.
// Changing the text here affects file groups alone.
inline constexpr wchar_t XmlFileGroupUninstall[] = L"Uninstall";
// The hyphen is part of the name. XML allows it but a C++ identifier does not, so the constant's
// name cannot show it.
inline constexpr wchar_t XmlSelfRegistered[] = L"Self-Registered";
inline constexpr wchar_t XmlOverWrite[] = L"OverWrite";
inline constexpr wchar_t XmlSelfUnZip[] = L"SelfUnZip";

// Package XML: shortcuts.
inline constexpr wchar_t XmlShortCuts[] = L"ShortCuts";
inline constexpr wchar_t XmlShortCut[] = L"ShortCut";
inline constexpr wchar_t XmlShortCutId[] = L"ID";
inline constexpr wchar_t XmlTargetFile[] = L"TargetFile";
inline constexpr wchar_t XmlShortCutCaption[] = L"Caption";
inline constexpr wchar_t XmlIconFile[] = L"IconFile";
inline constexpr wchar_t XmlStartIn[] = L"StartIn";
inline constexpr wchar_t XmlShortCutParams[] = L"Params";
inline constexpr wchar_t XmlLinkPath[] = L"LinkPath";
inline constexpr wchar_t XmlShortCutUninstall[] = L"Uninstall";

// Package XML: executes.
inline constexpr wchar_t XmlExecutes[] = L"Executes";
inline constexpr wchar_t XmlExecute[] = L"Execute";
inline constexpr wchar_t XmlExecuteId[] = L"ID";
inline constexpr wchar_t XmlExecuteFileName[] = L"FileName";
inline constexpr wchar_t XmlExecuteParams[] = L"Params";
inline constexpr wchar_t XmlExecuteOs[] = L"OS";
inline constexpr wchar_t XmlExecuteWait[] = L"Wait";
inline constexpr wchar_t XmlExecuteShowWindow[] = L"ShowWindow";
inline constexpr wchar_t XmlExecuteBeforeInstall[] = L"ExecuteBeforeInstall";
inline constexpr wchar_t XmlExecuteAfterInstall[] = L"ExecuteAfterInstall";
inline constexpr wchar_t XmlExecuteWhenUninstall[] = L"ExecuteWhenUninstall";
inline constexpr wchar_t XmlExecuteBeforeCheckVersion[] = L"ExecuteBeforeCheckVersion";
inline constexpr wchar_t XmlErrorLogFile[] = L"ErrorLogFile";

// Package XML: system environment variables.
inline constexpr wchar_t XmlSystemEnvironments[] = L"SystemEnvironments";
inline constexpr wchar_t XmlSystemEnvironment[] = L"SystemEnvironment";
inline constexpr wchar_t XmlSysEnvVarName[] = L"SysEnvVarName";
inline constexpr wchar_t XmlSysEnvVarValue[] = L"SysEnvVarValue";
// Same text as XmlWriteIniDeleteWhenUninstall, kept apart so that either element can change
// without the other.
inline constexpr wchar_t XmlSysEnvDeleteWhenUninstall[] = L"DeleteWhenUninstall";
inline constexpr wchar_t XmlSysEnvOs[] = L"OS";

// Package XML: database-engine prerequisites.
inline constexpr wchar_t XmlDBEngines[] = L"DBEngines";
inline constexpr wchar_t XmlDBEngine[] = L"DBEngine";
inline constexpr wchar_t XmlEngineName[] = L"EngineName";

// Package XML: registry items.
inline constexpr wchar_t XmlRegistries[] = L"Registries";
// The container is "Registries", so the plural cannot be made by adding "s" to the item name as it
// can for "Execute" or "ShortCut".
inline constexpr wchar_t XmlRegistry[] = L"Registry";
inline constexpr wchar_t XmlRegistryId[] = L"ID";
inline constexpr wchar_t XmlRegistryName[] = L"Name";
inline constexpr wchar_t XmlRootKey[] = L"RootKey";
inline constexpr wchar_t XmlKey[] = L"Key";
inline constexpr wchar_t XmlValue[] = L"Value";
inline constexpr wchar_t XmlCreateKey[] = L"CreateKey";
inline constexpr wchar_t XmlOldVerCreateKey[] = L"OldVerCreateKey";
inline constexpr wchar_t XmlDword[] = L"DWORD";
inline constexpr wchar_t XmlReg[] = L"REG";
// Ends in capital "REG", while XmlOldVerRegForUninstall has "Reg" in the middle. The two are
// unrelated spellings, and neither can be derived from the other by cutting or appending.
inline constexpr wchar_t XmlOldVerReg[] = L"OldVerREG";
inline constexpr wchar_t XmlRegistryFiles[] = L"Files";
// Begins with the whole of XmlReg, as does XmlReg32. Names must be compared in full: a prefix test
// for "REG" would also accept "REG64" and "REG32".
inline constexpr wchar_t XmlReg64[] = L"REG64";
inline constexpr wchar_t XmlReg32[] = L"REG32";

// Package XML: file associations. "Assocication" is the element name that
// existing packages use; no other spelling is recognised.
inline constexpr wchar_t XmlAssociations[] = L"Associations";
// Only the item name has the extra letters; the container in XmlAssociations is spelled normally.
// Correcting this text would make existing packages lose their associations without any compile
// error.
inline constexpr wchar_t XmlAssociation[] = L"Assocication";
inline constexpr wchar_t XmlAssociationId[] = L"ID";
inline constexpr wchar_t XmlExtName[] = L"ExtName";
inline constexpr wchar_t XmlExtDesc[] = L"ExtDesc";
inline constexpr wchar_t XmlDefIcon[] = L"DefIcon";
inline constexpr wchar_t XmlDefShellName[] = L"DefShellName";
inline constexpr wchar_t XmlNewShellName[] = L"NewShellName";
inline constexpr wchar_t XmlNewShellDesc[] = L"NewShellDesc";
inline constexpr wchar_t XmlNewShellCommand[] = L"NewShellCommand";
inline constexpr wchar_t XmlAssociationOs[] = L"OS";
inline constexpr wchar_t XmlAssociationUninstall[] = L"Uninstall";

// Package XML: INI writes.
inline constexpr wchar_t XmlWriteINIs[] = L"WriteINIs";
inline constexpr wchar_t XmlWriteINI[] = L"WriteINI";
inline constexpr wchar_t XmlIniFileName[] = L"IniFileName";
inline constexpr wchar_t XmlSection[] = L"Section";
inline constexpr wchar_t XmlIdent[] = L"Ident";
inline constexpr wchar_t XmlWriteIniValue[] = L"Value";
// INI writes have both this name and "DeleteWhenUninstall". They are two different attributes, so
// reading one does not answer for the other.
inline constexpr wchar_t XmlWriteIniUninstall[] = L"Uninstall";
inline constexpr wchar_t XmlWritePeriod[] = L"WritePeriod";
inline constexpr wchar_t XmlWriteIniDeleteWhenUninstall[] = L"DeleteWhenUninstall";
inline constexpr wchar_t XmlWriteIniOs[] = L"OS";

// Uninstall-log file extensions.
inline constexpr wchar_t IsuExtension[] = L".isu";
// A file extension despite the Xml prefix, which elsewhere marks names inside the package. The dot
// is included: "Setup" plus this gives "Setup.xml", and adding another dot would give
// "Setup..xml".
inline constexpr wchar_t XmlExtension[] = L".xml";
inline constexpr wchar_t BakExtension[] = L".bak";

// Registry-item texts: a record joins five texts with a separator character;
// the "%s" arguments are wide, so format it with boost::wformat or _snwprintf,
// never with a C99-style wide printf.
inline constexpr wchar_t RegistryRecordFormat[] = L"%s%c%s%c%s%c%s%c%s";
// Three characters long, so it cannot be passed for a "%c" in RegistryRecordFormat, which takes a
// single character between two texts.
inline constexpr wchar_t RegistryItemSeparator[] = L"***";
// This and the next two texts start with a backslash and are appended to a key path that has none
// at its end: "txtfile" becomes "txtfile\DefaultIcon".
inline constexpr wchar_t DefaultIconSubkey[] = L"\\DefaultIcon";
inline constexpr wchar_t ShellSubkey[] = L"\\shell";
// In the Windows shell's layout the command key lies below a verb, not directly below the shell
// key: "txtfile" + "\shell" + "\open" + "\Command". The capital C does no harm, since registry key
// names ignore case.
inline constexpr wchar_t CommandSubkey[] = L"\\Command";

// Registry value names that hold the path of an old version's program.
inline constexpr wchar_t ValueFilePath[] = L"FilePath";
inline constexpr wchar_t ValueApp[] = L"App";

// Configuration files beside the installer.
inline constexpr wchar_t InstallIniFile[] = L"Install.ini";
// A bare name like its two neighbours. Without a folder in front, the file functions would look in
// the process's current folder, which need not be the installer's.
inline constexpr wchar_t FilesIniFile[] = L"Files.ini";
inline constexpr wchar_t InstallXmlFile[] = L"Install.xml";

// Texts that an authoring template leaves in place of a value; a value equal
// to its template text counts as empty.
inline constexpr wchar_t TemplateParams[] = L"此处输入参数, 如果没有, 则不要改动";
// These literals hold non-ASCII characters, so the compiler must read this header in the encoding
// it is saved in. Otherwise the wide values come out different, and an untouched template text
// would no longer equal its constant and would pass for a real value.
inline constexpr wchar_t TemplateOtherUnInstall[] = L"此处填写卸载该组件时还需要卸载哪些组件，如果有多个组件请以分号(;)分隔，若没有则不要改动";
inline constexpr wchar_t TemplateOldVerKey[] = L"此处填写小版本号在注册表中的位置(不包括根键),若没有则不要改动";
// Punctuation and spacing count in the comparison and are not uniform: this text has ASCII commas,
// one of them followed by a space, while TemplateOtherUnInstall has full-width commas. Tidying
// them would break the match.
inline constexpr wchar_t TemplateMainApp[] = L"此处填写该组件的主程序,如果有多个文件请以分号(;)分隔, 若没有则不要改动";
inline constexpr wchar_t TemplateGuid[] = L"此处填写当前ZylIP包的GUID";
inline constexpr wchar_t TemplateCompAlias[] = L"设置同名结点，用于解决装旧的版本需要把新版本卸载的问题";
inline constexpr wchar_t TemplateDependOn[] = L"此处填写所依赖的ZylIP包名";
// The doubled backslash is C++ escaping; the value holds a single one between the quotes, as the
// template shows it.
inline constexpr wchar_t TemplateAppPath[] = L"请输入本安装包要安装到的文件夹,如果有多个,请仅填写一个 '\\'";

} // namespace ConfigKeys
