/*
 * Checks how product and component elements are read into ProductInfo and ZylInstallNode objects,
 * and how signed numbers are parsed. The product tests enter "ALL" first, call ReadProductInfo and
 * compare the fields. The component tests load components.xml anew, search it by caption and read
 * the element found into a new node. A CMarkup document has a single current position, which
 * searches and reads move, so several tests also check where a reader leaves it: the next FindElem
 * goes on from there.
 */
#include "config/ProductInfo.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>
#include <string>

#include "config/Markup.h"
#include "config/ZylInstallNode.h"
#include "tests/support/TestSupport.h"

namespace {

std::wstring PackageFixture(const std::wstring& name)
{
    return testsupport::Fixture(L"config\\fixtures\\package-xml\\" + name);
}

// Loads a fixture and enters "ALL", as the model does before ReadProductInfo.
void LoadIntoAll(CMarkup& xml, const std::wstring& name)
{
    // An ASSERT macro returns from the function it stands in, so this helper has to return void. A
    // failure ends only the helper; the calling test still runs on.
    ASSERT_TRUE(xml.Load(PackageFixture(name)));
    ASSERT_TRUE(xml.FindElem(L"ALL"));
    ASSERT_TRUE(xml.IntoElem());
}

// Searches depth first, so with equal captions the first in document order wins. On a match it
// returns without OutOfElem at any level, which leaves the position on the component found,
// however deep it lies.
bool FindComponentBelow(CMarkup& xml, const std::wstring& caption)
{
    while (xml.FindElem(L"Component")) {
        if (GetElementCaption(xml) == caption) {
            return true;
        }
        xml.IntoElem();
        if (FindComponentBelow(xml, caption)) {
            return true;
        }
        // Going back to the parent lets the loop's FindElem continue with the parent's next
        // sibling after a fruitless search below it.
        xml.OutOfElem();
    }
    return false;
}

// Leaves the document on the component with that caption in components.xml.
bool FindComponent(CMarkup& xml, const std::wstring& caption)
{
    // Starting from the top makes the result independent of earlier reads, so a test may call Read
    // several times and in any order of captions.
    xml.ResetPos();
    return xml.FindElem(L"ALL") && xml.IntoElem() && xml.FindElem(L"Components") && xml.IntoElem() &&
           FindComponentBelow(xml, caption);
}

// GoogleTest builds a new fixture object for each test and each parameter, so the document is
// loaded again and no position carries over between tests.
class ComponentFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(xml.Load(PackageFixture(L"components.xml"))); }

    std::unique_ptr<ZylInstallNode> Read(const std::wstring& caption)
    {
        auto node = std::make_unique<ZylInstallNode>(caption);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. The
        // caption is narrowed character by character for the message, which suits the ASCII
        // captions used here.
        EXPECT_TRUE(FindComponent(xml, caption)) << "no component " << std::string(caption.begin(), caption.end());
        ReadComponentNode(xml, *node);
        return node;
    }

    CMarkup xml;
};

// --- ProductInfo ---

TEST(ReadProductInfo, ReadsEveryFieldAndStaysBeforeComponents)
{
    CMarkup xml;
    LoadIntoAll(xml, L"product-full.xml");
    const ProductInfo info = ReadProductInfo(xml);

    EXPECT_EQ(info.AppName, L"Velm Writer");
    EXPECT_EQ(info.Version, L"2.5.0.1"); // the first "Version" counts
    EXPECT_EQ(info.OldVerKey, L"Software\\Velm\\Writer;Software\\Velm\\Old");
    EXPECT_TRUE(info.RebootComputer);
    EXPECT_EQ(info.AppPath, L"Velm & Co\\Writer"); // escaped twice in the file
    // The template text followed by a blank is not the template.
    EXPECT_EQ(info.GUID, std::wstring(L"此处填写当前ZylIP包的GUID") + L" ");
    EXPECT_TRUE(info.IsX64);
    EXPECT_TRUE(info.Check64RegForOldVersion);
    EXPECT_TRUE(info.SelfCheck);
    EXPECT_TRUE(info.WriteSingleReg);
    EXPECT_TRUE(info.CheckSingleRegForOldVersion);
    EXPECT_EQ(info.TotalSize, std::numeric_limits<std::uint64_t>::max());

    // The position stays on ProductInfo, so the next search still finds the Components element
    // that follows it on the same level.
    EXPECT_EQ(xml.GetTagName(), L"ProductInfo");
    EXPECT_TRUE(xml.FindElem(L"Components"));
}

