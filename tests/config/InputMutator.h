#pragma once
// Damaged copies of good input for the randomized reader tests: each copy
// differs from its sample by a few random byte-level changes (flipped bits,
// bytes and little-endian numbers set to values that often slip past
// checks, cut, doubled or inserted spans, and inserted tokens of the format).
// The generator is seeded, so a run is repeatable and a failure can be
// replayed from its round number.
#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "config/Markup.h"

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fuzz {

class InputMutator {
public:
    // tokens: pieces of the format's syntax worth inserting (may be empty).
    InputMutator(std::uint32_t seed, std::vector<std::string> tokens = {})
        : random_(seed), tokens_(std::move(tokens))
    {
    }

    // A number below n (0 for 0).
    std::uint32_t Below(std::uint32_t n) { return n ? static_cast<std::uint32_t>(random_() % n) : 0; }

    // The sample with one to maxChanges random changes.
    std::string Mutate(const std::string& sample, int maxChanges = 4)
    {
        std::string out = sample;
        const int changes = 1 + static_cast<int>(Below(static_cast<std::uint32_t>(maxChanges)));
        for (int i = 0; i < changes; ++i)
            ChangeOnce(out);
        return out;
    }

private:
    void ChangeOnce(std::string& s)
    {
        static const std::uint32_t numbers[] = {0,          1,          0x7F,       0x80,       0xFF,
                                                0x100,      0x7FFF,     0x8000,     0xFFFF,     0x10000,
                                                0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF, 0x40000000};
        const std::uint32_t size = static_cast<std::uint32_t>(s.size());
        const std::uint32_t at = Below(size + 1);
        switch (Below(tokens_.empty() ? 8 : 10)) {
        case 0: // one bit
            if (size)
                s[at % size] = static_cast<char>(s[at % size] ^ (1 << Below(8)));
            break;
        case 1: // one byte
            if (size)
                s[at % size] = static_cast<char>(Below(256));
            break;
        case 2: // a number of 1, 2 or 4 bytes
        case 3: {
            const std::uint32_t value = numbers[Below(sizeof numbers / sizeof numbers[0])];
            const std::uint32_t width = 1u << Below(3);
            for (std::uint32_t b = 0; b < width && at + b < size; ++b)
                s[at + b] = static_cast<char>((value >> (8 * b)) & 0xFF);
            break;
        }
        case 4: // a span cut out
            s.erase(at, Span(size - at));
            break;
        case 5: // a span doubled
            s.insert(at, s.substr(at, Span(size - at)));
            break;
        case 6: { // random bytes inserted
            std::string bytes(Span(16), '\0');
            for (char& c : bytes)
                c = static_cast<char>(Below(256));
            s.insert(at, bytes);
            break;
        }
        case 7: // the end cut off
            s.resize(at);
            break;
        case 8: // a token inserted
            s.insert(at, tokens_[Below(static_cast<std::uint32_t>(tokens_.size()))]);
            break;
        default: // a span replaced by a token
            s.replace(at, Span(size - at), tokens_[Below(static_cast<std::uint32_t>(tokens_.size()))]);
            break;
        }
    }

    // A length of 1 to 16 bytes most of the time, now and then longer, at most limit.
    std::uint32_t Span(std::uint32_t limit)
    {
        const std::uint32_t length = Below(8) == 0 ? 1 + Below(512) : 1 + Below(16);
        return length < limit ? length : limit;
    }

    std::mt19937 random_;
    std::vector<std::string> tokens_;
};

// A few random edits of an XML document through its own interface, so that
// the result stays well-formed and the damage reaches the readers behind the
// parser: an element's text or an attribute set, an element added beside or
// below one, or one removed. Names and texts come from the lists.
inline void MutateTree(CMarkup& xml, InputMutator& random, const std::vector<std::wstring>& names,
                       const std::vector<std::wstring>& texts, int maxChanges = 4)
{
    const auto pick = [&random](const std::vector<std::wstring>& list) {
        return list[random.Below(static_cast<std::uint32_t>(list.size()))];
    };
    const int changes = 1 + static_cast<int>(random.Below(static_cast<std::uint32_t>(maxChanges)));
    for (int change = 0; change < changes; ++change) {
        // Down to a random element, a random number of levels deep.
        xml.ResetPos();
        if (!xml.FindElem())
            return;
        const std::uint32_t levels = random.Below(6);
        for (std::uint32_t level = 0; level < levels && xml.IntoElem(); ++level) {
            std::uint32_t children = 0;
            while (xml.FindElem())
                ++children;
            xml.ResetMainPos();
            if (children == 0) {
                xml.OutOfElem();
                break;
            }
            for (std::uint32_t k = random.Below(children) + 1; k > 0; --k)
                xml.FindElem();
        }
        switch (random.Below(6)) {
        case 0:
            xml.SetData(pick(texts));
            break;
        case 1:
        case 2:
            xml.SetAttrib(pick(names), pick(texts));
            break;
        case 3:
            xml.AddElem(pick(names), pick(texts));
            break;
        case 4:
            xml.AddChildElem(pick(names), pick(texts));
            break;
        default:
            xml.RemoveElem();
            break;
        }
    }
    xml.ResetPos();
}

// The folder and every file and folder below it, without trailing backslashes.
inline std::set<std::wstring> TreeContents(const std::wstring& folder)
{
    std::vector<std::wstring> paths = ListDirectoryTree(folder);
    FindFilesRecursive(folder, paths, L"*");
    std::set<std::wstring> contents;
    for (const std::wstring& path : paths)
        contents.insert(RemoveBackslash(path));
    return contents;
}

// True when the path is the folder or lies below it (case ignored).
inline bool IsInside(const std::wstring& path, const std::wstring& folder)
{
    const std::wstring prefix = AddBackslash(folder);
    return (path.size() >= prefix.size() &&
            CompareStringOrdinal(path.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                 static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL) ||
           CompareStringOrdinal(path.c_str(), -1, RemoveBackslash(folder).c_str(), -1, TRUE) == CSTR_EQUAL;
}

} // namespace fuzz
