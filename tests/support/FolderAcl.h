#pragma once
// Reads a folder's access list back as the system keeps it, so that a test
// can see who may do what there.
#include "common/Handles.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <map>
#include <string>

namespace testsupport {

struct FolderAcl {
    bool read = false;
    // Not inherited from the parent.
    bool isProtected = false;
    // Allowed rights by who: "SYSTEM", "Administrators", "Everyone", "owner"
    // (the folder's owner when it is none of these) or "other"; the rights
    // of entries that deny under "denied".
    std::map<std::string, DWORD> allowed;
    // Every entry is passed on to files and folders below.
    bool allInherited = true;
};

inline FolderAcl ReadFolderAcl(const std::wstring& path)
{
    FolderAcl acl;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION,
                              &owner, nullptr, &dacl, nullptr, &raw) != ERROR_SUCCESS)
        return acl;
    LocalPtr<void> descriptor(raw);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(raw, &control, &revision);
    acl.read = dacl != nullptr;
    acl.isProtected = (control & SE_DACL_PROTECTED) != 0;
    const struct {
        WELL_KNOWN_SID_TYPE type;
        const char* name;
    } known[] = {{WinLocalSystemSid, "SYSTEM"}, {WinBuiltinAdministratorsSid, "Administrators"}, {WinWorldSid, "Everyone"}};
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace))
            continue;
        const ACE_HEADER* header = static_cast<const ACE_HEADER*>(ace);
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        if ((header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) !=
            (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE))
            acl.allInherited = false;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            acl.allowed["denied"] |= allowed->Mask;
            continue;
        }
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        std::string who = owner && EqualSid(owner, sid) ? "owner" : "other";
        for (const auto& entry : known) {
            BYTE wellKnown[SECURITY_MAX_SID_SIZE];
            DWORD size = sizeof wellKnown;
            if (CreateWellKnownSid(entry.type, nullptr, wellKnown, &size) && EqualSid(wellKnown, sid))
                who = entry.name;
        }
        acl.allowed[who] |= allowed->Mask;
    }
    return acl;
}

// Whether this system keeps a folder's access list as it was given: Wine
// keeps only what its files' Unix modes can say (no "protected" flag, and
// the owner in place of the Administrators).
inline bool KeepsAccessLists()
{
    static const bool keeps = [] {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        const std::wstring probe = std::wstring(temp) + L"zyl-acl-probe-" + std::to_wstring(GetCurrentProcessId());
        PSECURITY_DESCRIPTOR raw = nullptr;
        ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", SDDL_REVISION_1,
                                                             &raw, nullptr);
        LocalPtr<void> descriptor(raw);
        SECURITY_ATTRIBUTES attributes = {sizeof attributes, raw, FALSE};
        CreateDirectoryW(probe.c_str(), &attributes);
        const bool kept = ReadFolderAcl(probe).isProtected;
        RemoveDirectoryW(probe.c_str());
        return kept;
    }();
    return keeps;
}

// What a run's private folder (and what is made in it) must allow: full
// control for SYSTEM and the Administrators, reading for everyone else,
// nothing inherited from the parent. Where the system keeps only Unix modes,
// what those can say: no one but the owner and SYSTEM may write.
inline void ExpectPrivateAcl(const std::wstring& path, bool top = true)
{
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    FolderAcl acl = ReadFolderAcl(path);
    ASSERT_TRUE(acl.read);
    const bool exact = KeepsAccessLists();
    if (exact)
        EXPECT_EQ(top, acl.isProtected);
    EXPECT_EQ(static_cast<DWORD>(FILE_ALL_ACCESS), acl.allowed["SYSTEM"]);
    EXPECT_EQ(static_cast<DWORD>(FILE_ALL_ACCESS), acl.allowed[exact ? "Administrators" : "owner"]);
    const DWORD reading = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
    if (exact)
        EXPECT_EQ(reading, acl.allowed["Everyone"]);
    else
        EXPECT_EQ(0u, acl.allowed["Everyone"] & ~reading) << "others may write";
    EXPECT_EQ(0u, acl.allowed["other"]);
    EXPECT_EQ(0u, acl.allowed["denied"]);
    if (exact && top)
        EXPECT_TRUE(acl.allInherited);
}

} // namespace testsupport
