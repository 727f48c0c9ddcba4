// Loads and saves a document of about 5 MB and prints the times.
#include "config/Markup.h"

#include "tests/support/TestSupport.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Subtracts the raw ticks as integers first, so no precision is lost on large counter values.
double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Returns raw ticks; they are converted only after all the measuring is done.
LARGE_INTEGER Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

} // namespace

int main()
{
    testsupport::ScratchDir dir;
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ALL>\r\n";
    int entries = 0;
    // The size is tested before each whole entry, so the text ends slightly above 5242880 bytes.
    while (text.size() < 5u * 1024 * 1024) {
        const std::string n = std::to_string(entries++);
        // The literal is split after \x7f because a hex escape swallows every hex digit that
        // follows; "\x7f0" would be read as one number.
        text += "\t<Entry Caption=\"Suite&gt;Tools " + n + "&gt;\x7f" "0\" GUID=\"{" + n + "}\">\r\n";
        for (int k = 0; k < 8; ++k) {
            text += "\t\t<FileCopy3>C:\\Program Files\\Product &amp;amp; Co\\bin\\file" + std::to_string(k) +
                    ".dll</FileCopy3>\r\n";
        }
        text += "\t\t<REG>HKEY_LOCAL_MACHINE\x7fSoftware\\Maker\x7fVersion\x7fstring\x7f" "1.0</REG>\r\n";
        text += "\t</Entry>\r\n";
    }
    text += "</ALL>\r\n";
    testsupport::WriteBytes(dir / L"big.xml", text);

    CMarkup doc;
    const LARGE_INTEGER start = Now();
    const bool loaded = doc.Load(dir / L"big.xml");
    const LARGE_INTEGER afterLoad = Now();
    int found = 0;
    doc.ResetPos();
    // The loop never enters an Entry, so it counts only the direct children of ALL.
    if (doc.FindElem(L"ALL") && doc.IntoElem()) {
        while (doc.FindElem(L"Entry")) {
            ++found;
        }
    }
    const LARGE_INTEGER afterWalk = Now();
    const bool saved = doc.Save(dir / L"copy.xml");
    const LARGE_INTEGER afterSave = Now();

    std::printf("document: %zu bytes, %d entries (found %d)\n", text.size(), entries, found);
    std::printf("load %s: %.3f s\nwalk: %.3f s\nsave %s: %.3f s\n", loaded ? "ok" : "FAILED",
                Seconds(start, afterLoad), Seconds(afterLoad, afterWalk), saved ? "ok" : "FAILED",
                Seconds(afterWalk, afterSave));
    // Byte for byte: tabs, line ends, the 0x7f separators and doubly escaped text such as
    // "&amp;amp;" must all survive loading and saving.
    const bool same = testsupport::ReadBytes(dir / L"copy.xml") == text;
    std::printf("saved copy equals the input: %s\n", same ? "yes" : "no");
    return loaded && saved && same && found == entries ? 0 : 1;
}
