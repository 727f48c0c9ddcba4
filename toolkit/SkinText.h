#pragma once
// Texts of the skin's string table put to use: the "%s" places of message
// boxes, and the few texts that serve as formats for a number or one text.
// A text comes from the skin, not from the program, so none of these trusts
// it: a text that does not fit is shown as it stands.
#include <string>
#include <vector>

// Fills a box text: each "%s", searched from the start of what is not yet
// filled, takes the next argument; once the arguments are used up, the
// remaining "%s" are removed, and arguments beyond the places are ignored.
// The text an argument brings in is never searched again, so an argument
// holding "%s" stays as it is. Other "%" sequences are kept.
std::wstring FillPlaceholders(const std::wstring& text, const std::vector<std::wstring>& args);

// A printf-style format for one floating-point number ("%.2f MB"): it must
// hold exactly one conversion of the kinds f, F, e, E, g or G (flags, a width
// and a precision of at most two digits allowed) and may hold "%%"; anything
// else gives the format unformatted. The result is cut to maxLength
// characters.
std::wstring FormatSkinNumber(const std::wstring& format, double value, std::size_t maxLength = 127);

// A format of the format library with one text argument ("%s", "%1%"): the
// formatted text, or the format unchanged when its places do not take
// exactly one argument, it does not parse, a width, precision or argument
// number has more than two digits, or the text cannot be made.
std::wstring FormatSkinText(const std::wstring& format, const std::wstring& argument);
