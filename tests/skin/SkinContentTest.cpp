// The built skin archive, read with the project's own zip reader: every
// window's layout parses and has the controls the windows look for, every
// picture named by a layout or by the code is there and can be read, and
// every text number the engine, the pages and the layouts use has a text in
// English and in Chinese with the places its callers fill.
#include "config/ZylZipUnzipper.h"
#include "toolkit/SkinImage.h"
#include "toolkit/SkinLayout.h"
#include "toolkit/SkinStringTable.h"
#include "toolkit/SkinText.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Unpacks the archive into memory once for all tests of the suite; the tests only read it through
// File, so their order does not matter.
class BuiltSkin : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ZylZipUnzipper zip;
        ASSERT_EQ(kZipOk, zip.Open(testsupport::ProgramDir() + L"\\ZylInstallRes.zip"));
        ZipEntry count;
        // Index -1 asks for the archive as a whole: count.index is then the number of entries,
        // which bounds the loop.
        zip.GetItem(-1, count);
        for (int i = 0; i < count.index; ++i) {
            ZipEntry entry;
            std::string data;
            ASSERT_EQ(kZipOk, zip.GetItem(i, entry));
            ASSERT_EQ(kZipOk, zip.UnzipItemToMemory(i, data)) << entry.name;
            // The key is the name as ZipEntryName gives it, and lookups must spell it the same
            // way. If two entries had one name, the later would replace the earlier.
            files[ZipEntryName(entry)] = data;
        }
        zip.Close();
    }
    static void TearDownTestSuite() { files.clear(); }

    // A missing file and an empty one both come back as an empty string, so a test that needs a
    // file checks for empty first. The static string keeps the returned reference valid when
    // nothing is found.
    static const std::string& File(const std::wstring& name)
    {
        static const std::string none;
        const auto found = files.find(name);
        return found == files.end() ? none : found->second;
    }

    static std::map<std::wstring, std::string> files;
};

std::map<std::wstring, std::string> BuiltSkin::files;

const wchar_t* const kLanguages[] = {L"EN", L"CHS"};

// A layout file and the control names that must be in it; the layout may have further controls.
struct Window {
    const wchar_t* layout;
    std::vector<const wchar_t*> controls;
};

// The controls each window finds by name.
const Window kWindows[] = {
    {L"ZylInstallLoading.xml", {L"Progress"}},
    {L"ZylInstallWelcome.xml",
     {L"ButtonInstall", L"chkSelAll", L"chkApplyAll", L"chkShortCut", L"LabelNeedSpace", L"LabelFreeSpace",
      L"EditSavePath", L"TreeComponent", L"ButtonChoosePath", L"ButtonLicense", L"TextProductInfo", L"ButtonClose",
      L"ButtonMin"}},
    {L"ZylInstallProtocal.xml", {L"LabelTitle", L"RichEditContent", L"ButtonClose"}},
    {L"ZylInstallProcess.xml",
     {L"ZylInstallProcessBack", L"LabelInstallText", L"Progress", L"LabelInstallPercent", L"ButtonMin",
      L"ButtonClose"}},
    {L"ZylInstallComplete.xml", {L"ButtonFinishInstall", L"ButtonClose", L"ButtonMin"}},
    {L"ZylInstallMessageBox.xml", {L"ButtonOk", L"ButtonCancel", L"ButtonClose", L"LabelIcon", L"LabelContent"}},
    {L"ZylUninstallMain.xml",
     {L"OptionSelAll", L"TreeViewUI", L"ButtonClose", L"ButtonCancel", L"ButtonMin", L"ButtonUninstall"}},
    {L"ZylUninstallProcess.xml",
     {L"ZylUninstallProcessBack", L"Progress", L"LabelUninstallText", L"LabelUninstallPercent", L"ButtonMin"}},
    {L"ZylUninstallComplete.xml", {L"ButtonClose", L"ButtonMin"}},
};

