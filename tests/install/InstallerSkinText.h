#pragma once
// The texts of the built skin's table, in the system's language, as the
// installer's pages show them.
#include "tests/support/TestSupport.h"
#include "toolkit/CPaintManagerUI.h"

#include <gtest/gtest.h>

#include <string>

namespace installtest {

inline std::wstring SkinText(int id)
{
    static const bool loaded = [] {
        DuiLib::CPaintManagerUI::SetResourcePath(testsupport::ProgramDir());
        return DuiLib::CPaintManagerUI::LoadMultiLanguageString(L"ZylInstallRes.zip", L"");
    }();
    EXPECT_TRUE(loaded);
    return DuiLib::CPaintManagerUI::GetMultiLanguageString(id).value_or(L"<no text " + std::to_wstring(id) + L">");
}

} // namespace installtest
