/*
 * Checks the two-way mapping between registry root names and their predefined handles. Lookup by
 * name reports failure, while lookup by handle falls back to a default name.
 */
#include "common/RegistryRootNames.h"

#include <gtest/gtest.h>

namespace {

TEST(RegistryRootNamesTest, EveryNameFindsItsHandleAndBack)
{
    const std::pair<const wchar_t*, HKEY> table[] = {
        {L"HKEY_CLASSES_ROOT", reinterpret_cast<HKEY>(0x80000000)},
        {L"HKEY_CURRENT_USER", reinterpret_cast<HKEY>(0x80000001)},
        {L"HKEY_LOCAL_MACHINE", reinterpret_cast<HKEY>(0x80000002)},
        {L"HKEY_USERS", reinterpret_cast<HKEY>(0x80000003)},
        {L"HKEY_PERFORMANCE_DATA", reinterpret_cast<HKEY>(0x80000004)},
        {L"HKEY_CURRENT_CONFIG", reinterpret_cast<HKEY>(0x80000005)},
        {L"HKEY_DYN_DATA", reinterpret_cast<HKEY>(0x80000006)},
    };
    // Catches a root that was added to the tested list but not to this table.
    EXPECT_EQ(std::size(table), RegistryRootNames().size());
    for (const auto& entry : table) {
        HKEY root = nullptr;
        ASSERT_TRUE(FindRegistryRoot(entry.first, root)) << entry.first;
        EXPECT_EQ(entry.second, root) << entry.first;
        EXPECT_EQ(entry.first, GetRootKeyName(entry.second));
    }
}

TEST(RegistryRootNamesTest, NamesAreComparedExactly)
{
    for (const wchar_t* name : {L"hkey_local_machine", L"HKLM", L"HKEY_LOCAL_MACHINE ", L""}) {
        // Starts with a real root, so the check below shows that a failed lookup leaves the
        // caller's variable untouched.
        HKEY root = HKEY_CURRENT_USER;
        EXPECT_FALSE(FindRegistryRoot(name, root)) << name;
        EXPECT_EQ(HKEY_CURRENT_USER, root) << name;
    }
}

TEST(RegistryRootNamesTest, AnUnknownHandleIsNamedClassesRoot)
{
    // The fallback looks like a genuine answer, so callers cannot detect an unknown or null handle
    // from the name.
    EXPECT_EQ(L"HKEY_CLASSES_ROOT", GetRootKeyName(reinterpret_cast<HKEY>(0x1234)));
    EXPECT_EQ(L"HKEY_CLASSES_ROOT", GetRootKeyName(nullptr));
}

} // namespace
