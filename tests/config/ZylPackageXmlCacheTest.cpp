/*
 * Exercises the process-wide cache that maps a package path to its parsed Package.xml. AddXml
 * takes an already extracted file, substitutes variables, stores the document and deletes the
 * file; GetXml returns the stored document, or extracts the package first when nothing is stored
 * for its path. Because the cache is a singleton that outlives each test, the tests use a fresh
 * scratch folder and so a fresh package path. A description that is unusable yields null, while
 * one that cannot be found ends the run through an ExitCalled exception.
 */
#include "config/ZylPackageXmlCache.h"

#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylUIMessageProxy.h"
#include "tests/support/FakeUIController.h"
#include "tests/config/SevenZipTestWriter.h"
#include "tests/config/ZipTestWriter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>


using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

// Extraction folders land in the temporary folder: this program gets one of
// its own, removed at the end.
const bool kOwnTemp = (testsupport::UseOwnTemporaryFolder(), true);

// GetXml's second argument: the folder in which the 7-Zip library is looked for, given with a
// trailing backslash.
std::wstring LibraryFolder()
{
    return testsupport::ProgramDir() + L"\\";
}

// Puts the fixture into a folder of its own, as an extraction leaves it.
std::wstring ExtractedCopy(const ScratchDir& dir, const std::string& xml)
{
    // AddXml removes the folder around the file as well, so the file must not sit directly in the
    // scratch folder. The result of CreateDirectoryW is ignored; a failure would show up in the
    // checks that follow.
    const std::wstring folder = dir / L"extracted";
    CreateDirectoryW(folder.c_str(), nullptr);
    WriteBytes(folder + L"\\Package.xml", xml);
    return folder + L"\\Package.xml";
}

std::string FixtureXml()
{
    return ReadBytes(testsupport::Fixture(L"config\\fixtures\\xmlcache\\Package.xml"));
}

// Walks from the start through the named elements, one level each.
bool Enter(CMarkup& doc, std::initializer_list<const wchar_t*> path)
{
    // Starting from the top makes the result independent of where earlier calls left the document.
    // For ALL, Components, Component the walk finds ALL, steps in, finds Components, steps in and
    // finds Component. It stops on that element and not inside it, so its attributes can be read
    // at once.
    doc.ResetPos();
    bool first = true;
    for (const wchar_t* name : path) {
        if (!first && !doc.IntoElem())
            return false;
        if (!doc.FindElem(name))
            return false;
        first = false;
    }
    return true;
}

// Sets the silent switch and the message controller for one scope. Both live in singletons, so
// they would otherwise leak into later tests.
class UIControllerScope {
public:
    explicit UIControllerScope(bool silent)
    {
        ZylInstallCmdParse::Instance()->Parse(silent ? L"/s" : L"");
        ZylUIMessageProxy::Instance()->SetController(&controller);
    }
    // Also runs when a failed ASSERT leaves the test early. The proxy holds a pointer to the
    // controller member, which must be withdrawn before that member is destroyed.
    ~UIControllerScope()
    {
        ZylUIMessageProxy::Instance()->SetController(nullptr);
        ZylInstallCmdParse::Instance()->Parse(L"");
    }
    FakeUIController controller;
};

} // namespace

