#pragma once
// The uninstall log as an XML file (the international edition's ".xml"):
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <ALL>
//     <Entry Caption="name" GUID="name">
//       <MainApp>path</MainApp>         the keys MainApp and GUID: named by the key
//       <FileCopy3>C:\file</FileCopy3>  any other line: named by the value,
//       <1.0>Version</1.0>              holding the key as its text
//     </Entry>
//   </ALL>
//
// Element names are escaped once, element texts twice (and unescaped as
// often when read), attribute values once. Lines are only ever appended and
// an entry name may occur more than once; there is no ".bak" twin.
#include "config/Markup.h"
#include "config/ZylUninstallLog.h"

#include <string>

class ZylUninstallXmlLog : public ZylUninstallLog {
public:
    // Loads the file when it exists (a file that does not read leaves the
    // document empty); otherwise the document starts with its declaration.
    explicit ZylUninstallXmlLog(const std::wstring& path);

    // Always appends a new entry; moveToEnd is not used.
    void BeginEntry(const std::wstring& name, bool moveToEnd) override;
    std::wstring GetValue(const std::wstring& entry, const std::wstring& key,
                          const std::wstring& defaultValue) override;
    // Appends a line to the entry of the last BeginEntry. A line whose
    // element would have no name (a named value without text) is left out.
    void SetValue(const std::wstring& key, const std::wstring& value) override;
    std::vector<std::wstring> GetEntryLines(const std::wstring& entry) override;
    // Always empty.
    std::vector<std::wstring> GetEntryKeys(const std::wstring& entry) override;
    // The "GUID" of every entry.
    std::vector<std::wstring> GetEntries() override;
    bool IsEmpty() override;
    void Save() override;
    void RemoveEntry(const std::wstring& name) override;
    // The first entry named exactly by the caption, or whose name cut
    // before its last ">" equals the caption cut so; else the first entry
    // name that holds the cut caption as whole captions of its tree path,
    // ignoring case; empty when none does. isX64 is left alone.
    std::wstring FindEntry(const std::wstring& caption, const std::wstring& aliasCaption, bool& isX64) override;
    bool IsXmlFormat() const override { return true; }
    int GetValueCount(const std::wstring& entry) override;
    // Always false.
    bool HasValue(const std::wstring& key) override;
    void SyncBackup() override {}
    void SetUtf8(bool) override {}

private:
    // Positions the document inside "ALL", before its first child.
    bool EnterRoot();
    // Makes the next entry of that name current.
    bool FindNextEntry(const std::wstring& name);
    // Enters the first entry of that name, before its first line.
    bool EnterEntry(const std::wstring& name);

    std::wstring path_;
    CMarkup doc_;
};
