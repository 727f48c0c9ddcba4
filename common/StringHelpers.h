#pragma once
// Small text builders shared by both programs.
#include <cstdint>
#include <string>
#include <vector>

// Decimal text of a number ("%d").
std::wstring IntToWString(int value);
// The parts of the text between the separators, empty parts left out.
std::vector<std::wstring> SplitSkippingEmpty(const std::wstring& text, wchar_t separator);
// Decimal text of an unsigned 64-bit number ("%I64u").
std::wstring FormatUInt64(std::uint64_t value);

// The key under which the uninstall log records a component: its identifier,
// U+007F and the decimal sum of the flags 1 (not visible), 2 (shared) and
// 4 (needed).
std::wstring MakeRealIdent(const std::wstring& ident, bool visible, bool shared, bool needed);
