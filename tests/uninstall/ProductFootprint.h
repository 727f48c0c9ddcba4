/*
 * Sets up a product on the real machine for a test and tells what is left of it. The constructor
 * only works out names and paths; Install() then makes the things and logs them, the test runs the
 * program at Uninstaller(), and Remaining() and Trace() show what came of it. The keys are written
 * under HKEY_LOCAL_MACHINE, so the test needs the rights for that. Install() uses fatal gtest
 * assertions, which return only from Install() itself, so a test has to ask HasFailure() before it
 * goes on. The destructor clears the registry tree and the environment variable whether or not the
 * uninstaller ran.
 */
#pragma once
// A product as the installer leaves it, written by the test itself: its
// files, folders, registry values and keys in both views, shortcuts, a
// machine environment entry, an INI file and an uninstall program, each
// recorded in the product's uninstall log with the installer's record
// builders; the information folder with the deployed uninstaller and its
// skin; and the product's Uninstall entry. Check() tells what of it is
// still on the machine, so a test can compare before and after a removal.
#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/SystemHelpers.h"
#include "common/ZylRegKey.h"
#include "config/ZylUninstallIniLog.h"
#include "config/ZylUninstallLog.h"
#include "engine/UninstallRecords.h"
#include "tests/uninstall/UninstallTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uninstalltest {

// The defaults give an ".isu" log in ANSI and an uninstaller named after the product's key. utf8
// and international each also switch CoreFiles() and DocsFile() to names outside the ANSI code
// page.
struct FootprintOptions {
    // The international edition: XML logs and "Quarrin Installation Information".
    bool international = false;
    // "IniUTF8": the log in UTF-8.
    bool utf8 = false;
    // The uninstaller runs as "unins000.exe", with the key's twin beside it.
    bool unins000 = false;
    // Appended to the product folder's name (a blank, "%", non-ASCII ...).
    std::wstring folderSuffix;
    // "Suite>Core" also runs a recorded uninstall program that takes as
    // long as ZYL_RECORDARGS_SLEEP_MS says, so its removal can be watched.
    bool slowCore = false;
};

