/*
 * Turns the product and component elements of a package description into ProductInfo and
 * ZylInstallNode values. The state shared by all readers is the position inside the CMarkup
 * object: ReadProductInfo and ReadComponentNode step into an element, the value readers rewind and
 * search among its children, and OutOfElem steps back up. A value reader therefore moves the
 * current element, and works on the right children only between those two steps. Number parsing
 * and template filtering work on plain strings and leave the position alone.
 */
#include "config/ProductInfo.h"

#include <limits>
#include <set>
#include <vector>

#include "common/ConfigKeys.h"
#include "config/Markup.h"
#include "config/ZylInstallNode.h"

namespace {

namespace ck = ConfigKeys;

constexpr wchar_t kLowerCaseCaption[] = L"caption";
constexpr wchar_t kParentPathPosition[] = L"GetComponentParentPath";
constexpr wchar_t kSeparator = L'>';

// The text unless it is exactly the template text.
std::wstring WithoutTemplate(const std::wstring& text, const wchar_t* templateText)
{
    return text == templateText ? std::wstring() : text;
}

// Condition codes of the version decision: each digit d from "0" to "7" in
// the text gives d + 1; an empty text gives 0, which never matches.
std::set<int> ParseVerCompParams(const std::wstring& text)
{
    if (text.empty()) {
        return {0};
    }
    // "025" gives {1, 3, 6}. Other characters are skipped and repeats collapse, so a text such as
    // "9" gives an empty set, unlike the {0} of an empty text.
    std::set<int> codes;
    for (wchar_t c : text) {
        if (c >= L'0' && c <= L'7') {
            codes.insert(c - L'0' + 1);
        }
    }
    return codes;
}

// Appends the text of each element of that name in document order, without clearing the list
// first. The rewind stands before the loop because FindElem continues from the current element;
// rewinding inside would find the first one forever.
void ReadIncludeList(CMarkup& xml, const std::wstring& name, std::vector<std::wstring>& list)
{
    xml.ResetMainPos();
    while (xml.FindElem(name)) {
        list.push_back(xml.GetData());
    }
}

} // namespace

// On failure the output text is left untouched, which ReadChildText relies on for its empty
// default. On success the found element stays current.
bool FindChildText(CMarkup& xml, const std::wstring& name, std::wstring& text)
{
    xml.ResetMainPos();
    if (!xml.FindElem(name)) {
        return false;
    }
    text = xml.GetData();
    return true;
}

std::wstring ReadChildText(CMarkup& xml, const std::wstring& name)
{
    std::wstring text;
    FindChildText(xml, name, text);
    return text;
}

// GetData has already decoded once, so a stored "&amp;amp;" arrives as "&amp;" and leaves as "&".
std::wstring ReadChildTextDecodedTwice(CMarkup& xml, const std::wstring& name)
{
    return CMarkup::UnescapeText(ReadChildText(xml, name));
}

bool ReadChildFlag(CMarkup& xml, const std::wstring& name, bool absent)
{
    std::wstring text;
    // An element that is present but empty counts as false; the absent value applies only when
    // there is no such element.
    return FindChildText(xml, name, text) ? text == L"1" : absent;
}

bool ParseUnsignedDecimal(const std::wstring& text, std::uint64_t& value)
{
    if (text.empty()) {
        return false;
    }
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t result = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            return false;
        }
        const unsigned digit = static_cast<unsigned>(c - L'0');
        // Tests before multiplying, so the result cannot wrap. With 1844674407370955161 read so
        // far, a final 5 gives exactly the 64-bit maximum, while a final 6 lowers the bound to
        // 1844674407370955160 and is refused.
        if (result > (max - digit) / 10) {
            return false;
        }
        result = result * 10 + digit;
    }
    value = result;
    return true;
}

bool ParseSignedDecimal(const std::wstring& text, std::int32_t& value)
{
    const bool negative = !text.empty() && text[0] == L'-';
    const bool sign = !text.empty() && (text[0] == L'-' || text[0] == L'+');
    std::uint64_t magnitude = 0;
    // Only one sign is removed, so "-" leaves an empty text and "+-5" leaves "-5"; both fail in
    // the unsigned parser.
    if (!ParseUnsignedDecimal(sign ? text.substr(1) : text, magnitude)) {
        return false;
    }
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    if (magnitude > limit) {
        return false;
    }
    // Negated in 64 bits, because the magnitude 2147483648 does not fit in 32 signed bits.
    value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                     : static_cast<std::int32_t>(magnitude);
    return true;
}

std::wstring GetElementCaption(const CMarkup& xml)
{
    const std::wstring caption = xml.GetAttrib(ck::XmlCaption);
    return caption.empty() ? xml.GetAttrib(kLowerCaseCaption) : caption;
}