TEST(ReadProductInfo, TemplateTextsCountAsEmptyAndOnlyOneIsAFlag)
{
    CMarkup xml;
    LoadIntoAll(xml, L"product-templates.xml");
    const ProductInfo info = ReadProductInfo(xml);

    EXPECT_EQ(info.GUID, L"");
    EXPECT_EQ(info.OldVerKey, L"");
    // Compared after the second decoding, which turns its quotes into "'".
    EXPECT_EQ(info.AppPath, L"");
    EXPECT_EQ(info.TotalSize, 0u); // "-1" is no size, not a wrapped huge one
    EXPECT_FALSE(info.RebootComputer); // " 1"
    EXPECT_FALSE(info.IsX64);          // "true"
}

// With no ProductInfo the position ends on "ALL" itself, one level up. FindElem then looks among
// the siblings of "ALL", not its children, and so misses Components.
TEST(ReadProductInfo, WithoutProductInfoTheComponentsAreOutOfReach)
{
    CMarkup xml;
    LoadIntoAll(xml, L"product-missing.xml");
    const ProductInfo info = ReadProductInfo(xml);

    EXPECT_EQ(info.Version, L"");
    EXPECT_FALSE(info.IsX64);
    EXPECT_EQ(info.TotalSize, 0u);
    EXPECT_EQ(xml.GetTagName(), L"ALL");
    EXPECT_FALSE(xml.FindElem(L"Components"));
}

// An expected 0 stands both for a real "0" and for a refused text; TotalSize does not tell the two
// apart.
struct SizeCase {
    const wchar_t* text;
    std::uint64_t expected;
};

class TotalSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TotalSizeTest, OnlyAWholeUnsignedDecimalIsASize)
{
    CMarkup xml(std::wstring(L"<ALL><Variables/><ProductInfo><TotalSize>") + GetParam().text +
                L"</TotalSize></ProductInfo></ALL>");
    ASSERT_TRUE(xml.FindElem(L"ALL"));
    xml.IntoElem();
    EXPECT_EQ(ReadProductInfo(xml).TotalSize, GetParam().expected);
}

// 18446744073709551615 is 2^64 - 1, the largest value that fits; one more gives 0. "12 MB" gives 0
// and not 12, so leading digits alone are not accepted.
INSTANTIATE_TEST_SUITE_P(Table, TotalSizeTest,
                         ::testing::Values(SizeCase{L"12", 12}, SizeCase{L"0", 0}, SizeCase{L"12 MB", 0},
                                           SizeCase{L"-1", 0}, SizeCase{L"+5", 0}, SizeCase{L" 5", 0},
                                           SizeCase{L"", 0}, SizeCase{L"0x10", 0},
                                           SizeCase{L"18446744073709551615", 18446744073709551615ull},
                                           SizeCase{L"18446744073709551616", 0}));

// --- Components ---

struct VerCompCase {
    const wchar_t* caption;
    std::set<int> expected;
};

// TestWithParam would bring in a second ::testing::Test base beside the one in ComponentFixture;
// WithParamInterface adds only the parameter.
class VerCompParamsTest : public ComponentFixture, public ::testing::WithParamInterface<VerCompCase> {};

TEST_P(VerCompParamsTest, DigitsZeroToSevenGiveTheirCodes)
{
    EXPECT_EQ(Read(GetParam().caption)->VerCompParams, GetParam().expected);
}

// The code is the digit plus one: "Vcp07" expects 1 and 8, "Vcp1,3" expects 2 and 4. "Defaults"
// expects 1 to 6 but "VcpEmpty" only 0, so a reader must keep these two cases apart.
INSTANTIATE_TEST_SUITE_P(Table, VerCompParamsTest,
                         ::testing::Values(VerCompCase{L"Defaults", {1, 2, 3, 4, 5, 6}},
                                           VerCompCase{L"VcpEmpty", {0}}, VerCompCase{L"Vcp07", {1, 8}},
                                           VerCompCase{L"Vcp1,3", {2, 4}}, VerCompCase{L"Vcp9", {}},
                                           VerCompCase{L"VcpFirstCounts", {3}}));

