/*
 * Feeds literal documents and short strings to the skin parsers and checks the fields that come
 * back. SkinLayout::Parse turns a document into window attributes, fonts and controls.
 * FindAttribute then reads single values from those lists, and ImageDescription::Parse splits an
 * image value further. The refusal cases also need an error text, not just a false result.
 */
#include "toolkit/SkinLayout.h"

#include "toolkit/SkinImage.h"
#include "toolkit/TriStateTree.h"

#include <gtest/gtest.h>

TEST(SkinLayout, ReadsTheWindowItsFontsAndItsControlsInOrder)
{
    // The text opens with a UTF-8 byte order mark and an XML declaration, so both must be
    // accepted. The last label stores its accented letter as two bytes, which must arrive as one
    // wide character.
    const std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<Window size=\"400,300\" caption=\"0,0,0,40\" bkcolor=\"#FFFFFFFF\">\n"
                             "  <Font id=\"1\" name=\"A;B\" size=\"15\" bold=\"true\"/>\n"
                             "  <Control name=\"Back\" pos=\"0,0,400,300\" bkimage=\"file='a.png' source='0,0,4,4'\"/>\n"
                             "  <Label name=\"Title\" pos=\"1,2,3,4\" textid=\"36\" text=\"caf\xC3\xA9\"/>\n"
                             "</Window>\n";
    SkinLayout layout;
    std::wstring error;
    ASSERT_TRUE(SkinLayout::Parse(text, layout, error)) << error;
    EXPECT_EQ(L"400,300", FindAttribute(layout.window, L"size"));
    // ASSERT rather than EXPECT: an empty list would make the indexing below undefined.
    ASSERT_EQ(1u, layout.fonts.size());
    EXPECT_EQ(1, layout.fonts[0].id);
    EXPECT_EQ(L"A;B", layout.fonts[0].name);
    EXPECT_EQ(15, layout.fonts[0].size);
    EXPECT_TRUE(layout.fonts[0].bold);
    EXPECT_FALSE(layout.fonts[0].italic);
    // Window has three children but only two controls, because the Font goes to the font list and
    // takes no place here.
    ASSERT_EQ(2u, layout.controls.size());
    EXPECT_EQ(L"Control", layout.controls[0].kind);
    EXPECT_EQ(L"file='a.png' source='0,0,4,4'", FindAttribute(layout.controls[0].attributes, L"bkimage"));
    EXPECT_EQ(L"Label", layout.controls[1].kind);
    EXPECT_EQ(L"36", FindAttribute(layout.controls[1].attributes, L"textid"));
    EXPECT_EQ(L"caf\u00E9", FindAttribute(layout.controls[1].attributes, L"text"));
    // A missing attribute reads as an empty string, so this call cannot tell it from one that is
    // present but empty.
    EXPECT_EQ(L"", FindAttribute(layout.controls[1].attributes, L"tooltip"));
}

TEST(SkinLayout, RefusesWhatIsNoLayout)
{
    // One defect a row: empty input, a wrong root, unclosed elements, an unknown element, a
    // control without a name and one without a pos.
    const char* const bad[] = {
        "",
        "<Other/>",
        "<Window><Label name=\"A\" pos=\"0,0,1,1\">",
        "<Window><Slider name=\"A\" pos=\"0,0,1,1\"/></Window>",
        "<Window><Label pos=\"0,0,1,1\"/></Window>",
        "<Window><Label name=\"A\"/></Window>",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Fresh objects for each row, or a message left by an earlier row could satisfy the check
        // on error.
        SkinLayout layout;
        std::wstring error;
        EXPECT_FALSE(SkinLayout::Parse(text, layout, error));
        EXPECT_FALSE(error.empty());
    }
}