ProductInfo ReadProductInfo(CMarkup& xml)
{
    ProductInfo info;
    if (xml.FindElem(ck::XmlProductInfo)) {
        xml.IntoElem();
        info.Version = ReadChildText(xml, ck::XmlVersion);
        info.OldVerKey = WithoutTemplate(ReadChildText(xml, ck::XmlOldVerKey), ck::TemplateOldVerKey);
        info.RebootComputer = ReadChildFlag(xml, ck::XmlRebootComputer, false);
        // The template comparison sees the text after both decodings, so it matches the template's
        // decoded form.
        info.AppPath = WithoutTemplate(ReadChildTextDecodedTwice(xml, ck::XmlAppPath), ck::TemplateAppPath);
        info.GUID = WithoutTemplate(ReadChildText(xml, ck::XmlGuid), ck::TemplateGuid);
        info.AppName = ReadChildText(xml, ck::XmlAppName);
        info.IsX64 = ReadChildFlag(xml, ck::XmlIsX64, false);
        info.Check64RegForOldVersion = ReadChildFlag(xml, ck::XmlCheck64RegForOldVersion, false);
        info.SelfCheck = ReadChildFlag(xml, ck::XmlSelfCheck, false);
        info.WriteSingleReg = ReadChildFlag(xml, ck::XmlWriteSingleReg, false);
        info.CheckSingleRegForOldVersion = ReadChildFlag(xml, ck::XmlCheckSingleRegForOldVersion, false);
        std::uint64_t size = 0;
        // A size that is not a plain decimal number (a sign, a blank, a unit)
        // is unknown and measured later.
        if (ParseUnsignedDecimal(ReadChildText(xml, ck::XmlTotalSize), size)) {
            info.TotalSize = size;
        }
    }
    xml.OutOfElem();
    return info;
}

void ReadComponentNode(CMarkup& xml, ZylInstallNode& node)
{
    // Without a current element nothing was entered, so the node stays unchanged and the closing
    // OutOfElem must be skipped.
    if (!xml.IntoElem()) {
        return;
    }
    std::wstring text;
    if (FindChildText(xml, ck::XmlDescription, text)) {
        node.Description = text;
    }
    if (FindChildText(xml, ck::XmlSharedComponent, text)) {
        node.SharedComponent = text == L"1";
    }
    if (FindChildText(xml, ck::XmlNeeded, text)) {
        node.Needed = text == L"1";
    }
    // Visible and Checked are off only for the exact text "0"; an empty element turns them on,
    // unlike the flags compared with "1".
    if (FindChildText(xml, ck::XmlVisible, text)) {
        node.Visible = text != L"0";
    }
    // The second name is looked up only when the first is missing, so XmlDefaultChecked wins if
    // both exist. A text of "2" sets Checked but not CheckedIsOne.
    if (FindChildText(xml, ck::XmlDefaultChecked, text) || FindChildText(xml, ck::XmlChecked, text)) {
        node.Checked = text != L"0";
        node.CheckedIsOne = text == L"1";
    }
    node.MainApp = WithoutTemplate(ReadChildText(xml, ck::XmlMainApp), ck::TemplateMainApp);
    node.CompAlias = WithoutTemplate(ReadChildText(xml, ck::XmlCompAlias), ck::TemplateCompAlias);
    if (FindChildText(xml, ck::XmlOldVerRegForUninstall, text)) {
        node.OldVerRegForUninstall = text;
    }
    if (FindChildText(xml, ck::XmlOtherUnInstall, text)) {
        node.OtherUnInstall = text;
    }
    if (FindChildText(xml, ck::XmlVersionSilent, text)) {
        node.VersionSilent = text == L"1";
    }
    // A missing element and an empty one differ here: missing gives the codes 1 to 6, empty gives
    // {0}.
    node.VerCompParams = FindChildText(xml, ck::XmlVerCompParams, text) ? ParseVerCompParams(text)
                                                                          : std::set<int>{1, 2, 3, 4, 5, 6};
    ReadIncludeList(xml, ck::XmlIncludeFileGroup, node.IncludeFileGroup);
    ReadIncludeList(xml, ck::XmlIncludeRegistry, node.IncludeRegistry);
    ReadIncludeList(xml, ck::XmlIncludeExecute, node.IncludeExecute);
    ReadIncludeList(xml, ck::XmlIncludeShortCut, node.IncludeShortCut);
    ReadIncludeList(xml, ck::XmlIncludeDBEngine, node.IncludeDBEngine);
    ReadIncludeList(xml, ck::XmlIncludeSystemEnvironment, node.IncludeSystemEnvironment);
    ReadIncludeList(xml, ck::XmlIncludeAssociation, node.IncludeAssociation);
    ReadIncludeList(xml, ck::XmlIncludeWriteINI, node.IncludeWriteINI);
    if (FindChildText(xml, ck::XmlForceUninstall, text)) {
        node.ForceUninstall = text == L"1";
    }
    if (FindChildText(xml, ck::XmlSubProduct, text)) {
        node.SubProduct = text;
    }
    if (FindChildText(xml, ck::XmlModuleName, text)) {
        node.ModuleName = text;
    }
    if (FindChildText(xml, ck::XmlModuleVersion, text)) {
        node.ModuleVersion = text;
    }
    std::int32_t index = -1;
    // A malformed or out-of-range number also gives -1, the same as a missing element.
    node.UninstallNodeIndex = ParseSignedDecimal(ReadChildText(xml, ck::XmlUninstallNodeIndex), index) ? index : -1;
    node.DependOn = ReadChildText(xml, ck::XmlDependOn);
    xml.OutOfElem();
}

// Climbs from the current element and puts each caption in front of the path, until an element has
// no caption or the top is reached. The first step up happens before any caption is read, so the
// element's own caption is left out: for C inside B inside A the path grows from "B>" to "A>B>".
std::wstring GetComponentParentPath(CMarkup& xml)
{
    // Stored under a name of its own, so a position the caller saved under another name survives.
    xml.SavePos(kParentPathPosition);
    std::wstring path;
    while (xml.OutOfElem()) {
        const std::wstring caption = GetElementCaption(xml);
        if (caption.empty()) {
            break;
        }
        path = caption + kSeparator + path;
    }
    xml.RestorePos(kParentPathPosition);
    return path;
}
