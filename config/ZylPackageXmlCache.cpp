#include "config/ZylPackageXmlCache.h"

#include "common/PathHelpers.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylInstallLog.h"
#include "common/ZylUIMessageProxy.h"
#include "config/PackageXmlExtraction.h"
#include "config/ZylInstallException.h"

#include <windows.h>

namespace {

// The information box that names a package without a description.
constexpr UIMessageId kNoPackageXmlMessage = 20;
constexpr int kNoPackageXmlExitCode = 1;

// Upper case in the user's locale, one UTF-16 unit for one, so positions in
// the copy are positions in the original.
std::wstring UpperCase(std::wstring text)
{
    if (!text.empty())
        CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// Searches upper-case copies but takes the kept parts from the original, so their case survives:
// "A%x%b" with the name "%X%" and the value "1" becomes "A1b".
std::wstring ReplaceIgnoringCase(const std::wstring& text, const std::wstring& name, const std::wstring& value)
{
    // An empty name would match between every two characters without end.
    if (name.empty())
        return text;
    const std::wstring upperText = UpperCase(text);
    const std::wstring upperName = UpperCase(name);
    std::wstring result;
    size_t from = 0;
    for (;;) {
        const size_t hit = upperText.find(upperName, from);
        if (hit == std::wstring::npos)
            break;
        result.append(text, from, hit - from);
        result += value;
        // The search goes on behind the hit in the source text, not in the result, so an inserted
        // value that contains its own name cannot cause an endless loop.
        from = hit + name.size();
    }
    result.append(text, from, std::wstring::npos);
    return result;
}

void SubstituteAttribute(CMarkup& document, const PackageVariables& variables, const wchar_t* name)
{
    const std::wstring value = document.GetAttrib(name);
    // An absent attribute reads as empty too; leaving here avoids adding it to the element.
    if (value.empty())
        return;
    const std::wstring replaced = ZylInstallXmlCenter::ReplaceVariables(variables, value);
    if (replaced != value)
        document.SetAttrib(name, replaced);
}

} // namespace

ZylInstallXmlCenter* ZylInstallXmlCenter::Instance()
{
    static ZylInstallXmlCenter instance;
    return &instance;
}

ZylInstallXmlCenter::~ZylInstallXmlCenter() = default;

CMarkup* ZylInstallXmlCenter::GetXml(const std::wstring& packagePath, const std::wstring& libraryFolder)
{
    // The path text is the key, compared exactly: two spellings of one path are two entries.
    auto found = documents_.find(packagePath);
    if (found == documents_.end()) {
        std::wstring xml;
        // A package that cannot be read is one without a description; the
        // error must not end the program unexplained.
        try {
            // This is the path of the extracted file, not the XML text.
            xml = ExtractPackageXml(packagePath, libraryFolder);
        } catch (const ZylInstallException& error) {
            GetInstallLog()->Warning(L"ExtractPackageXml error %d: %ls", ErrorNumberOf(error),
                                     ErrorMessageOf(error).c_str());
        } catch (const std::exception& error) {
            GetInstallLog()->Warning(L"ExtractPackageXml error: %hs", error.what());
        }
        // Reached with an empty path both after an error and when nothing was extracted. The box
        // needs a controller to show it; the log line is written in any case, before the exit.
        if (xml.empty()) {
            ZylUIMessageProxy* proxy = ZylUIMessageProxy::Instance();
            if (!GetInstallCmdParse()->IsSilent() && proxy->GetController())
                proxy->ShowInfo(kNoPackageXmlMessage, {packagePath});
            GetInstallLog()->Warning(L"get zylip xml empty: %ls", packagePath.c_str());
            proxy->Exit(kNoPackageXmlExitCode);
        }
        AddXml(packagePath, xml);
        // ParseXml reports no result, so a second lookup tells whether it stored a document.
        found = documents_.find(packagePath);
    }
    if (found == documents_.end()) {
        GetInstallLog()->Warning(L"Get xml empty, zylipPath is %ls", packagePath.c_str());
        return nullptr;
    }
    // Callers share one document per package. Another GetXml for the same path therefore also
    // moves the position of whoever is still walking it.
    found->second->ResetPos();
    return found->second.get();
}

void ZylInstallXmlCenter::AddXml(const std::wstring& packagePath, const std::wstring& xmlFile)
{
    ParseXml(packagePath, xmlFile);
    const std::wstring folder = GetDirectoryPart(xmlFile);
    if (!folder.empty() && folder != xmlFile) {
        // Happens even if parsing failed. The file goes first because RemoveDirectoryW removes
        // only an empty folder.
        DeleteFileW(xmlFile.c_str());
        RemoveDirectoryW(folder.c_str());
    }
}

void ZylInstallXmlCenter::ParseXml(const std::wstring& packagePath, const std::wstring& xmlFile)
{
    auto document = std::make_unique<CMarkup>();
    const wchar_t* problem = nullptr;
    if (!document->Load(xmlFile))
        problem = L"it cannot be read or does not parse";
    else if (!document->FindElem(L"ALL") || !document->IntoElem())
        problem = L"it has no root element \"ALL\"";
    else if (!document->FindElem(L"Variables"))
        problem = L"it lacks the element \"Variables\"";
    if (problem) {
        GetInstallLog()->Error(L"package description of %ls cannot be used: %ls", packagePath.c_str(), problem);
        problems_[packagePath] = problem;
        return;
    }
    PackageVariables variables;
    document->IntoElem();
    while (document->FindElem())
        variables.emplace(document->GetTagName(), document->GetData());
    document->OutOfElem();
    ExpandVariables(*document, variables);
    documents_.emplace(packagePath, std::move(document));
}

void ZylInstallXmlCenter::ExpandVariables(CMarkup& document, const PackageVariables& variables)
{
    while (document.FindElem()) {
        std::wstring caption = document.GetAttrib(L"Caption");
        // A lower-case "caption" is written back as "Caption" even if no variable occurs in it, so
        // later readers need to know one spelling only.
        if (caption.empty())
            caption = document.GetAttrib(L"caption");
        if (!caption.empty())
            document.SetAttrib(L"Caption", ReplaceVariables(variables, caption));
        SubstituteAttribute(document, variables, L"ID");
        SubstituteAttribute(document, variables, L"Name");

        document.ResetChildPos();
        if (document.FindChildElem()) {
            // IntoElem makes the child position the current one. Without this second reset the
            // recursion's first FindElem would step past the first child and leave it unexpanded.
            document.ResetChildPos();
            document.IntoElem();
            ExpandVariables(document, variables);
            document.OutOfElem();
        } else {
            const std::wstring data = document.GetData();
            const std::wstring replaced = ReplaceVariables(variables, data);
            if (replaced != data)
                document.SetData(replaced);
        }
    }
}

std::wstring ZylInstallXmlCenter::GetProblem(const std::wstring& packagePath) const
{
    const auto found = problems_.find(packagePath);
    return found == problems_.end() ? std::wstring() : found->second;
}

std::wstring ZylInstallXmlCenter::ReplaceVariables(const PackageVariables& variables, const std::wstring& text)
{
    std::wstring result = text;
    // A value may contain the name of a later variable, which is then replaced as well: with A =
    // "xB" and B = "y", "A" becomes "xB" and then "xy". A name that sorts earlier is not looked
    // for again.
    for (const auto& variable : variables)
        result = ReplaceIgnoringCase(result, variable.first, variable.second);
    return result;
}
