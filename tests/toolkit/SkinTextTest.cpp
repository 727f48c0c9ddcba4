/*
 * Runs tables of texts through FillPlaceholders, FormatSkinNumber and FormatSkinText and compares
 * the results exactly. They treat a text that does not suit the arguments differently:
 * FillPlaceholders fills what it can and drops leftover places, while the other two hand the text
 * back unchanged.
 */
#include "toolkit/SkinText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(FillPlaceholders, FillsFromTheStartAndRemovesPlacesWithoutArgument)
{
    struct Case {
        std::wstring text;
        std::vector<std::wstring> args;
        std::wstring filled;
    };
    // Removing a place leaves the spaces around it, hence the two spaces in "copy a to  now".
    // Surplus arguments are ignored.
    const Case cases[] = {
        {L"copy %s to %s", {L"a", L"b"}, L"copy a to b"},
        {L"copy %s to %s now", {L"a"}, L"copy a to  now"},
        {L"copy %s to %s", {}, L"copy  to "},
        {L"no place", {L"a", L"b"}, L"no place"},
        {L"%s", {L"a", L"b"}, L"a"},
        {L"%s%s", {L"a", L"b"}, L"ab"},
        // Only "%s" is a place: printf's other conversions stay.
        {L"%d of %s: 100%", {L"x"}, L"%d of x: 100%"},
        {L"", {L"a"}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.filled, FillPlaceholders(c.text, c.args));
    }
}

TEST(FillPlaceholders, AnArgumentHoldingAPlaceIsNotFilledAgain)
{
    // Filling must go on after the inserted text. A new search from the start would put "z" inside
    // the first argument and give "AxzyBC".
    EXPECT_EQ(L"Ax%syBzC", FillPlaceholders(L"A%sB%sC", {L"x%sy", L"z"}));
    EXPECT_EQ(L"C:\\100%s\\", FillPlaceholders(L"%s", {L"C:\\100%s\\"}));
}

TEST(FormatSkinNumber, TakesExactlyOneFloatingConversion)
{
    struct Case {
        std::wstring format;
        std::wstring shown;
    };
    // Every row formats 1536.5, whose tie rounds to the even 1536 under "%.0f". The bars make
    // padding visible. The refused rows matter because a double is the only argument: "%s" would
    // read it as a pointer, "%n" would write through it, and "%*f" or a second "%.1f" would read
    // an argument that was not passed.
    const Case cases[] = {
        {L"Space required: %.1f MB", L"Space required: 1536.5 MB"},
        {L"%f", L"1536.500000"},
        {L"%lf MB", L"1536.500000 MB"},
        {L"%10.2f|", L"   1536.50|"},
        {L"%-8.0f|", L"1536    |"},
        {L"%e", L"1.536500e+03"},
        {L"%g", L"1536.5"},
        {L"100%% of %.0f", L"100% of 1536"},
        // Anything else is shown as it stands, never formatted.
        {L"no conversion", L"no conversion"},
        {L"%d MB", L"%d MB"},
        {L"%s MB", L"%s MB"},
        {L"%ls MB", L"%ls MB"},
        {L"%.1f of %.1f", L"%.1f of %.1f"},
        {L"%n", L"%n"},
        {L"%Lf", L"%Lf"},
        {L"%*f", L"%*f"},
        {L"%100f", L"%100f"},
        {L"%.100f", L"%.100f"},
        {L"%", L"%"},
        {L"%.1f %", L"%.1f %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.shown, FormatSkinNumber(c.format, 1536.5));
    }
}

TEST(FormatSkinNumber, CutsTheResultToTheLength)
{
    // The default limit is 127 characters, so the number after 300 letters is lost altogether.
    EXPECT_EQ(std::wstring(127, L'x'), FormatSkinNumber(std::wstring(300, L'x') + L"%.1f", 1.0));
    // The result is cut, not rounded: "12.5" at length 2 becomes "12".
    EXPECT_EQ(L"12", FormatSkinNumber(L"%.1f", 12.5, 2));
    // The widest output a two-digit width and precision allow still fits.
    const std::wstring huge = FormatSkinNumber(L"%99.99f", 1e300);
    // In full this would be 301 digits, a point and 99 decimals, 401 characters, of which the
    // first 127 remain.
    EXPECT_EQ(127u, huge.size());
    EXPECT_EQ(L"1000000000", huge.substr(0, 10));
}

TEST(FormatSkinText, FormatsOnePlaceAndShowsAnyOtherFormatAsItStands)
{
    struct Case {
        std::wstring format;
        std::wstring shown;
    };
    // Both "%s" and "%1%" count as a place. In "50% done %s" the "% d" also reads as a printf
    // conversion, which makes two places for one argument.
    const Case cases[] = {
        {L"Installing %s", L"Installing Tools"},
        {L"%1% is being removed", L"Tools is being removed"},
        {L"Installed: %s", L"Installed: Tools"},
        {L"no place", L"no place"},
        {L"%s and %s", L"%s and %s"},
        {L"%1% %2%", L"%1% %2%"},
        {L"50% done %s", L"50% done %s"},
        {L"%", L"%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.shown, FormatSkinText(c.format, L"Tools"));
    }
}

// A skin text is outside input: a width of hundreds of millions made the
// format library allocate that much and end both programs.
TEST(FormatSkinText, RefusesWidthsPrecisionsAndArgumentNumbersOfMoreThanTwoDigits)
{
    struct Case {
        std::wstring format;
        std::wstring shown;
    };
    // The limit holds in each notation: plain, numbered with "$" and between bars. "[%5s]" adds no
    // padding because "Tools" already has five letters, while "%|10s|" adds five spaces on the
    // left. A refused text keeps even its doubled signs, as "%%%" shows.
    const Case cases[] = {
        {L"Removed: %1$300000000s", L"Removed: %1$300000000s"},
        {L"Removed: %300000000s", L"Removed: %300000000s"},
        {L"Removed: %.300000000s", L"Removed: %.300000000s"},
        {L"%|300000000s|", L"%|300000000s|"},
        {L"%|1$-4000000000s|", L"%|1$-4000000000s|"},
        {L"%100s", L"%100s"},
        {L"%999999999%", L"%999999999%"},
        // Two digits are still formatted.
        {L"[%5s]", L"[Tools]"},
        {L"[%-8s]", L"[Tools   ]"},
        {L"[%1$.3s]", L"[Too]"},
        {L"[%|10s|]", L"[     Tools]"},
        {L"100%% %s", L"100% Tools"},
        // Stray signs stay as they are.
        {L"%%%", L"%%%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.shown, FormatSkinText(c.format, L"Tools"));
    }
}
