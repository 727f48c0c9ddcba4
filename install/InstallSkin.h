#pragma once
// Where the installer's windows read their skin from, and in which language.
#include <string>

// The skin archive of the configuration ("Res"), or "ZylInstallRes.zip"
// when the configuration names none or a name with a path: the archive the
// finishing steps copy for the uninstaller.
std::wstring GetInstallSkinArchive();

// The language code of the skin's texts: the international edition's
// chosen code, else the configured "Language"; empty means the system's.
std::wstring GetInstallSkinLanguage();
