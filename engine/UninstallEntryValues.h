#pragma once
// The rules for values read back from the product's Uninstall entry and for
// the product key: they are outside input, so each is used only when it has
// the shape it must have. Both programs apply them.
#include <string>

// One name without a folder: not empty, not "." or "..", and holding neither
// a path separator, ":", a wildcard, a quote, another character a file name
// cannot hold ("<", ">", "|") nor a control character. "Res" must be one.
bool IsPlainFileName(const std::wstring& name);
// The rule for the product key from every source (the uninstaller's file
// name, its command line): a plain file name of at most 128 characters. The
// key names the entry, the uninstaller, its logs and the product mutex; an
// empty key or "\" would name the whole Uninstall key.
bool IsValidProductKey(const std::wstring& key);
// "LinkFile": a full drive or share path of a file ending in ".lnk" (any
// case), without "." or ".." parts, wildcards, quotes, stream names or
// control characters.
bool IsShortcutPath(const std::wstring& path);