// Each control becomes a window of its own: a layout repeating one by the
// thousand is refused rather than built until the system runs out.
TEST(SkinLayout, RefusesMoreElementsThanTheLimit)
{
    // The names differ (L0, L1 and so on), so a refusal cannot come from repeated names.
    const auto layoutWith = [](std::size_t controls) {
        std::string text = "<Window size=\"10,10\">";
        for (std::size_t i = 0; i < controls; ++i)
            text += "<Label name=\"L" + std::to_string(i) + "\" pos=\"0,0,1,1\"/>";
        return text + "</Window>";
    };
    SkinLayout layout;
    std::wstring error;
    EXPECT_TRUE(SkinLayout::Parse(layoutWith(kMaxLayoutElements), layout, error)) << error;
    // The Window element does not count towards the limit: exactly kMaxLayoutElements labels
    // inside it still load.
    EXPECT_EQ(kMaxLayoutElements, layout.controls.size());
    EXPECT_FALSE(SkinLayout::Parse(layoutWith(kMaxLayoutElements + 1), layout, error));
    EXPECT_EQ(L"more than 500 elements", error);
    EXPECT_FALSE(SkinLayout::Parse(layoutWith(20000), layout, error));
}

TEST(SkinLayout, ReadsTheAttributeListsOfTreeItems)
{
    const LayoutAttributes box = ParseAttributeList(CheckBoxAttributeText(NodeHalfChecked));
    EXPECT_EQ(L"2,1,5,0", FindAttribute(box, L"padding"));
    EXPECT_EQ(L"15", FindAttribute(box, L"width"));
    EXPECT_EQ(L"15", FindAttribute(box, L"height"));
    EXPECT_EQ(L"file='blue_halfChecked.png'", FindAttribute(box, L"normalimage"));
    const LayoutAttributes folder = ParseAttributeList(FolderAttributeText);
    // Spaces inside the quotes belong to the value and are kept.
    EXPECT_EQ(L" file='treeview_b.png' source='16,0,32,16' ", FindAttribute(folder, L"hotimage"));
    EXPECT_EQ(ImageDescription::Parse(FindAttribute(folder, L"normalimage")).file, L"treeview_b.png");
}

TEST(SkinLayout, ReadsRectanglesAndColours)
{
    RECT rect = {};
    EXPECT_TRUE(ParseRect(L"1,2, 30,-4", rect));
    EXPECT_EQ(1, rect.left);
    EXPECT_EQ(-4, rect.bottom);
    // Three numbers are not padded to four; the call fails.
    EXPECT_FALSE(ParseRect(L"1,2,3", rect));
    EXPECT_FALSE(ParseRect(L"", rect));
    EXPECT_EQ(0x802F6FEBu, ParseUIColor(L"#802F6FEB"));
    // Six digits get an alpha of FF, while eight digits carry their own alpha first, even when it
    // is 00 as below.
    EXPECT_EQ(0xFF2F6FEBu, ParseUIColor(L"#2F6FEB"));
    EXPECT_EQ(0x00000000u, ParseUIColor(L"0x00000000"));
}

TEST(ImageDescription, ReadsAFileNameOrTheDescribedParts)
{
    // With no key in the text, the whole of it, trimmed, is the file name.
    const ImageDescription bare = ImageDescription::Parse(L" msg_info.png ");
    EXPECT_EQ(L"msg_info.png", bare.file);
    EXPECT_FALSE(bare.hasSource);
    EXPECT_FALSE(bare.hasDest);

    const ImageDescription full = ImageDescription::Parse(
        L"file='button.png' source='98,240,186,270' dest='0,5,15,20' corner='8,8,8,8'");
    EXPECT_EQ(L"button.png", full.file);
    ASSERT_TRUE(full.hasSource);
    // The numbers run left, top, right, bottom, so 98,240,186,270 has its bottom at 270.
    EXPECT_EQ(98, full.source.left);
    EXPECT_EQ(270, full.source.bottom);
    ASSERT_TRUE(full.hasDest);
    EXPECT_EQ(20, full.dest.bottom);
    EXPECT_EQ(8, full.corner.right);

    // "source" inside another word is not the source.
    const ImageDescription other = ImageDescription::Parse(L"file='a.png' xsource='1,2,3,4'");
    EXPECT_FALSE(other.hasSource);
}
