// Damaged copies of the built skin archive given to the toolkit's loader:
// the archive reader, the string table, every layout built into a window
// whose controls are looked up and filled as the pages of both programs
// fill theirs, and every text put through the formatters. Whatever the
// damage, nothing may throw or crash: an archive, a layout or a picture
// that cannot be used is refused, and the window is not made.
#include "toolkit/CPaintManagerUI.h"
#include "toolkit/CProgressUI.h"
#include "toolkit/CTreeViewUI.h"
#include "toolkit/SkinArchive.h"
#include "toolkit/SkinImage.h"
#include "toolkit/SkinLayout.h"
#include "toolkit/SkinText.h"
#include "toolkit/TriStateTree.h"
#include "toolkit/WindowImplBase.h"

#include "tests/support/TestSupport.h"
#include "tests/support/WindowDriver.h"
#include "tests/toolkit/SkinMutations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DuiLib;

namespace {

const wchar_t* const kLayouts[] = {L"ZylInstallComplete.xml",   L"ZylInstallLoading.xml",   L"ZylInstallMessageBox.xml",
                                   L"ZylInstallProcess.xml",    L"ZylInstallProtocal.xml",  L"ZylInstallWelcome.xml",
                                   L"ZylUninstallComplete.xml", L"ZylUninstallMain.xml",    L"ZylUninstallProcess.xml"};

// The names the pages of both programs look up.
const wchar_t* const kControlNames[] = {
    L"ButtonFinishInstall", L"Progress",          L"ZylInstallProcessBack", L"LabelInstallText",
    L"LabelInstallPercent", L"LabelTitle",        L"RichEditContent",      L"ButtonChoosePath",
    L"ButtonInstall",       L"chkSelAll",         L"chkApplyAll",          L"ButtonLicense",
    L"chkShortCut",         L"LabelNeedSpace",    L"LabelFreeSpace",       L"EditSavePath",
    L"TextProductInfo",     L"TreeComponent",     L"OptionSelAll",         L"TreeViewUI",
    L"ZylUninstallProcessBack", L"LabelUninstallText", L"LabelUninstallPercent", L"ButtonClose",
    L"ButtonOk",            L"ButtonCancel",      L"LabelMessage"};

std::wstring Text(int id)
{
    return CPaintManagerUI::GetMultiLanguageString(id).value_or(L"");
}

// A page of either program in miniature: it finds the controls by their
// names and fills them as the pages do.
class FuzzPage : public WindowImplBase {
public:
    explicit FuzzPage(std::wstring layout) : layout_(std::move(layout)) {}

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZylSkinFuzzPage"; }
    std::wstring GetSkinFile() override { return layout_; }
    std::wstring GetZIPFileName() const override { return L"skin.zip"; }