// The two flags are separate: "Defaults" and "DefaultCheckedYes" are checked while CheckedIsOne
// stays false.
struct CheckCase {
    const wchar_t* caption;
    bool checked;
    bool checkedIsOne;
};

class CheckStateTest : public ComponentFixture, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckStateTest, DefaultCheckedBeforeChecked)
{
    const auto node = Read(GetParam().caption);
    EXPECT_EQ(node->IsChecked(), GetParam().checked);
    EXPECT_EQ(node->CheckedIsOne, GetParam().checkedIsOne);
}

INSTANTIATE_TEST_SUITE_P(Table, CheckStateTest,
                         ::testing::Values(CheckCase{L"Defaults", true, false},
                                           CheckCase{L"DefaultCheckedZero", false, false},
                                           CheckCase{L"DefaultCheckedYes", true, false},
                                           CheckCase{L"CheckedOne", true, true},
                                           CheckCase{L"CheckedZero", false, false}));

TEST_F(ComponentFixture, DefaultsAndEntities)
{
    const auto node = Read(L"Defaults");
    EXPECT_EQ(node->Description, L"Plain & simple <one>");
    EXPECT_TRUE(node->IsVisible());
    EXPECT_FALSE(node->IsNeeded());
    EXPECT_FALSE(node->SharedComponent);
    EXPECT_FALSE(node->ForceUninstall);
    EXPECT_FALSE(node->VersionSilent);
    EXPECT_EQ(node->UninstallNodeIndex, -1);
    EXPECT_EQ(node->MainApp, L"");
    EXPECT_TRUE(node->IncludeRegistry.empty());
    // The position is the component again.
    EXPECT_EQ(GetElementCaption(xml), L"Defaults");
    // This moves on to the next component on the same level, so the test depends on "VcpEmpty"
    // following "Defaults" in components.xml.
    ASSERT_TRUE(xml.FindElem(L"Component"));
    EXPECT_EQ(GetElementCaption(xml), L"VcpEmpty");
}

// Visibility and the other flags lean opposite ways: a component is visible unless the text is
// "0", while the others stay off unless it is exactly "1", without blanks.
TEST_F(ComponentFixture, OnlyZeroHidesAndOnlyOneSetsAFlag)
{
    EXPECT_TRUE(Read(L"VisibleFalse")->IsVisible());

    const auto hidden = Read(L"Hidden");
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_TRUE(hidden->SharedComponent);
    EXPECT_TRUE(hidden->IsNeeded());

    const auto blanks = Read(L"FlagsWithBlanks");
    EXPECT_FALSE(blanks->SharedComponent);
    EXPECT_FALSE(blanks->IsNeeded());
    EXPECT_FALSE(blanks->ForceUninstall);
    EXPECT_TRUE(blanks->VersionSilent);
}

// One blank before or after the template text makes it an ordinary value, which is kept with its
// blank.
TEST_F(ComponentFixture, TemplateTextsCountAsEmptyByteForByte)
{
    const auto exact = Read(L"Templates");
    EXPECT_EQ(exact->MainApp, L"");
    EXPECT_EQ(exact->CompAlias, L"");

    const auto blank = Read(L"TemplatesWithBlank");
    EXPECT_EQ(blank->MainApp, std::wstring(L"此处填写该组件的主程序,如果有多个文件请以分号(;)分隔, 若没有则不要改动") + L" ");
    EXPECT_EQ(blank->CompAlias, std::wstring(L" ") + L"设置同名结点，用于解决装旧的版本需要把新版本卸载的问题");
}

TEST_F(ComponentFixture, TextValues)
{
    const auto node = Read(L"Values");
    EXPECT_EQ(node->MainApp, L"bin\\writer.exe;bin\\a&b.exe");
    EXPECT_EQ(node->CompAlias, L"Writer");
    EXPECT_EQ(node->OldVerRegForUninstall, L"Software\\Velm***Path***%INSTALLPATH%");
    EXPECT_EQ(node->OtherUnInstall, L"Old Writer;Old Tools");
    EXPECT_EQ(node->SubProduct, L"Office");
    EXPECT_EQ(node->ModuleName, L"writer");
    EXPECT_EQ(node->ModuleVersion, L"5.1");
    EXPECT_EQ(node->DependOn, L"Base");
    EXPECT_EQ(node->UninstallNodeIndex, 7);
    EXPECT_TRUE(node->ForceUninstall);
    EXPECT_EQ(node->Description, L"");
}

