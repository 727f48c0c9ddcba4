#pragma once
// The installer's command line: the silent options, the "overwrite" list,
// the package files to leave out, a forced install path and the folder of
// an already extracted payload. Parsed once at start-up, then only read.
#include <memory>
#include <string>
#include <vector>

class IInstallCmdParse {
public:
    virtual bool IsSilent() = 0;
    virtual void Parse(const std::wstring& commandLine) = 0;

protected:
    // Destroyed through its concrete type only.
    ~IInstallCmdParse() = default;
};

class ZylInstallCmdParse : public IInstallCmdParse {
public:
    // The process's object, created on the first call.
    static std::shared_ptr<ZylInstallCmdParse> Instance();

    bool IsSilent() override;
    // The command line as the entry point receives it, without the
    // program's own name. Every field is reset first.
    void Parse(const std::wstring& commandLine) override;
    std::wstring GetForcePath() const;
    std::wstring GetExtractPath() const;

    // "silent", "s" or "verysilent" was given.
    bool silent = false;
    // Value of "forcePath", less one trailing '"'.
    std::wstring forcePath;
    // Items of "overwrite", in command-line order.
    std::vector<std::wstring> overwriteList;
    // Items of "i": package files to leave out, in command-line order.
    std::vector<std::wstring> skipPackageList;
    // Value of "extractPath", unchanged.
    std::wstring extractPath;
    // The command line given to Parse, whole: a newer installer that takes
    // the run over receives the same options.
    std::wstring arguments;
};

// The same object as ZylInstallCmdParse::Instance.
std::shared_ptr<IInstallCmdParse> GetInstallCmdParse();
