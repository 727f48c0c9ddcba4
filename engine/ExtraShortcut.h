#pragma once
// A shortcut that the component installer leaves for the finishing step:
// desktop shortcuts are made only when the user asks for shortcuts.
#include <string>

struct ExtraShortcut {
    std::wstring target;
    std::wstring linkPath;
    std::wstring iconFile;
    std::wstring arguments;
    std::wstring workingDir;
};
