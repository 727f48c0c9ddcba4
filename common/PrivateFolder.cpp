#include "common/PrivateFolder.h"

#include "common/Handles.h"
#include "common/PathHelpers.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

namespace {

// Protected (P): no inheritance from the parent; every entry passed on to
// files (OI) and folders (CI) below.
constexpr wchar_t kPrivateFolderSddl[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;WD)";

} // namespace

bool CreatePrivateFolder(const std::wstring& folder)
{
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kPrivateFolderSddl, SDDL_REVISION_1, &raw, nullptr))
        return false;
    LocalPtr<void> descriptor(raw);
    const std::wstring path = RemoveBackslash(folder);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.Get(), FALSE};
    if (CreateDirectoryW(path.c_str(), &attributes))
        return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS || !IsDirectory(path))
        return false;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor.Get(), &present, &dacl, &defaulted))
        return false;
    std::wstring name = path;
    return SetNamedSecurityInfoW(&name[0], SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                 dacl, nullptr) == ERROR_SUCCESS;
}
