#pragma once
// Readers of the installer's configuration folder. "Install.ini" holds the
// product's settings and "Files.ini" the package files; a folder that holds
// "Install.xml" instead selects a mode in which nothing is read at all.
#include "config/InstallConfig.h"

#include <memory>
#include <string>
#include <vector>

class ZylInstallConfigReader {
public:
    virtual ~ZylInstallConfigReader() = default;
    // Fills the settings. False when they cannot be read; the record is then
    // left as it was.
    virtual bool ReadInstallConfig(InstallConfig& config) = 0;
    // Appends the package file names. False when the list cannot be read;
    // the list then keeps what it had.
    virtual bool ReadFileList(std::vector<std::wstring>& files) = 0;
};

// Reads "Install.ini" and "Files.ini". Each file is UTF-8 when it starts
// with a byte-order mark, else in the ANSI code page. A malformed line, a
// section given twice or a key given twice in one section fails the read.
class ZylInstallIniConfigReader : public ZylInstallConfigReader {
public:
    // The canonical folder, ending with a backslash.
    explicit ZylInstallIniConfigReader(std::wstring folder);
    bool ReadInstallConfig(InstallConfig& config) override;
    // A missing "Files.ini" is an empty list.
    bool ReadFileList(std::vector<std::wstring>& files) override;

private:
    std::wstring folder;
};

// The "Install.xml" mode: reads nothing and reports success, so every field
// keeps the value it had.
class ZylInstallXMLConfigReader : public ZylInstallConfigReader {
public:
    explicit ZylInstallXMLConfigReader(std::wstring folder);
    bool ReadInstallConfig(InstallConfig& config) override;
    bool ReadFileList(std::vector<std::wstring>& files) override;

private:
    std::wstring folder;
};

// The reader for a configuration folder given with its trailing backslash:
// "Install.xml" wins over "Install.ini"; null when the folder holds neither.
std::shared_ptr<ZylInstallConfigReader> CreateConfigReader(const std::wstring& folder);
