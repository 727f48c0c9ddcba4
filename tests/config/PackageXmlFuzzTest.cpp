// Damaged package descriptions, packed into a package as a maker would ship
// them, read through the package XML cache and every reader of the product,
// component and item elements: none of them may crash or hang, and a
// description that does not parse is refused (no document) without ending
// the run.
#include "config/ComponentItems.h"
#include "config/ComponentRecord.h"
#include "config/Markup.h"
#include "config/ProductInfo.h"
#include "config/ZylInstallNode.h"
#include "config/ZylPackageXmlCache.h"

#include "common/ConfigKeys.h"
#include "common/TextConversion.h"
#include "tests/config/InputMutator.h"
#include "tests/config/ZipTestWriter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

namespace ck = ConfigKeys;

// Extraction folders land in the temporary folder.
const bool kOwnTemp = (testsupport::UseOwnTemporaryFolder(), true);

const std::vector<std::string> kXmlTokens = {
    "<", ">", "</", "/>", "=", "\"", "'", "&", "&amp;", "&amp;amp;", "&#", "&#x", ";", "&#0;", "&#xFFFFFFFF;",
    "&#55296;", "&#x10FFFF;", "<![CDATA[", "]]>", "<!--", "-->", "<?xml version=\"1.0\"?>", "<!DOCTYPE x>",
    "\xEF\xBB\xBF", "\xFF\xFE", "\xC3", "\x7F", "\x01", "\x02", " ", "\r\n", "VER", "***", "%APPPATH%",
    "<Variables>", "</Variables>", "<VER>x</VER>", "<Component Caption=\"c\" ID=\"i\">", "</Component>",
    "<Components>", "</Components>", "<Key Name=\"k\">", "</Key>", "<Value>n***REG_SZ***d</Value>",
    "<Registry ID=\"R1\">", "</Registry>", "<IncludeRegistry>R1</IncludeRegistry>", "<Checked>1</Checked>",
    "<TotalSize>99999999999999999999</TotalSize>", "<UninstallNodeIndex>-2147483649</UninstallNodeIndex>"};

// Element and attribute names the readers look for, and texts that test
// their parsing of numbers, flags, lists and paths.
const std::vector<std::wstring> kNames = {
    L"ALL", L"Variables", L"ProductInfo", L"Components", L"Component", L"Caption", L"caption", L"ID", L"Name",
    L"Version", L"TotalSize", L"Checked", L"DefaultChecked", L"Visible", L"Needed", L"VerCompParams",
    L"UninstallNodeIndex", L"IncludeFileGroup", L"IncludeRegistry", L"IncludeShortCut", L"CompAlias",
    L"DependOn", L"MainApp", L"FileGroups", L"FileGroup", L"OverWrite", L"TargetDir", L"ShortCuts",
    L"ShortCut", L"Registries", L"Registry", L"Key", L"Value", L"Root", L"Executes", L"Execute",
    L"Associations", L"Assocication", L"WriteINIs", L"WriteINI", L"SystemEnvironments", L"SystemEnvironment",
    L"VER", L"x"};
const std::vector<std::wstring> kTexts = {
    L"", L"0", L"1", L"2", L"7", L"-1", L"+5", L"2147483648", L"-2147483649", L"99999999999999999999",
    L"***", L"a***b***c", L"HKEY_LOCAL_MACHINE", L"n***REG_DWORD***12", L"VER", L"VER VER", L"%APPPATH%\\x",
    L"%INSTALLPATH%", L"%", L"&amp;amp;", L"&#x41;", L"a>b>", L"Build 12", L"C:\\..\\..\\x", L"\x7f0",
    std::wstring(300, L'W'), L"\u5de5\u5177"};

std::string Sample(const wchar_t* name)
{
    return testsupport::ReadBytes(testsupport::Fixture(std::wstring(L"config\\fixtures\\") + name));
}

// The components below the current level, depth first, as the tree is built.
int ReadComponents(CMarkup& xml, int depth)
{
    int count = 0;
    while (xml.FindElem(ck::XmlComponent)) {
        ZylInstallNode node(GetElementCaption(xml));
        ReadComponentNode(xml, node);
        GetComponentParentPath(xml);
        ++count;
        // The document refuses nesting deeper than its limit.
        EXPECT_LE(depth, CMarkup::MaxDepth);
        if (xml.IntoElem()) {
            count += ReadComponents(xml, depth + 1);
            xml.OutOfElem();
        }
    }
    return count;
}

