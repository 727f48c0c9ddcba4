#pragma once
// The uninstaller's command line: whether to run without questions, and the
// product key when the program runs under the fixed name "unins000".
// Parsed once at start-up, then only read.
#include <memory>
#include <string>

class IUninstallCmdParse {
public:
    virtual bool IsQuiet() = 0;
    virtual void Parse(const std::wstring& commandLine) = 0;

protected:
    // Destroyed through its concrete type only.
    ~IUninstallCmdParse() = default;
};

class ZylUninstallCmdParse : public IUninstallCmdParse {
public:
    // The process's object, created empty on the first call.
    static std::shared_ptr<ZylUninstallCmdParse> Instance();

    bool IsQuiet() override;
    // The command line as the entry point receives it, without the
    // program's own name. A token that begins with "/" or "-" names the
    // option spelt by the rest of it: "silent" and "quiet" ask nothing, and
    // the value after "-g" (written "/-g" or "--g") is the product key; the
    // first such value stays. Every field is reset first.
    void Parse(const std::wstring& commandLine) override;
    std::wstring GetKey() const;

    bool quiet = false;
    std::wstring productKey;
};

// The same object as ZylUninstallCmdParse::Instance.
std::shared_ptr<IUninstallCmdParse> GetUninstallCmdParse();