// The kind a control of the name must be, where the code relies on it.
const std::map<std::wstring, std::wstring> kKinds = {
    {L"Progress", L"Progress"},         {L"TreeComponent", L"TreeView"},   {L"TreeViewUI", L"TreeView"},
    {L"EditSavePath", L"Edit"},         {L"RichEditContent", L"RichEdit"}, {L"chkSelAll", L"CheckBox"},
    {L"chkApplyAll", L"CheckBox"},      {L"chkShortCut", L"CheckBox"},     {L"OptionSelAll", L"CheckBox"},
    {L"ButtonOk", L"Button"},           {L"ButtonCancel", L"Button"},      {L"ButtonClose", L"Button"},
    {L"ButtonInstall", L"Button"},      {L"ButtonFinishInstall", L"Button"}, {L"ButtonUninstall", L"Button"},
    {L"LabelContent", L"Label"},        {L"LabelIcon", L"Label"},
};

// Pictures the code names itself.
const wchar_t* const kCodePictures[] = {
    L"msg_info.png",       L"msg_warning.png",      L"msg_critical.png",         L"msg_question.png",
    L"Ok_normal.png",      L"Ok_hover.png",         L"Ok_click.png",             L"button.png",
    L"blue_checked.png",   L"blue_unchecked.png",   L"blue_halfChecked.png",     L"treeview_a.png",
    L"treeview_b.png",     L"execute_normal.png",   L"execute_hover.png",        L"execute_click.png",
    L"ZylInstallProcessBack.png",
};

// How a caller fills a text. It selects the formatting function the text is tried with below.
enum class Use {
    // A box or a label: "%s" places filled in order by FillPlaceholders.
    Places,
    // A printf-style format for one number of megabytes (the space labels).
    Number,
    // A format of the format library with one text argument (the progress lines).
    OneText,
};

// The places are the "%s" the text must hold, no more and no fewer. A Number text has 0, since its
// conversion is a numeric one and is checked by formatting a value.
struct Number {
    int id;
    Use use;
    int places;
};

// Every number the engine and the pages use, with the arguments their
// callers give; 100 is a step that ended without a result.
const Number kNumbers[] = {
    {1, Use::Places, 1},   {2, Use::Places, 1},   {3, Use::Places, 0},   {4, Use::Places, 0},
    {5, Use::Places, 1},   {6, Use::Places, 0},   {7, Use::Places, 1},   {8, Use::Places, 0},
    {9, Use::Places, 0},   {10, Use::Places, 1},  {11, Use::Places, 1},  {12, Use::Places, 1},
    {13, Use::Places, 1},  {14, Use::Places, 1},  {15, Use::Places, 0},  {16, Use::Places, 0},
    {17, Use::Places, 0},  {18, Use::Places, 0},  {19, Use::Places, 1},  {20, Use::Places, 1},
    {21, Use::Places, 0},  {22, Use::Places, 1},  {23, Use::Places, 1},  {24, Use::Places, 1},
    {25, Use::Places, 0},  {26, Use::Places, 0},  {27, Use::Places, 2},  {28, Use::Places, 0},
    {29, Use::Places, 0},  {30, Use::Number, 0},  {31, Use::Number, 0},  {32, Use::OneText, 1},
    {33, Use::OneText, 1}, {34, Use::OneText, 1}, {35, Use::OneText, 1}, {36, Use::Places, 0},
    {37, Use::Places, 0},  {38, Use::Places, 0},  {39, Use::Places, 0},  {40, Use::Places, 0},
    {41, Use::Places, 0},  {42, Use::Places, 0},  {43, Use::Places, 0},  {44, Use::Places, 0},
    {45, Use::Places, 1},  {46, Use::Places, 0},  {47, Use::Places, 1},  {48, Use::Places, 0},
    {49, Use::OneText, 1}, {50, Use::OneText, 1}, {51, Use::Places, 0},  {52, Use::Places, 0},
    {53, Use::Places, 0},  {54, Use::Places, 1},  {55, Use::Places, 0},  {56, Use::Places, 0},
    {57, Use::Places, 1},  {58, Use::Places, 1},  {59, Use::Places, 1},  {60, Use::Places, 0},
    {61, Use::Places, 0},  {62, Use::Places, 1},  {63, Use::Places, 1},  {100, Use::Places, 0},
};