    void InitWindow() override
    {
        for (const wchar_t* name : kControlNames) {
            CControlUI* control = m_PaintManager.FindControl(name);
            if (!control)
                continue;
            control->SetText(FormatSkinText(Text(35), L"Tools"));
            control->SetAttribute(L"bkimage", L"ZylInstallProcessBack.png");
            if (auto* progress = m_PaintManager.FindControl<CProgressUI>(name)) {
                progress->SetMinValue(0);
                progress->SetMaxValue(100);
                progress->SetValue(50);
            }
            if (auto* tree = m_PaintManager.FindControl<CTreeViewUI>(name)) {
                auto* top = new CTreeNodeUI();
                top->SetItemText(Text(204));
                top->SetAttribute(L"checkboxattr", CheckBoxAttributeText(NodeChecked));
                auto* child = new CTreeNodeUI();
                child->SetAttribute(L"checkboxattr", CheckBoxAttributeText(NodeHalfChecked));
                top->Add(child);
                tree->Add(top);
            }
        }
    }

private:
    std::wstring layout_;
};

TEST(SkinArchiveFuzz, DamagedSkinsAreLoadedOrRefusedWithoutACrash)
{
    const skintest::SkinEntries sample = skintest::ReadSkin(testsupport::ProgramDir() + L"\\ZylInstallRes.zip");
    ASSERT_EQ(55u, sample.size());
    testsupport::ScratchDir dir;
    const std::wstring zip = dir / L"skin.zip";
    CPaintManagerUI::SetResourcePath(dir.Path());
    skintest::SkinMutator mutator(0x5EED23);
    int loaded = 0;
    int windows = 0;
    int refused = 0;
    constexpr int kRounds = 160;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testsupport::WriteBytes(zip, mutator.Mutate(sample));

        SkinArchive archive;
        if (archive.Load(zip)) {
            ++loaded;
            for (const wchar_t* name : kLayouts) {
                if (const std::string* bytes = archive.Find(name)) {
                    SkinLayout layout;
                    std::wstring error;
                    SkinLayout::Parse(*bytes, layout, error);
                }
            }
        }

        CPaintManagerUI::LoadMultiLanguageString(L"skin.zip", L"EN");
        for (int id = 1; id <= 220; ++id) {
            const std::wstring text = Text(id);
            FormatSkinText(text, L"Tools");
            FormatSkinNumber(text, 1536.5);
            FillPlaceholders(text, {L"a", L"b"});
        }
        // Two layouts a round, in turn, keep the rounds short.
        for (int k = 0; k < 2; ++k) {
            FuzzPage page(kLayouts[(round * 2 + k) % (sizeof kLayouts / sizeof kLayouts[0])]);
            if (page.Create(nullptr, L"fuzz", WS_POPUP, 0)) {
                ++windows;
                // As a page about to be shown makes them.
                page.m_PaintManager.CreateNativeWindows();
                testsupport::PumpMessagesUntil([] { return false; }, 5);
                DestroyWindow(page.GetHWND());
            } else {
                ++refused;
            }
        }
        CPaintManagerUI::Term();
        CPaintManagerUI::RemoveAllMultiLanguageString();
    }
    CPaintManagerUI::SetResourcePath(L"");
    // The damage must leave both kinds of outcome common enough to count.
    EXPECT_GT(loaded, kRounds / 4);
    EXPECT_GT(windows, kRounds / 4);
    EXPECT_GT(refused, kRounds / 20);
}

// The cases seen from outside, each with its fixture.
class SkinArchiveCases : public ::testing::Test {
protected:
    void SetUp() override
    {
        sample = skintest::ReadSkin(testsupport::ProgramDir() + L"\\ZylInstallRes.zip");
        ASSERT_FALSE(sample.empty());
    }
    skintest::SkinEntries sample;
    testsupport::ScratchDir dir;
};

// An entry declaring 1 GiB or more (with a data descriptor, so the local
// header is not compared) made the reader's reserve throw and end both
// programs; it is refused as an entry that cannot be read.
TEST_F(SkinArchiveCases, AnEntryDeclaringAHugeSizeRefusesTheArchive)
{
    for (std::uint32_t size : {0x40000000u, 0x7FFFFFFFu, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(size);
        testsupport::WriteBytes(dir / L"skin.zip", skintest::BuildSkinWithHugeEntry(sample, "Language_EN.xml", size));
        SkinArchive archive;
        EXPECT_FALSE(archive.Load(dir / L"skin.zip"));
        EXPECT_EQ(nullptr, archive.Find(L"ZylUninstallMain.xml"));
    }
    // At the limit the entry is only short of its data.
    testsupport::WriteBytes(dir / L"skin.zip",
                            skintest::BuildSkinWithHugeEntry(sample, "Language_EN.xml", kZipMaxMemoryEntrySize));
    SkinArchive archive;
    EXPECT_FALSE(archive.Load(dir / L"skin.zip"));
}

// Pictures declaring a side of zero or beyond the limit are not decoded.
TEST_F(SkinArchiveCases, PicturesOfHugeOrZeroSizeAreRefused)
{
    const std::string good = sample.at("logo.png");
    ASSERT_NE(nullptr, SkinBitmap::Decode(good));
    for (std::uint32_t side : {0u, 4097u, 100000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(side);
        std::string picture = good;
        for (int b = 0; b < 4; ++b)
            picture[16 + b] = static_cast<char>((side >> (24 - 8 * b)) & 0xFF);
        const std::uint32_t crc =
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(picture.data() + 12), 17));
        for (int b = 0; b < 4; ++b)
            picture[29 + b] = static_cast<char>((crc >> (24 - 8 * b)) & 0xFF);
        EXPECT_EQ(nullptr, SkinBitmap::Decode(picture));
    }
    EXPECT_EQ(nullptr, CreateTransparentBitmap(kMaxSkinImageSide + 1, 10));
    EXPECT_EQ(nullptr, CreateTransparentBitmap(10, 0));
    HBITMAP largest = CreateTransparentBitmap(kMaxSkinImageSide, 1);
    EXPECT_NE(nullptr, largest);
    DeleteObject(largest);
}

} // namespace