class ProductFootprint {
public:
    explicit ProductFootprint(const FootprintOptions& options = {})
        : options_(options), product_(L"{ZylUninsE2E-" + testsupport::UniqueSuffix() + L"}"),
          registry_(L"Software\\ZylUninsE2E-" + testsupport::UniqueSuffix()),
          variable_(L"ZYLUNINSE2E" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount()))
    {
        // The name has to fit the edition: the self-removal takes the parent folder only under its
        // own edition's name, and Remaining() lists that folder.
        infoParent_ = scratch_ / (options.international ? L"Quarrin Installation Information"
                                                        : L"Velmsoft Installation Information");
        infoFolder_ = infoParent_ + L"\\" + product_.Key();
        appFolder_ = scratch_ / (L"Product" + options.folderSuffix);
        menuFolder_ = scratch_ / L"Menu";
        // The log is named after the key even when the uninstaller is "unins000.exe": for the key
        // {K} it is "{K}\{K}.isu", or "{K}\{K}.xml" for the international edition.
        logPath_ = infoFolder_ + L"\\" + product_.Key() + (options.international ? L".xml" : L".isu");
        trace_ = scratch_ / L"trace.txt";
    }
    ~ProductFootprint()
    {
        // Install() writes a tree of the same path in each registry view, so each view needs its
        // own deletion.
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | view);
            key.DeleteKey(registry_);
        }
        // The variable belongs to the machine and outlives even a complete removal, which leaves
        // the two entries it began with, so it is deleted here.
        ZylRegKey environment(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        if (environment.Open(SharedConstants::EnvironmentKeyPath))
            RegDeleteValueW(environment.key, variable_.c_str());
    }
    // A copy would delete the same keys and the same variable a second time, possibly while the
    // first object still needs them.
    ProductFootprint(const ProductFootprint&) = delete;
    ProductFootprint& operator=(const ProductFootprint&) = delete;

    const std::wstring& Key() const { return product_.Key(); }
    const ScratchProduct& Entry() const { return product_; }
    const std::wstring& InfoFolder() const { return infoFolder_; }
    const std::wstring& InfoParent() const { return infoParent_; }
    const std::wstring& AppFolder() const { return appFolder_; }
    const std::wstring& LogPath() const { return logPath_; }
    std::wstring Uninstaller() const
    {
        return infoFolder_ + L"\\" + (options_.unins000 ? L"unins000.exe" : product_.Key() + L".exe");
    }
    // The arguments each recorded uninstall program was started with.
    std::string Trace() const { return testsupport::Exists(trace_) ? testsupport::ReadBytes(trace_) : ""; }

    // Installs the footprint: "Suite>Core" with a hidden child "Helper",
    // and "Suite>Docs" recorded under the alias "DocsAlias".
    void Install(const std::wstring& uninstallerProgram, const std::wstring& skinArchive)
    {
        ASSERT_TRUE(CreateDirectoryTree(infoFolder_));
        ASSERT_TRUE(CreateDirectoryTree(appFolder_ + L"\\data"));
        ASSERT_TRUE(CreateDirectoryTree(scratch_ / L"Docs"));
        ASSERT_TRUE(CopyFileW(uninstallerProgram.c_str(), Uninstaller().c_str(), FALSE));
        // The twin lies in infoFolder_, so if it stayed behind, the folder would stay too and show
        // up in Remaining().
        if (options_.unins000) {
            ASSERT_TRUE(CopyFileW(uninstallerProgram.c_str(), (infoFolder_ + L"\\" + Key() + L".exe").c_str(), FALSE));
        }
        // Neither the skin nor the picture gets a record in the log, yet both must be gone before
        // infoFolder_ can go.
        ASSERT_TRUE(CopyFileW(skinArchive.c_str(), (infoFolder_ + L"\\ZylInstallRes.zip").c_str(), FALSE));
        testsupport::WriteBytes(infoFolder_ + L"\\Install.pic", "picture");

        Lines core;
        // Here the folders are recorded before the files in them, while the "DocsAlias" entry
        // records its file first; the removal has to cope with both orders.
        for (const std::wstring& folder : {appFolder_, appFolder_ + L"\\data"})
            core.push_back({MakePathRecordData(folder), UninstallRecordKind::CreateFolder});
        for (const std::wstring& file : CoreFiles()) {
            testsupport::WriteBytes(file, "content");
            core.push_back({MakePathRecordData(file), UninstallRecordKind::MakeFileCopyKind(2)});
        }
        // Software is redirected on 64-bit Windows, so the two rounds make two separate trees:
        // Core32 in the 32-bit view and Core64 in the 64-bit view.
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            const bool is64 = view == KEY_WOW64_64KEY;
            const std::wstring path = registry_ + (is64 ? L"\\Core64" : L"\\Core32");
            ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | view);
            // Making the subkey also makes its parent registry_, which is why both get a CreateKey
            // record below.
            ASSERT_TRUE(key.Open(path, true));
            // The "=" in the value's name, as in the file "a=b.txt", is also what parts name and
            // value in INI text; a log that split the record there would lose it.
            key.SetString(L"Path=Install", appFolder_);
            const RecordView recordView = is64 ? RecordView::Reg64 : RecordView::Reg32;
            core.push_back({MakeRegKeyRecordData(L"HKEY_LOCAL_MACHINE", registry_, recordView),
                            UninstallRecordKind::CreateKey});
            core.push_back({MakeRegKeyRecordData(L"HKEY_LOCAL_MACHINE", path, recordView),
                            UninstallRecordKind::CreateKey});
            core.push_back({MakeRegValueRecordData({L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE, path, L"Path=Install",
                                                    L"string", appFolder_, recordView}),
                            UninstallRecordKind::Reg});
        }
        // The "Suite" menu folder has no folder record of its own, but Remaining() still expects
        // it to go with its shortcut.
        const std::wstring link = menuFolder_ + L"\\Suite\\Core.lnk";
        ASSERT_TRUE(CreateLink(CoreFiles()[0], link, L"", L"", appFolder_, L"Core"));
        core.push_back({MakePathRecordData(link), UninstallRecordKind::Link});

        // The variable starts with two entries that are not the product's. The removal must take
        // out appFolder_ alone and leave exactly "C:\one;C:\two".
        SetEnvironment(L"C:\\one;C:\\two");
        ASSERT_TRUE(AddSystemEnvironmentEntry(variable_, appFolder_));
        core.push_back({MakeEnvironmentRecordData(variable_, appFolder_, true), UninstallRecordKind::SystemEnvironment});

        // settings.ini has no file record, so its removal rests on this record with
        // DeleteWhenUninstall set.
        WriteIniItem ini;
        ini.IniFileName = appFolder_ + L"\\settings.ini";
        ini.Section = L"Main";
        ini.Ident = L"Path";
        ini.Value = appFolder_;
        ini.WritePeriod = L"1";
        ini.DeleteWhenUninstall = true;
        testsupport::WriteBytes(ini.IniFileName, "[Main]\r\nPath=x\r\n");
        core.push_back({MakeWriteIniRecordData(ini), UninstallRecordKind::WriteInis});

        // %OLDVERVALUE% is to be replaced by the Version value logged below, so one run of this
        // program makes Trace() read "core|1.5".
        core.push_back({MakeExecuteRecordData(testsupport::ProgramDir() + L"\\AppendArgs.exe",
                                              L"\"" + trace_ + L"\" core %OLDVERVALUE%", true, false),
                        UninstallRecordKind::Execute});
        if (options_.slowCore)
            core.push_back({MakeExecuteRecordData(testsupport::ProgramDir() + L"\\RecordArgs.exe",
                                                  L"\"" + SlowProgramRecord() + L"\" 0", true, false),
                            UninstallRecordKind::Execute});
        core.push_back({UninstallLogValue::Version, L"1.5"});
        core.push_back({UninstallLogValue::MainApp, CoreFiles()[0]});
        core.push_back({L"Suite>Core>", EntryName(L"Suite>Core")});
        Write(EntryName(L"Suite>Core"), core);

        // The helper's file lies in the folder that "Suite>Core" records, so that folder can go
        // only after this other entry's file has gone.
        testsupport::WriteBytes(appFolder_ + L"\\helper.txt", "helper");
        Write(EntryName(L"Suite>Core>Helper", 1),
              {{MakePathRecordData(appFolder_ + L"\\helper.txt"), UninstallRecordKind::MakeFileCopyKind(2)}});

        testsupport::WriteBytes(DocsFile(), "docs");
        Write(EntryName(L"DocsAlias"),
              {{MakePathRecordData(DocsFile()), UninstallRecordKind::MakeFileCopyKind(2)},
               {MakePathRecordData(scratch_ / L"Docs"), UninstallRecordKind::CreateFolder},
               {L"DocsAlias", L"Suite>Docs"}});
        // Comes after the last Write(), so that the backup matches the finished log.
        ZylUninstallLogFactory::Instance().GetLog(logPath_, options_.utf8)->SyncBackup();

        // This shortcut is not in the log; only the ValueLinkFile value of the Uninstall entry
        // leads to it.
        const std::wstring uninstallLink = menuFolder_ + L"\\Group\\Uninstall Product.lnk";
        ASSERT_TRUE(CreateLink(Uninstaller(), uninstallLink, Uninstaller(), L"", infoFolder_, L"Product"));
        product_.SetString(SharedConstants::ValueDisplayName, L"Product 产品");
        // Quoted because the information folder's name holds blanks, at which the command line
        // would otherwise be split.
        product_.SetString(SharedConstants::ValueUninstallString, L"\"" + Uninstaller() + L"\"");
        product_.SetString(SharedConstants::ValueLinkFile, uninstallLink);
        // This value and ValueIniUtf8 below must agree with the options the log was written with,
        // since they describe its edition and encoding.
        product_.SetDword(SharedConstants::ValueIsInter, options_.international ? 1 : 0);
        product_.SetString(SharedConstants::ValueRes, L"ZylInstallRes.zip");
        product_.SetDword(SharedConstants::ValueIniUtf8, options_.utf8 ? 1 : 0);
        product_.SetString(SharedConstants::ValuePicture, L"");
    }

    std::wstring DocsFile() const
    {
        // Follows the same rule as CoreFiles(): characters outside the ANSI code page only where
        // the log can hold them.
        return scratch_ / (options_.utf8 || options_.international ? L"Docs\\readme 说明.txt" : L"Docs\\readme.txt");
    }
    std::wstring DocsFolder() const { return scratch_ / L"Docs"; }
    // A file of the product recorded as not shared.
    std::wstring HelperFile() const { return appFolder_ + L"\\helper.txt"; }
    // Written by the slow uninstall program as it starts.
    std::wstring SlowProgramRecord() const { return scratch_ / L"core-record.txt"; }
    std::wstring UninstallLinkFolder() const { return menuFolder_ + L"\\Group"; }

    // What is still there, one line per thing the installation made.
    std::vector<std::wstring> Remaining() const
    {
        // An empty result means a complete removal. The order is fixed, files before the folder
        // that holds them, so tests can compare the whole vector.
        std::vector<std::wstring> left;
        std::vector<std::wstring> paths = CoreFiles();
        // The information folder goes only after the uninstaller's process has ended, so call
        // WaitForSelfRemoval() before expecting an empty result.
        paths.insert(paths.end(), {DocsFile(), appFolder_ + L"\\helper.txt", appFolder_ + L"\\settings.ini", appFolder_,
                                   scratch_ / L"Docs", menuFolder_ + L"\\Suite", menuFolder_ + L"\\Group",
                                   infoFolder_, infoParent_});
        for (const std::wstring& path : paths) {
            if (testsupport::Exists(path))
                left.push_back(path);
        }
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_READ | view);
            if (key.KeyExists(registry_))
                left.push_back(L"HKLM\\" + registry_ + (view == KEY_WOW64_64KEY ? L" (64)" : L" (32)"));
        }
        if (product_.Exists())
            left.push_back(L"Uninstall entry");
        int kind = 0;
        const std::wstring value = GetSystemEnvironmentValue(variable_, kind);
        // Any difference counts, whether the product's entry was left behind or one of the other
        // two was lost.
        if (value != L"C:\\one;C:\\two")
            left.push_back(L"environment " + value);
        return left;
    }

    // Waits up to the time for the uninstaller's folder to go.
    bool WaitForSelfRemoval(DWORD milliseconds) const
    {
        // Looks every 200 ms and once more after the last sleep: 500 gives looks at about 0, 200,
        // 400 and 600 ms.
        for (DWORD waited = 0; waited < milliseconds; waited += 200) {
            if (!testsupport::Exists(infoFolder_))
                return true;
            Sleep(200);
        }
        return !testsupport::Exists(infoFolder_);
    }

