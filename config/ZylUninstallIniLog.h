#pragma once
// The uninstall log as an INI text: "[entry]" lines, each followed by its
// "key=value" lines, CR LF line ends, no byte-order mark, no blank lines;
// in UTF-8 or in the ANSI code page. The same class writes the ordinary INI
// files of a component's INI items.
//
// An uninstall log (extension "isu") has a twin, the same path with ".bak"
// in place of the extension: saves alternate between the file and the twin
// (first the file), each written whole beside its place and moved there;
// reading takes the one saved last, falling back to the other when it does
// not parse; SyncBackup copies the file written last over the other one.
// Any other file has no twin: every save writes the file itself.
#include "config/ZylUninstallLog.h"

#include <boost/property_tree/ptree.hpp>

#include <string>

// How the ANSI mode turns file bytes into text and back. The real one goes
// through the ANSI code page; tests give one that mimics another system.
class ILocaleTextCodec {
public:
    virtual ~ILocaleTextCodec() = default;
    // Empty when the bytes are not valid text of the code page.
    virtual std::wstring Decode(const std::string& bytes) const = 0;
    virtual std::string Encode(const std::wstring& text) const = 0;
};

const ILocaleTextCodec& AnsiCodePageCodec();

class ZylUninstallIniLog : public ZylUninstallLog {
public:
    // Loads the one of the file and its twin written last, or the other
    // when it does not read; a log that reads from neither starts empty.
    ZylUninstallIniLog(const std::wstring& path, bool utf8, const ILocaleTextCodec& codec = AnsiCodePageCodec());

    void BeginEntry(const std::wstring& name, bool moveToEnd) override;
    std::wstring GetValue(const std::wstring& entry, const std::wstring& key,
                          const std::wstring& defaultValue) override;
    void SetValue(const std::wstring& key, const std::wstring& value) override;
    std::vector<std::wstring> GetEntryLines(const std::wstring& entry) override;
    std::vector<std::wstring> GetEntryKeys(const std::wstring& entry) override;
    std::vector<std::wstring> GetEntries() override;
    bool IsEmpty() override;
    void Save() override;
    void RemoveEntry(const std::wstring& name) override;
    std::wstring FindEntry(const std::wstring& caption, const std::wstring& aliasCaption, bool& isX64) override;
    bool IsXmlFormat() const override { return false; }
    int GetValueCount(const std::wstring& entry) override;
    bool HasValue(const std::wstring& key) override;
    void SyncBackup() override;
    void SetUtf8(bool utf8) override { utf8_ = utf8; }

private:
    using Tree = boost::property_tree::wptree;

    bool Read(const std::wstring& file);
    // Parses the bytes and converts every text with convert.
    bool ReadConverted(const std::string& bytes, std::wstring (*convert)(const std::string&));
    bool ReadLocale(const std::string& bytes, bool opened);
    // The whole content to the target; a log's file or twin through a
    // file beside it that replaces it.
    bool WriteWhole(const std::wstring& target);
    bool WriteUtf8(const std::wstring& target);
    bool WriteLocale(const std::wstring& target);
    const Tree* Entry(const std::wstring& name) const;

    std::wstring path_;
    // Empty for a file without a twin.
    std::wstring backupPath_;
    std::wstring currentEntry_;
    // True when the last save wrote the file itself, so the next one writes
    // the twin.
    bool alternate_ = false;
    // True when the ANSI code page could not read the file and code page 936
    // did: saves in the ANSI mode then write code page 936 again, so that
    // the texts read are not replaced by characters the code page lacks.
    bool readAs936_ = false;
    Tree content_;
    bool utf8_;
    const ILocaleTextCodec& codec_;
};
