#pragma once
// Where the installer's windows read their skin from.
#include <string>

// The skin archive of the configuration ("Res"), or "ZylInstallRes.zip"
// when the configuration names none.
std::wstring GetInstallSkinArchive();