private:
    std::vector<std::wstring> CoreFiles() const
    {
        // An ANSI log holds only what the ANSI code page can write.
        const std::wstring other = options_.utf8 || options_.international ? L"数据 é.txt" : L"données é.txt";
        // core.exe must stay first, because Install() takes element 0 as the shortcut's target and
        // as MainApp.
        return {appFolder_ + L"\\core.exe", appFolder_ + L"\\data\\a=b.txt", appFolder_ + L"\\data\\" + other};
    }

    void Write(const std::wstring& entry, const Lines& lines)
    {
        // Asks for the same path and encoding each time, so the three entries end up in one log
        // file.
        ZylUninstallLog* log = ZylUninstallLogFactory::Instance().GetLog(logPath_, options_.utf8);
        log->BeginEntry(entry, false);
        for (const auto& line : lines)
            log->SetValue(line.first, line.second);
        log->Save();
    }

    void SetEnvironment(const std::wstring& text)
    {
        ZylRegKey environment(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        // A failure here leaves only this function; Install() goes on, and the test learns of it
        // through HasFailure().
        ASSERT_TRUE(environment.Open(SharedConstants::EnvironmentKeyPath));
        environment.SetExpandString(variable_, text);
    }

    // Members are destroyed in reverse order after the destructor's body, so product_ goes before
    // scratch_.
    FootprintOptions options_;
    testsupport::ScratchDir scratch_;
    ScratchProduct product_;
    std::wstring registry_;
    std::wstring variable_;
    std::wstring infoParent_;
    std::wstring infoFolder_;
    std::wstring appFolder_;
    std::wstring menuFolder_;
    std::wstring logPath_;
    std::wstring trace_;
};

} // namespace uninstalltest
