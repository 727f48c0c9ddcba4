#pragma once
// Damaged copies of the built skin archive, for the tests that give them to
// the toolkit's loader and to both programs: the archive's headers damaged
// (bytes, and declared sizes up to 0xFFFFFFFF behind a data-descriptor
// flag), layouts with elements removed, repeated, added or nested deep and
// huge attribute values, pictures declaring huge or zero sizes, and texts
// with huge widths and stray "%". Seeded, so a round can be replayed.
#include "common/TextConversion.h"
#include "config/Markup.h"
#include "config/ZylZipUnzipper.h"
#include "tests/config/InputMutator.h"
#include "tests/config/ZipTestWriter.h"

#include <zlib.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace skintest {

// Entry name as stored to its bytes, in the archive's order of names.
using SkinEntries = std::map<std::string, std::string>;

inline SkinEntries ReadSkin(const std::wstring& zipPath)
{
    SkinEntries entries;
    ZylZipUnzipper zip;
    if (zip.Open(zipPath) != kZipOk)
        return entries;
    ZipEntry count;
    zip.GetItem(-1, count);
    for (int i = 0; i < count.index; ++i) {
        ZipEntry entry;
        std::string data;
        if (zip.GetItem(i, entry) == kZipOk && zip.UnzipItemToMemory(i, data) == kZipOk)
            entries[entry.name] = data;
    }
    return entries;
}

inline std::string BuildSkin(const SkinEntries& entries)
{
    std::vector<ziptest::Entry> files;
    for (const auto& entry : entries)
        files.push_back(ziptest::File(entry.first, entry.second));
    return ziptest::BuildZip(files);
}

// The layout with every element of that name attribute removed.
inline std::string WithoutControl(const std::string& layout, const std::wstring& name)
{
    CMarkup xml;
    xml.SetDoc(Utf8ToWide(layout));
    xml.FindElem(L"Window");
    xml.IntoElem();
    while (xml.FindElem()) {
        if (xml.GetAttrib(L"name") == name) {
            xml.RemoveElem();
            xml.ResetMainPos();
        }
    }
    return WideToUtf8(xml.GetDoc());
}

// The string table with the text of that number replaced.
inline std::string WithText(const std::string& table, int id, const std::wstring& text)
{
    CMarkup xml;
    std::string bytes = table;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    xml.SetDoc(Utf8ToWide(bytes));
    xml.FindElem(L"Language");
    xml.IntoElem();
    while (xml.FindElem(L"Text")) {
        if (xml.GetAttrib(L"id") == std::to_wstring(id))
            xml.SetData(text);
    }
    return WideToUtf8(xml.GetDoc());
}

// A zip entry of that name claiming the size in both headers, with the
// data-descriptor flag so that the local header is not compared.
inline ziptest::Entry HugeEntry(const std::string& name, std::uint32_t size)
{
    ziptest::Entry entry = ziptest::File(name, "");
    entry.flags = 0x0008;
    entry.claimSize = true;
    entry.claimedSize = size;
    return entry;
}

inline std::string BuildSkinWithHugeEntry(const SkinEntries& entries, const std::string& name, std::uint32_t size)
{
    std::vector<ziptest::Entry> files;
    for (const auto& entry : entries) {
        if (entry.first == name)
            files.push_back(HugeEntry(name, size));
        else
            files.push_back(ziptest::File(entry.first, entry.second));
    }
    return ziptest::BuildZip(files);
}

class SkinMutator {
public:
    explicit SkinMutator(std::uint32_t seed) : random_(seed, {"<", ">", "\"", "%", "&#0;", "PK\x03\x04", "PK\x01\x02"})
    {
    }

    fuzz::InputMutator& Random() { return random_; }