TEST(ZylPackageXmlCache, ReplaceVariablesFromATable)
{
    struct Case {
        const char* what;
        PackageVariables variables;
        std::wstring text;
        std::wstring expected;
    };
    // Replacement makes one pass over the text per variable, in map order, and continues behind
    // each inserted value. With A = "x B y" and B = "2", the text "A" becomes "x B y" in the first
    // pass and "x 2 y" in the second. With A = "1" and B = "A", the text "B" stays untouched in
    // A's pass and becomes "A" in B's, too late to turn into "1".
    const Case cases[] = {
        {"the name matches ignoring case", {{L"VER", L"2.0"}}, L"Setup ver", L"Setup 2.0"},
        {"every occurrence", {{L"VER", L"2.0"}}, L"VeR-vER-VER", L"2.0-2.0-2.0"},
        {"no delimiters", {{L"VER", L"2.0"}}, L"VERSION", L"2.0SION"},
        {"a value holding its own name is not rescanned", {{L"VER", L"ver2"}}, L"VER VER", L"ver2 ver2"},
        {"the next variable changes an inserted value", {{L"A", L"x B y"}, {L"B", L"2"}}, L"A", L"x 2 y"},
        {"an earlier variable does not see a later value", {{L"A", L"1"}, {L"B", L"A"}}, L"B", L"A"},
        // Map order: upper-case names sort before lower-case ones.
        {"order by code units", {{L"Zed", L"abc!"}, {L"abc", L"done"}}, L"zed", L"done!"},
        {"non-ASCII names ignore case too", {{L"ÄRA", L"x"}}, L"ära", L"x"},
        {"nothing to replace", {{L"VER", L"2.0"}}, L"", L""},
        {"an empty name matches nothing", {{L"", L"x"}, {L"VER", L"2.0"}}, L"ab VER", L"ab 2.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ZylInstallXmlCenter::ReplaceVariables(c.variables, c.text)) << c.what;
}

TEST(ZylPackageXmlCache, AddXmlSubstitutesTheElementsAfterVariables)
{
    ScratchDir dir;
    const std::wstring package = dir / L"substitute.zip";
    const std::wstring xml = ExtractedCopy(dir, FixtureXml());
    ZylInstallXmlCenter::Instance()->AddXml(package, xml);
    EXPECT_FALSE(Exists(xml));
    EXPECT_FALSE(Exists(GetDirectoryPart(xml))) << "the extraction folder stays";

    // No file substitute.zip was written, so a document can only come from what AddXml stored
    // under this path.
    CMarkup* doc = ZylInstallXmlCenter::Instance()->GetXml(package, LibraryFolder());
    ASSERT_NE(nullptr, doc);
    // Before "Variables": left as it is.
    ASSERT_TRUE(Enter(*doc, {L"ALL", L"ProductInfo", L"Name"}));
    EXPECT_EQ(L"Before VER", doc->GetData());
    // After it: the first of two equal names counts.
    ASSERT_TRUE(Enter(*doc, {L"ALL", L"Variables"}));
    // FindElem searches on from the current element, here Variables, so it reaches the ProductInfo
    // that follows and not the one before it.
    doc->FindElem(L"ProductInfo");
    doc->IntoElem();
    ASSERT_TRUE(doc->FindElem(L"Name"));
    EXPECT_EQ(L"Setup 2.0", doc->GetData());
    ASSERT_TRUE(doc->FindElem(L"Version"));
    EXPECT_EQ(L"2.0", doc->GetData());

    ASSERT_TRUE(Enter(*doc, {L"ALL", L"Components", L"Component"}));
    // A lower-case caption gets a substituted "Caption" beside it; one value
    // chains through two variables.
    EXPECT_EQ(L"Zyl Tools 2.0 core", doc->GetAttrib(L"Caption"));
    EXPECT_EQ(L"PRODUCT core", doc->GetAttrib(L"caption"));
    EXPECT_EQ(L"core-2.0", doc->GetAttrib(L"ID"));
    EXPECT_EQ(L"Zyl Tools 2.0", doc->GetAttrib(L"Name"));
    // Not every attribute is substituted: Path keeps the variable name, while Caption, ID and Name
    // on the same element had theirs replaced.
    EXPECT_EQ(L"C:\\VER", doc->GetAttrib(L"Path"));
    // An element with children keeps its own text; the children's are substituted.
    EXPECT_NE(std::wstring::npos, doc->GetData().find(L"Own text VER"));
    doc->IntoElem();
    ASSERT_TRUE(doc->FindElem(L"Files"));
    ASSERT_TRUE(doc->FindChildElem(L"File"));
    EXPECT_EQ(L"bin\\2.0\\tool.exe", doc->GetChildData());
    // Steps back from the children to the first Component, so that the next FindElem finds its
    // following sibling.
    doc->OutOfElem();
    ASSERT_TRUE(doc->FindElem(L"Component"));
    EXPECT_EQ(L"Docs 2.0", doc->GetAttrib(L"Caption"));
    EXPECT_EQ(L"lower VER", doc->GetAttrib(L"caption"));
}

TEST(ZylPackageXmlCache, GetXmlReturnsTheCachedDocumentResetToTheStart)
{
    ScratchDir dir;
    const std::wstring package = dir / L"cached.zip";
    ZylInstallXmlCenter::Instance()->AddXml(package, ExtractedCopy(dir, FixtureXml()));
    CMarkup* first = ZylInstallXmlCenter::Instance()->GetXml(package, LibraryFolder());
    ASSERT_NE(nullptr, first);
    // Leaves the position deep inside the document, so the FindElem for ALL further down succeeds
    // only if GetXml has reset it.
    ASSERT_TRUE(Enter(*first, {L"ALL", L"Components", L"Component"}));

    // A second parse for the same path keeps the first document.
    ZylInstallXmlCenter::Instance()->AddXml(package, ExtractedCopy(dir, "<ALL><Variables/></ALL>"));
    CMarkup* again = ZylInstallXmlCenter::Instance()->GetXml(package, LibraryFolder());
    // The same pointer comes back, so a caller still holding the first one is not left with a
    // replaced document.
    EXPECT_EQ(first, again);
    ASSERT_TRUE(again->FindElem(L"ALL"));
    EXPECT_TRUE(again->FindChildElem(L"Components"));
}

TEST(ZylPackageXmlCache, GetXmlExtractsAPackageOnFirstUse)
{
    ScratchDir dir;
    const std::wstring package = dir / L"package.zip";
    // Nothing was added for this path beforehand, so GetXml has to open the archive itself.
    WriteBytes(package, ziptest::BuildZip({ziptest::File("Package.xml", FixtureXml())}));
    CMarkup* doc = ZylInstallXmlCenter::Instance()->GetXml(package, LibraryFolder());
    ASSERT_NE(nullptr, doc);
    ASSERT_TRUE(Enter(*doc, {L"ALL", L"Components", L"Component"}));
    EXPECT_EQ(L"core-2.0", doc->GetAttrib(L"ID"));

    // The extracted file is gone from its GUID folder in the temporary folder.
    for (const std::wstring& name : testsupport::FilesIn(RemoveBackslash(GetTempPath()), L"{*"))
        EXPECT_FALSE(Exists(GetTempPath() + name + L"\\Package.xml")) << name;
}

TEST(ZylPackageXmlCache, ADescriptionWithoutVariablesIsNotCached)
{
    ScratchDir dir;
    const std::wstring package = dir / L"novariables.zip";
    WriteBytes(package, ziptest::BuildZip({ziptest::File("Package.xml", "<ALL><ProductInfo/></ALL>")}));
    // A description that exists but has no Variables element gives null and lets the run go on,
    // unlike a missing description, which ends it.
    EXPECT_EQ(nullptr, ZylInstallXmlCenter::Instance()->GetXml(package, LibraryFolder()));
    const std::wstring unparsable = dir / L"unparsable.zip";
    WriteBytes(unparsable, ziptest::BuildZip({ziptest::File("Package.xml", "<ALL><Variables>")}));
    EXPECT_EQ(nullptr, ZylInstallXmlCenter::Instance()->GetXml(unparsable, LibraryFolder()));
    // Nested far too deep: refused like a description that does not parse.
    std::string deep = "<ALL><Variables/><Components>";
    for (int level = 0; level < 100000; ++level)
        deep += "<Component Caption=\"c\">";
    // Closing every level keeps the text well formed, so the nesting depth is what gets it refused
    // and not a syntax error.
    for (int level = 0; level < 100000; ++level)
        deep += "</Component>";
    deep += "</Components></ALL>";
    const std::wstring tooDeep = dir / L"toodeep.zip";
    WriteBytes(tooDeep, ziptest::BuildZip({ziptest::File("Package.xml", deep)}));
    EXPECT_EQ(nullptr, ZylInstallXmlCenter::Instance()->GetXml(tooDeep, LibraryFolder()));
}

TEST(ZylPackageXmlCache, APackageWithoutDescriptionEndsTheRunWithCode1)
{
    ScratchDir dir;
    const std::wstring package = dir / L"nodescription.zip";
    // The description counts only at the root of the archive; the same file name below Setup is
    // not accepted.
    WriteBytes(package, ziptest::BuildZip({ziptest::File("Setup/Package.xml", FixtureXml())}));
    const std::wstring unreadable = dir / L"nolibrary.7z";
    // This archive does contain a proper description, but as a .7z it needs the library, and the
    // scratch folder passed for it holds none.
    WriteBytes(unreadable, sevenziptest::BuildSingleFile7z(FixtureXml(), L"Package.xml"));
    struct Case {
        const wchar_t* what;
        std::wstring package;
        std::wstring library;
        bool silent;
    };
    const Case cases[] = {
        {L"interactive", package, LibraryFolder(), false},
        {L"silent", package, LibraryFolder(), true},
        // The 7-Zip library is missing: told like a missing description.
        {L"no library", unreadable, dir.Path(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so the recorded boxes start out empty and the count of one
        // below belongs to this case alone.
        UIControllerScope scope(c.silent);
        try {
            ZylInstallXmlCenter::Instance()->GetXml(c.package, c.library);
            ADD_FAILURE() << "the run went on";
        } catch (const ExitCalled& exit) {
            EXPECT_EQ(1, exit.code);
        }
        // Silent mode drops the message box but not the exit code, which was checked above for
        // both modes.
        if (c.silent) {
            EXPECT_TRUE(scope.controller.boxes.empty());
        } else {
            ASSERT_EQ(1u, scope.controller.boxes.size());
            EXPECT_EQ(L"info", scope.controller.boxes[0].kind);
            EXPECT_EQ(20, scope.controller.boxes[0].id);
            EXPECT_EQ(std::vector<std::wstring>{c.package}, scope.controller.boxes[0].args);
        }
    }
}
