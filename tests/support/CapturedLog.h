#pragma once
// Switches the process's daily log on, into a file of the test's own, for as
// long as the object lives, so that a test can read the warnings written.
#include "common/TextConversion.h"
#include "common/ZylInstallLog.h"
#include "tests/support/TestSupport.h"

#include <memory>
#include <string>

class CapturedLog {
public:
    explicit CapturedLog(const std::wstring& path) : file_(std::make_shared<CLog>())
    {
        file_->Open(path);
        GetInstallLog()->SetStream(file_);
        GetInstallLog()->enabled = true;
    }
    ~CapturedLog()
    {
        GetInstallLog()->enabled = false;
        GetInstallLog()->SetStream(nullptr);
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // Everything written so far (the file is in code page 936).
    std::wstring Text()
    {
        file_->flush();
        return Cp936ToWide(testsupport::ReadBytes(file_->FileName()));
    }

private:
    std::shared_ptr<CLog> file_;
};
