#pragma once
// Reads a shell link back through the shell's own link object, for tests
// that check the links the programs write.
#include "common/Handles.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

struct LinkFields {
    std::wstring target, arguments, workingDir, icon, description;
    int iconIndex = -1;
};

// False when the file does not load as a link; COM must be initialised.
inline bool ReadLink(const std::wstring& path, LinkFields& fields)
{
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.PutVoid())))
        return false;
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.PutVoid())) || FAILED(file->Load(path.c_str(), STGM_READ)))
        return false;
    wchar_t buffer[MAX_PATH * 2];
    link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH);
    fields.target = buffer;
    link->GetArguments(buffer, MAX_PATH);
    fields.arguments = buffer;
    link->GetWorkingDirectory(buffer, MAX_PATH);
    fields.workingDir = buffer;
    link->GetIconLocation(buffer, MAX_PATH, &fields.iconIndex);
    fields.icon = buffer;
    link->GetDescription(buffer, MAX_PATH);
    fields.description = buffer;
    return true;
}

