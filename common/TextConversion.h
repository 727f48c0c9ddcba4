#pragma once
// Conversions between UTF-16 and the narrow encodings used at file and
// process boundaries, through the Win32 calls (the C++ locales are not
// usable here). Narrow input is read up to its first NUL byte, wide input up
// to its first NUL character. A text that cannot be converted gives an empty
// string.
#include <windows.h>
#include <string>

std::string WideToUtf8(const std::wstring& text);
// Characters that the code page lacks become its default character.
std::string WideToAnsi(const std::wstring& text);
std::string WideToCp936(const std::wstring& text);
std::string WideToCodePage(const std::wstring& text, UINT codePage);
// The text in the code page with no default or best-fit character: false
// when a character has no exact counterpart there, where a stand-in could
// name another file.
bool WideToCodePageExact(const std::wstring& text, UINT codePage, std::string& out);

// Invalid UTF-8 sequences become U+FFFD.
std::wstring Utf8ToWide(const std::string& text);
// Bytes that are not valid in the ANSI code page make the result empty.
std::wstring AnsiToWide(const std::string& text);
// Bytes that are not valid in code page 936 make the result empty.
std::wstring Cp936ToWide(const std::string& text);

// Bytes that are not valid in the code page make the result empty.
std::wstring CodePageToWide(const std::string& text, UINT codePage);

// Utf8ToWide when utf8 is set, else AnsiToWide.
std::wstring DecodeText(const std::string& text, bool utf8);