// Going on two characters after each hit steps over the "%s" just counted: in "%s of %s" the hits
// are at 0 and 6, which gives 2.
int CountPlaces(const std::wstring& text)
{
    int places = 0;
    for (std::size_t at = text.find(L"%s"); at != std::wstring::npos; at = text.find(L"%s", at + 2))
        ++places;
    return places;
}

// ASSERT_TRUE cannot be used in a function that returns a value, so a parse error is only recorded
// here and the test goes on with whatever layout holds.
SkinLayout ParseLayout(const std::string& text)
{
    SkinLayout layout;
    std::wstring error;
    EXPECT_TRUE(SkinLayout::Parse(text, layout, error)) << error;
    return layout;
}

// Like ParseLayout, records a parse error as a failure and still returns the table, so callers may
// get an empty or partial one.
std::map<int, std::wstring> Table(const std::string& text)
{
    std::map<int, std::wstring> texts;
    std::wstring error;
    EXPECT_TRUE(ParseSkinStringTable(text, texts, error)) << error;
    return texts;
}

} // namespace

TEST_F(BuiltSkin, EveryWindowsLayoutParsesAndHasTheControlsItLooksFor)
{
    for (const Window& window : kWindows) {
        SCOPED_TRACE(window.layout);
        ASSERT_FALSE(File(window.layout).empty());
        const SkinLayout layout = ParseLayout(File(window.layout));
        RECT size = {};
        // The size attribute has two numbers but ParseRect reads four, so two zeros are added.
        // "600,400" becomes "600,400,0,0", which puts the width in size.left and the height in
        // size.top.
        ASSERT_TRUE(ParseRect(FindAttribute(layout.window, L"size") + L",0,0", size));
        std::set<std::wstring> names;
        for (const LayoutControl& control : layout.controls) {
            const std::wstring name = FindAttribute(control.attributes, L"name");
            // The insert fails for a name already in the set. Names must be unique because the
            // windows find their controls by name.
            EXPECT_TRUE(names.insert(name).second) << "two controls named " << testing::PrintToString(name);
            // Only names listed in kKinds have a fixed kind; any other control may be of any kind.
            const auto kind = kKinds.find(name);
            if (kind != kKinds.end()) {
                EXPECT_EQ(kind->second, control.kind) << testing::PrintToString(name);
            }
            RECT pos = {};
            ASSERT_TRUE(ParseRect(FindAttribute(control.attributes, L"pos"), pos));
            // A control must have a width and a height and may touch the window's edge but not
            // cross it: in a window 600 wide, a right side of 600 passes and 601 fails.
            EXPECT_TRUE(pos.left >= 0 && pos.top >= 0 && pos.left < pos.right && pos.top < pos.bottom &&
                        pos.right <= size.left && pos.bottom <= size.top)
                << testing::PrintToString(name) << " lies outside its window";
        }
        for (const wchar_t* name : window.controls)
            EXPECT_EQ(1u, names.count(name)) << testing::PrintToString(std::wstring(name));
    }
}

// Collects the names in a set first, so a picture used by several layouts is read only once.
TEST_F(BuiltSkin, EveryPictureNamedIsThereAndCanBeRead)
{
    std::set<std::wstring> pictures(std::begin(kCodePictures), std::end(kCodePictures));
    for (const Window& window : kWindows) {
        const SkinLayout layout = ParseLayout(File(window.layout));
        // The window's own attributes and those of its controls go into one list, so a background
        // picture of the window is checked like any other.
        LayoutAttributes all = layout.window;
        for (const LayoutControl& control : layout.controls)
            all.insert(all.end(), control.attributes.begin(), control.attributes.end());
        for (const auto& attribute : all) {
            // Any attribute with "image" in its name counts. Its value can say more than the file
            // name, so the description is parsed and only the file is kept.
            if (attribute.first.find(L"image") != std::wstring::npos)
                pictures.insert(ImageDescription::Parse(attribute.second).file);
        }
    }
    for (const std::wstring& picture : pictures) {
        SCOPED_TRACE(picture);
        // A missing picture stops the test here, while one that cannot be decoded is noted and the
        // rest are still tried.
        ASSERT_FALSE(File(picture).empty());
        EXPECT_NE(nullptr, SkinBitmap::Decode(File(picture)));
    }
    // The question boxes take their buttons out of "button.png".
    const auto sprite = SkinBitmap::Decode(File(L"button.png"));
    // Must hold before the size is read through the pointer.
    ASSERT_NE(nullptr, sprite);
    EXPECT_GE(sprite->Width(), 186);
    EXPECT_GE(sprite->Height(), 350);
    ShutdownSkinImages();
}