template <typename Read>
void ReadItems(CMarkup& xml, const wchar_t* container, const wchar_t* element, Read read)
{
    if (!EnterSection(xml, container))
        return;
    while (xml.FindElem(element)) {
        if (xml.IntoElem()) {
            read(xml);
            xml.OutOfElem();
        }
    }
}

// Everything the installer reads from a package description.
void ReadEverything(CMarkup& xml)
{
    xml.ResetPos();
    if (xml.FindElem(ck::XmlAll) && xml.IntoElem()) {
        ReadProductInfo(xml);
        if (xml.FindElem(ck::XmlComponents) && xml.IntoElem())
            ReadComponents(xml, 1);
    }
    ReadItems(xml, ck::XmlFileGroups, ck::XmlFileGroup, ReadFileGroupItem);
    ReadItems(xml, ck::XmlShortCuts, ck::XmlShortCut, ReadShortcutItem);
    ReadItems(xml, ck::XmlSystemEnvironments, ck::XmlSystemEnvironment, ReadEnvironmentItem);
    ReadItems(xml, ck::XmlExecutes, ck::XmlExecute, ReadExecuteItem);
    ReadItems(xml, ck::XmlAssociations, ck::XmlAssociation, ReadAssociationItem);
    ReadItems(xml, ck::XmlWriteINIs, ck::XmlWriteINI, ReadWriteIniItem);

    ComponentRecord record;
    record.InstallPath = L"C:\\ZylNoSuchFolder\\";
    record.AppPath = L"Velm";
    std::vector<std::wstring> ids;
    if (EnterSection(xml, ck::XmlRegistries)) {
        while (xml.FindElem(ck::XmlRegistry))
            ids.push_back(xml.GetAttrib(L"ID"));
    }
    for (const std::wstring& id : ids) {
        if (!EnterSection(xml, ck::XmlRegistries))
            break;
        std::vector<std::wstring> lines;
        ReadRegistryItems(xml, record, id, lines);
    }
}

} // namespace

TEST(PackageXmlFuzz, DamagedDescriptionsAreReadOrRefused)
{
    const wchar_t* const samples[] = {L"xmlcache\\Package.xml", L"package-xml\\items.xml",
                                      L"package-xml\\components.xml", L"package-xml\\product-full.xml"};
    const std::wstring library = testsupport::ProgramDir() + L"\\";
    fuzz::InputMutator mutator(17003, kXmlTokens);
    ScratchDir dir;
    int cached = 0;
    int round = 0;
    for (const wchar_t* name : samples) {
        const std::string sample = Sample(name);
        for (int i = 0; i < 300; ++i, ++round) {
            // Half the copies are damaged bytes, half damaged trees that still parse.
            std::string xml = sample;
            if (i % 2) {
                xml = mutator.Mutate(sample);
            } else if (i > 0) {
                CMarkup tree;
                tree.SetDoc(Utf8ToWide(sample));
                fuzz::MutateTree(tree, mutator, kNames, kTexts);
                xml = WideToUtf8(tree.GetDoc());
            }
            // Each package path is cached once for the process's life.
            const std::wstring package = dir / (L"package" + std::to_wstring(round) + L".zip");
            WriteBytes(package, ziptest::BuildZip({ziptest::File("Package.xml", xml)}));
            CMarkup* doc = ZylInstallXmlCenter::Instance()->GetXml(package, library);
            DeleteFileW(package.c_str());
            if (i == 0) {
                ASSERT_NE(nullptr, doc) << name;
            }
            if (!doc)
                continue;
            ++cached;
            ReadEverything(*doc);
            // The cache hands out the same document, at its start again.
            EXPECT_EQ(doc, ZylInstallXmlCenter::Instance()->GetXml(package, library));
            if (HasFailure()) {
                ADD_FAILURE() << name << " round " << i;
                return;
            }
        }
    }
    // The readers were reached by most damaged trees.
    EXPECT_GT(cached, round / 3);
}