TEST_F(ComponentFixture, IncludeListsKeepEveryElementInOrder)
{
    const auto node = Read(L"Includes");
    // The empty third entry is kept, so the list has one item per element.
    EXPECT_EQ(node->IncludeRegistry, (std::vector<std::wstring>{L"R1", L"R2", L""}));
    EXPECT_EQ(node->IncludeFileGroup, (std::vector<std::wstring>{L"F1"}));
    EXPECT_EQ(node->IncludeExecute, (std::vector<std::wstring>{L"X1"}));
    EXPECT_EQ(node->IncludeShortCut, (std::vector<std::wstring>{L"S1"}));
    EXPECT_EQ(node->IncludeDBEngine, (std::vector<std::wstring>{L"MDAC27"}));
    EXPECT_EQ(node->IncludeSystemEnvironment, (std::vector<std::wstring>{L"E1"}));
    EXPECT_EQ(node->IncludeAssociation, (std::vector<std::wstring>{L"A1"}));
    EXPECT_EQ(node->IncludeWriteINI, (std::vector<std::wstring>{L"W1"}));
}

// A refused text gives -1, the same as the default, but negative numbers as such are accepted, as
// -2 shows.
TEST_F(ComponentFixture, UninstallNodeIndexIsASigned32BitNumber)
{
    EXPECT_EQ(Read(L"IndexAbc")->UninstallNodeIndex, -1);
    EXPECT_EQ(Read(L"IndexNegative")->UninstallNodeIndex, -2);
    EXPECT_EQ(Read(L"IndexTooBig")->UninstallNodeIndex, -1);
}

// Each enclosing caption is followed by ">", outermost first, and the component's own caption is
// left out. The walk must also put the position back on the component where it began.
TEST_F(ComponentFixture, ParentPathIsTheEnclosingCaptions)
{
    ASSERT_TRUE(FindComponent(xml, L"Inner"));
    EXPECT_EQ(GetComponentParentPath(xml), L"Main>Sub>");
    EXPECT_EQ(GetElementCaption(xml), L"Inner");

    ASSERT_TRUE(FindComponent(xml, L"Sub")); // only a lower-case "caption"
    EXPECT_EQ(GetComponentParentPath(xml), L"Main>");

    ASSERT_TRUE(FindComponent(xml, L"Defaults"));
    EXPECT_EQ(GetComponentParentPath(xml), L"");

    // The walk ends at an enclosing component without caption.
    ASSERT_TRUE(FindComponent(xml, L"BelowUncaptioned"));
    // The result is the same empty path as for the top-level "Defaults", although this component
    // is nested.
    EXPECT_EQ(GetComponentParentPath(xml), L"");
}

// --- Shared value readers ---

TEST(ParseSignedDecimal, TakesAnOptionalSignWithin32Bits)
{
    std::int32_t value = 99;
    // The minimum needs care: its magnitude, 2147483648, is one more than the largest positive
    // value, so it is valid only with the minus sign.
    EXPECT_TRUE(ParseSignedDecimal(L"-2147483648", value));
    EXPECT_EQ(value, std::numeric_limits<std::int32_t>::min());
    EXPECT_TRUE(ParseSignedDecimal(L"+12", value));
    EXPECT_EQ(value, 12);
    // The marker is set again because the successful call stored 12. It must survive all four
    // refusals below, which shows that a failed parse leaves the caller's value alone.
    value = 99;
    EXPECT_FALSE(ParseSignedDecimal(L"2147483648", value));
    EXPECT_FALSE(ParseSignedDecimal(L"-", value));
    EXPECT_FALSE(ParseSignedDecimal(L"1 ", value));
    EXPECT_FALSE(ParseSignedDecimal(L"", value));
    EXPECT_EQ(value, 99);
}

} // namespace
