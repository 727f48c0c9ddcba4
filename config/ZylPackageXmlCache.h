#pragma once
// The process-wide cache of package descriptions: for each package path one
// parsed XML document whose variables are already substituted.
//
// A description's root "ALL" holds "Variables" (each child element defines a
// variable: its name and its text; the first of two equal names counts) and,
// after it, the elements that use them. Only elements after "Variables" are
// substituted, in their "Caption", "ID" and "Name" attributes and in the text
// of elements without child elements.
//
// No lock: the cache is used on the UI thread, and by the package-XML worker
// only while the UI thread waits for it.
#include "config/Markup.h"

#include <map>
#include <memory>
#include <string>

// Variable name to value, in ascending order of the names' UTF-16 code units.
using PackageVariables = std::map<std::wstring, std::wstring>;

class ZylInstallXmlCenter {
public:
    // Created on first use, destroyed at process exit.
    static ZylInstallXmlCenter* Instance();
    virtual ~ZylInstallXmlCenter();

    // The package's document, positioned at the start, or null when its XML
    // does not parse or lacks "Variables". Extracts the XML first when the
    // package is not cached (the 7-Zip library is looked for in
    // libraryFolder); when no XML can be extracted, tells the user (message
    // 20, unless the run is silent) and ends the process with exit code 1.
    // Every call resets the document's position.
    CMarkup* GetXml(const std::wstring& packagePath, const std::wstring& libraryFolder);
    // Parses an extracted XML file into the cache under the package path,
    // then deletes the file and its folder (when empty).
    void AddXml(const std::wstring& packagePath, const std::wstring& xmlFile);
    // Parses the file and caches it under the package path unless the path
    // has a document already; a document it refuses is logged with what is
    // wrong, which GetProblem then tells.
    void ParseXml(const std::wstring& packagePath, const std::wstring& xmlFile);
    // Why the package has no document ("it does not parse", ...), or empty.
    std::wstring GetProblem(const std::wstring& packagePath) const;

    // Substitutes the variables in the elements after the current position
    // at its level, and below them.
    static void ExpandVariables(CMarkup& document, const PackageVariables& variables);
    // Replaces every occurrence of each variable's name, case ignored, by its
    // value, one variable after the other in map order; a value inserted is
    // not searched again for the same name.
    static std::wstring ReplaceVariables(const PackageVariables& variables, const std::wstring& text);

private:
    ZylInstallXmlCenter() = default;

    std::map<std::wstring, std::unique_ptr<CMarkup>> documents_;
    std::map<std::wstring, std::wstring> problems_;
};