TEST_F(BuiltSkin, BothLanguagesHaveTheSameNumbers)
{
    const auto english = Table(File(SkinLanguageFile(L"EN")));
    const auto chinese = Table(File(SkinLanguageFile(L"CHS")));
    // Two empty tables would be equal and pass all that follows, so the English one must have
    // texts.
    ASSERT_FALSE(english.empty());
    std::set<int> a, b;
    for (const auto& text : english)
        a.insert(text.first);
    for (const auto& text : chinese)
        b.insert(text.first);
    EXPECT_EQ(a, b);
    // Equal texts count as untranslated, so a text that reads the same in both languages, such as
    // a bare product name, would fail here.
    for (const auto& text : chinese)
        EXPECT_NE(english.at(text.first), text.second) << text.first << " is not translated";
}

// Tries each text with the function its callers use, in both languages, so that a translation
// which loses or adds a place is noticed.
TEST_F(BuiltSkin, EveryNumberTheCodeUsesHasATextWithThePlacesItsCallersFill)
{
    for (const wchar_t* language : kLanguages) {
        const auto texts = Table(File(SkinLanguageFile(language)));
        for (const Number& number : kNumbers) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(language)) << " " << number.id);
            const auto found = texts.find(number.id);
            // Stops before found is read, as end() has no text behind it.
            ASSERT_NE(texts.end(), found);
            const std::wstring& text = found->second;
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(number.places, CountPlaces(text));
            // For Places, three arguments are enough because no number in the list has more than
            // two. "Copy %s to %s" becomes "Copy x to x" and passes; a "%d" or a lone "%" would
            // stay behind and fail.
            switch (number.use) {
            case Use::Places:
                // No printf conversion that the box would show as it stands.
                EXPECT_EQ(std::wstring::npos, FillPlaceholders(text, std::vector<std::wstring>(3, L"x")).find(L'%'));
                break;
            case Use::Number:
                // The text must change and must show the decimal: "%.1f MB" gives "12.5 MB" and
                // passes, while "%.0f MB" fails the second check.
                EXPECT_NE(text, FormatSkinNumber(text, 12.5));
                EXPECT_NE(std::wstring::npos, FormatSkinNumber(text, 12.5).find(L"12.5"));
                break;
            case Use::OneText:
                // The marker must come through whole, which shows that the text really uses its
                // argument.
                EXPECT_NE(std::wstring::npos, FormatSkinText(text, L"<arg>").find(L"<arg>"));
                break;
            }
        }
    }
}

TEST_F(BuiltSkin, EveryNumberALayoutUsesHasATextInBothLanguages)
{
    // One table for each language, parsed once and then used for every control of every window.
    std::vector<std::map<int, std::wstring>> tables;
    for (const wchar_t* language : kLanguages)
        tables.push_back(Table(File(SkinLanguageFile(language))));
    for (const Window& window : kWindows) {
        // The loop binds to a member of the temporary layout, which keeps the whole layout alive
        // until the loop ends.
        for (const LayoutControl& control : ParseLayout(File(window.layout)).controls) {
            for (const wchar_t* attribute : {L"textid", L"tooltipid"}) {
                const std::wstring number = FindAttribute(control.attributes, attribute);
                // A control need not have a text or a tooltip number.
                if (number.empty())
                    continue;
                const int id = static_cast<int>(std::wcstol(number.c_str(), nullptr, 10));
                for (const auto& table : tables) {
                    const auto found = table.find(id);
                    ASSERT_NE(table.end(), found) << testing::PrintToString(std::wstring(window.layout)) << " " << id;
                    // A text named by a layout is shown without arguments, so a "%s" in it would
                    // reach the user as it stands.
                    EXPECT_EQ(0, CountPlaces(found->second)) << id;
                }
            }
        }
    }
}
