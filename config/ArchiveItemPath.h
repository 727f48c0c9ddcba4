#pragma once
// A package chooses the names of the files it unpacks, never where they land:
// both archive readers refuse item paths that would leave the target folder.
#include <string>

// True when the item path stays inside the folder it is unpacked into: it is
// not absolute ("\x", "/x", "\\srv\x"), holds no ":" (a drive such as "C:x",
// or a stream of another file; no plain file name has one) and has no ".."
// part (a part made only of two or more full stops, with trailing blanks,
// counts too: Windows reads it as "..").
bool IsSafeArchiveItemPath(const std::wstring& path);
