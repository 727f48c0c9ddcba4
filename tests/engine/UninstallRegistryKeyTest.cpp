/*
 * Writes a product's uninstall entry to the real registry and checks what arrives, value by value.
 * ProductEntry owns one uniquely named key below HKEY_LOCAL_MACHINE: its Write stores an
 * UninstallRegistryKey, Text and Dword read single values back, and its destructor deletes the
 * key. SampleValues supplies a complete set that a test changes before writing. The last test
 * follows the entry onwards, from the stored uninstaller path to the path of the uninstall log.
 * Since the machine hive is opened with full access, the tests need administrator rights.
 */
#include "engine/UninstallRegistryKey.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/ZylRegKey.h"
#include "config/InstalledProduct.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::UniqueSuffix;

// The product's entry in the 32-bit view of HKEY_LOCAL_MACHINE, removed
// from both views when the object goes.
class ProductEntry {
public:
    // The unique suffix keeps the test away from the entries of real products and from those of
    // other test runs.
    ProductEntry() : productKey_(L"{ZylTest-" + UniqueSuffix() + L"}") {}
    ~ProductEntry()
    {
        // The 64-bit view is cleaned as well, so an entry that landed in the wrong view does not
        // stay behind after a failed test.
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | view);
            key.DeleteKey(Path());
        }
    }
    // A copy would share the key name, and its destructor would delete the entry while the first
    // object still uses it.
    ProductEntry(const ProductEntry&) = delete;
    ProductEntry& operator=(const ProductEntry&) = delete;

    const std::wstring& ProductKey() const { return productKey_; }
    std::wstring Path() const { return GetUninstallEntryPath(productKey_); }

    // Opens (creating) the entry as the installer does: full access, no view flag.
    void Write(const UninstallRegistryKey& values) const
    {
        ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        // A failed ASSERT leaves only this function, not the calling test, which then goes on and
        // reports its values as missing.
        ASSERT_TRUE(key.Open(Path(), true));
        values.Write(key);
    }
    std::wstring Text(const std::wstring& name, REGSAM view = KEY_WOW64_32KEY) const
    {
        ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_READ | view);
        // A value of another type counts as missing too, so the checks cover the registry type
        // along with the text. The marker keeps an absent value apart from one stored as an empty
        // string.
        if (!key.OpenForRead(Path()) || key.GetValueKind(name) != RegValueString) {
            return L"<missing>";
        }
        return key.GetString(name);
    }
    int Dword(const std::wstring& name) const
    {
        ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_READ | KEY_WOW64_32KEY);
        // -2 means that the entry or the DWORD is absent; no test here expects it as a value.
        return key.OpenForRead(Path()) && key.GetValueKind(name) == RegValueDword ? key.GetDword(name) : -2;
    }

private:
    std::wstring productKey_;
};

UninstallRegistryKey SampleValues(const std::wstring& uninstaller)
{
    UninstallRegistryKey values;
    values.DisplayName = L"Velm Office";
    values.UninstallerPath = uninstaller;
    values.LinkFile = L"C:\\ProgramData\\Start Menu\\Velm\\Uninstall Velm.lnk";
    values.UninsCaption = L"Uninstall Velm";
    values.InstallPath = L"C:\\Program Files (x86)\\Velm\\";
    values.IsInter = true;
    values.Res = L"VelmRes.zip";
    values.IniUTF8 = false;
    // 10 GiB in bytes, which needs the 64-bit literal because the product does not fit in 32 bits.
    // It is stored in KiB: 10 * 2^30 / 2^10 = 10485760.
    values.NeedSpace = 10ull << 30;
    values.DisplayVersion = L"3.1";
    values.Pictures = {L"a.png", L"b.png"};
    return values;
}

