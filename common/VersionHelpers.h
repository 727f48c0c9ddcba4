#pragma once
// Dotted version numbers.
#include <cstdint>
#include <string>

// Reads a dotted version of up to four parts, each a decimal number from 0 to
// 65025, and adds its value to `value` (the caller zeroes it first). The last
// part lands in the lowest 16 bits, so a shorter version is aligned to the
// right: 2.3 gives the same value as 0.0.2.3. Versions are compared as signed
// 64-bit values.
//
// An empty part ends the reading with success: "" and "1.2." add nothing,
// "1..2" adds only 2. A part that is not a number or is out of range, or a
// fifth part, gives false; the parts to the right of it have been added by
// then.
bool ParseVersion(const std::wstring& text, std::int64_t& value);