    // A damaged copy of the skin: its files changed, then now and then its
    // headers.
    std::string Mutate(const SkinEntries& sample)
    {
        SkinEntries entries = sample;
        std::vector<ziptest::Entry> files;
        const int changes = 1 + static_cast<int>(random_.Below(3));
        for (int i = 0; i < changes; ++i) {
            auto it = entries.begin();
            std::advance(it, random_.Below(static_cast<std::uint32_t>(entries.size())));
            ChangeFile(it->first, it->second);
        }
        for (const auto& entry : entries)
            files.push_back(ziptest::File(entry.first, entry.second));
        switch (random_.Below(5)) {
        case 0: { // an entry declaring a huge size
            static const std::uint32_t sizes[] = {0x40000000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF0, 0xFFFFFFFF};
            ziptest::Entry& victim = files[random_.Below(static_cast<std::uint32_t>(files.size()))];
            victim = HugeEntry(victim.name, sizes[random_.Below(5)]);
            return ziptest::BuildZip(files);
        }
        case 1: // damaged bytes, headers most of all in such small files
            return random_.Mutate(ziptest::BuildZip(files));
        default:
            return ziptest::BuildZip(files);
        }
    }

private:
    static bool EndsWith(const std::string& text, const char* end)
    {
        const std::string tail(end);
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

    void ChangeFile(const std::string& name, std::string& data)
    {
        if (EndsWith(name, ".png"))
            ChangePicture(data);
        else if (name.compare(0, 9, "Language_") == 0)
            ChangeTexts(data);
        else
            ChangeLayout(data);
    }

    std::wstring Pick(const std::vector<std::wstring>& list)
    {
        return list[random_.Below(static_cast<std::uint32_t>(list.size()))];
    }

    void ChangeLayout(std::string& data)
    {
        static const std::vector<std::wstring> names = {
            L"Window", L"Control", L"Label", L"Text", L"Button", L"Option", L"CheckBox", L"Edit", L"RichEdit",
            L"Progress", L"TreeView", L"Font", L"name", L"pos", L"text", L"textid", L"bkimage", L"normalimage",
            L"size", L"caption", L"itemheight", L"maxchar", L"min", L"max", L"value", L"font", L"textpadding",
            L"foreimage", L"selectedimage", L"id", L"visible"};
        const std::wstring huge(70000, L'9');
        const std::vector<std::wstring> texts = {
            L"", L"0,0,0,0", L"-100000,-100000,100000000,100000000", L"2147483647,2147483647", huge,
            L"file='logo.png' source='0,0,99999999,99999999' corner='9999,9999,9999,9999'", L"TreeViewUI",
            L"OptionSelAll", L"chkSelAll", L"TreeComponent", L"EditSavePath", L"Progress", L"ButtonInstall",
            L"chkApplyAll", L"ButtonUninstall", L"RichEditContent", L"-1", L"999999999", L"#FFFFFFFFFF",
            L"%1$300000000s", L"no_such.png"};
        switch (random_.Below(4)) {
        case 0: { // nested deep
            const std::size_t at = data.rfind("</Window>");
            if (at == std::string::npos)
                break;
            const int depth = 1 + static_cast<int>(random_.Below(400));
            std::string nest;
            for (int i = 0; i < depth; ++i)
                nest += "<Control name=\"n" + std::to_string(i) + "\" pos=\"0,0,1,1\">";
            for (int i = 0; i < depth; ++i)
                nest += "</Control>";
            data.insert(at, nest);
            break;
        }
        case 1: // bytes
            data = random_.Mutate(data);
            break;
        default: { // elements and attributes through the document
            CMarkup xml;
            if (!xml.SetDoc(Utf8ToWide(data)))
                break;
            fuzz::MutateTree(xml, random_, names, texts);
            data = WideToUtf8(xml.GetDoc());
            break;
        }
        }
    }

    void ChangePicture(std::string& data)
    {
        // The header's width and height (big-endian, after the signature
        // and the header's length and type), its checksum made right again
        // so that the decoder believes them.
        if (data.size() < 33 || random_.Below(4) == 0) {
            data = random_.Mutate(data);
            return;
        }
        static const std::uint32_t sides[] = {0, 1, 4097, 65535, 100000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
        for (std::size_t at : {std::size_t{16}, std::size_t{20}}) {
            if (random_.Below(2) == 0)
                continue;
            const std::uint32_t side = sides[random_.Below(8)];
            for (int b = 0; b < 4; ++b)
                data[at + b] = static_cast<char>((side >> (24 - 8 * b)) & 0xFF);
        }
        const std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data() + 12), 17));
        for (int b = 0; b < 4; ++b)
            data[29 + b] = static_cast<char>((crc >> (24 - 8 * b)) & 0xFF);
    }

    void ChangeTexts(std::string& data)
    {
        static const std::vector<std::wstring> formats = {
            L"Removed: %1$300000000s", L"%300000000s", L"%.300000000s", L"%|2147483647s|", L"%", L"%%%",
            L"%s%s%s%s%s", L"%999999999d", L"%.99999999f", L"%n%n%n", L"100% %s %", L"%1% %2% %3%",
            L"%99.99f", L"%-2147483648s", std::wstring(100000, L'x') + L"%s"};
        if (random_.Below(4) == 0) {
            data = random_.Mutate(data);
            return;
        }
        static const int ids[] = {1, 29, 30, 31, 32, 33, 34, 35, 44, 45, 48, 49, 50, 53, 203, 217, 218};
        const int changes = 1 + static_cast<int>(random_.Below(6));
        for (int i = 0; i < changes; ++i)
            data = WithText(data, ids[random_.Below(sizeof ids / sizeof ids[0])], Pick(formats));
    }

    fuzz::InputMutator random_;
};

} // namespace skintest
