#pragma once
// Placeholders in configured paths ("%PROGRAMFILES%", "%INSTALLPATH%" ...)
// expanded to folders of this machine and values of the product.
#include <string>

// The product's values for the expansion; filled by the callers.
struct PathVariableContext {
    // The product installs 64-bit components: "%PROGRAMFILES%" then names
    // the 64-bit program-files folder.
    bool x64 = false;
    // Folder of the installer's package; "%APPPATH%" is left as it is while
    // this is empty.
    std::wstring appDir;
    std::wstring projectName;
    std::wstring projectGroup;
    std::wstring installPath;
};

// The text with every placeholder replaced, case-insensitively. A result
// that names an existing folder gets a trailing backslash; a text without
// "%" comes back unchanged.
std::wstring ExpandPathVariables(const std::wstring& text, const PathVariableContext& context);

// A path that begins with a single backslash made absolute on the drive (or
// network share) of the base; any other path unchanged.
std::wstring ResolveRootRelativePath(const std::wstring& path, const std::wstring& base);