TEST(UninstallRegistryKey, WritesEveryValueInThe32BitView)
{
    ProductEntry entry;
    const std::wstring uninstaller = L"C:\\Program Files (x86)\\Velmsoft Installation Information\\" +
                                     entry.ProductKey() + L"\\" + entry.ProductKey() + L".exe";
    entry.Write(SampleValues(uninstaller));

    EXPECT_EQ(entry.Text(L"DisplayName"), L"Velm Office");
    // The path holds spaces, so the command line is stored in quotes, while DisplayIcon takes the
    // same path without them.
    EXPECT_EQ(entry.Text(L"UninstallString"), L"\"" + uninstaller + L"\"");
    EXPECT_EQ(entry.Text(L"DisplayIcon"), uninstaller);
    EXPECT_EQ(entry.Text(L"LinkFile"), L"C:\\ProgramData\\Start Menu\\Velm\\Uninstall Velm.lnk");
    EXPECT_EQ(entry.Text(L"UninsCaption"), L"Uninstall Velm");
    EXPECT_EQ(entry.Text(L"InstallPath"), L"C:\\Program Files (x86)\\Velm\\");
    // This value and the next three are not among the SampleValues fields; Write supplies them
    // itself.
    EXPECT_EQ(entry.Text(L"Publisher"), L"Zylotec");
    EXPECT_EQ(entry.Text(L"Contact"), L"service center");
    EXPECT_EQ(entry.Text(L"HelpLink"), UninstallRegistryKey::MakerWebSite);
    EXPECT_EQ(entry.Text(L"URLUpdateInfo"), UninstallRegistryKey::MakerWebSite);
    EXPECT_EQ(entry.Dword(L"IsInter"), 1);
    EXPECT_EQ(entry.Text(L"Res"), L"VelmRes.zip");
    EXPECT_EQ(entry.Dword(L"IniUTF8"), 0);
    EXPECT_EQ(entry.Dword(L"EstimatedSize"), 10485760);
    EXPECT_EQ(entry.Text(L"DisplayVersion"), L"3.1");
    EXPECT_EQ(entry.Text(L"Picture"), L"a.png;b.png");
    // The entry must be absent from the 64-bit view, which shows that the writes were not made to
    // both.
    EXPECT_EQ(entry.Text(L"DisplayName", KEY_WOW64_64KEY), L"<missing>");
}

TEST(UninstallRegistryKey, EmptyDisplayVersionKeepsTheEarlierOneAndPictureIsAlwaysWritten)
{
    ProductEntry entry;
    entry.Write(SampleValues(L"C:\\u.exe"));

    UninstallRegistryKey later = SampleValues(L"C:\\u.exe");
    later.DisplayVersion.clear();
    later.Pictures.clear();
    later.IsInter = false;
    // The second write goes to the same key, so a value that it leaves out keeps its earlier
    // content. An empty DisplayVersion is left out, but an empty picture list is written as an
    // empty string and clears the old names.
    entry.Write(later);

    EXPECT_EQ(entry.Text(L"DisplayVersion"), L"3.1");
    EXPECT_EQ(entry.Text(L"Picture"), L"");
    EXPECT_EQ(entry.Dword(L"IsInter"), 0);
}

TEST(UninstallRegistryKey, PictureNamesJoinWithoutATrailingSeparator)
{
    EXPECT_EQ(JoinPictureNames({}), L"");
    EXPECT_EQ(JoinPictureNames({L"one.png"}), L"one.png");
    // An empty name in the middle keeps its place, which gives two separators in a row.
    EXPECT_EQ(JoinPictureNames({L"a", L"", L"b"}), L"a;;b");
}

TEST(UninstallRegistryKey, EstimatedSizeKeepsTheLow32BitsOfTheKiB)
{
    ProductEntry entry;
    UninstallRegistryKey values = SampleValues(L"C:\\u.exe");
    // Dividing by 1024 gives 5 * 2^32 + 3, as the 1023 spare bytes are rounded down. The DWORD
    // keeps the low 32 bits, which leaves 3.
    values.NeedSpace = (5ull << 42) + (3ull << 10) + 1023;
    entry.Write(values);
    EXPECT_EQ(entry.Dword(L"EstimatedSize"), 3);
}

// The quoted "UninstallString" written here is what GetUninstallLogPath reads.
TEST(UninstallRegistryKey, WrittenEntryLeadsToTheUninstallLog)
{
    ProductEntry entry;
    testsupport::ScratchDir dir;
    const std::wstring folder = dir / L"Velmsoft Installation Information";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // Program and log share folder and base name, differing only in the extension, so the log path
    // can be derived from the stored uninstaller path.
    const std::wstring base = folder + L"\\" + entry.ProductKey();
    testsupport::WriteBytes(base + L".exe", "MZ");
    testsupport::WriteBytes(base + L".isu", "[a]\r\n");
    UninstallRegistryKey values = SampleValues(base + L".exe");
    // Differs from the sample's path, so the result below must come from this entry.
    values.InstallPath = L"D:\\Velm\\";
    entry.Write(values);

    std::wstring installPath;
    std::wstring logPath;
    EXPECT_TRUE(GetUninstallLogPath(entry.ProductKey(), installPath, logPath));
    EXPECT_EQ(installPath, L"D:\\Velm\\");
    EXPECT_EQ(logPath, base + L".isu");
}

} // namespace
