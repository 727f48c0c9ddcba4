#pragma once
// GUID texts.
#include <windows.h>
#include <string>

// A GUID in braces. The third group is written in lower-case hexadecimal
// digits, the others in upper case ({1B4F0E3A-9C2D-4e1f-8A7B-0123456789AB}):
// names made by earlier builds look so.
std::wstring FormatGuidString(const GUID& guid);
// A fresh GUID in that form; empty when none can be made.
std::wstring NewGuidString();
