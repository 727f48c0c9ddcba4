/*
 * Exercises the process-wide factory that hands out uninstall logs by path: which requests return
 * the same object, which extensions yield a log and in which form, and what a repeated request
 * changes. The factory outlives a single test, so each test asks for paths inside its own
 * ScratchDir and does not meet logs from another test.
 */
#include "config/ZylUninstallLogFactory.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::ReadBytes;
using testsupport::ScratchDir;

TEST(ZylUninstallLogFactory, OneObjectPerExactPath)
{
    ScratchDir dir;
    ZylUninstallLogFactory& factory = ZylUninstallLogFactory::Instance();
    EXPECT_EQ(&factory, &ZylUninstallLogFactory::Instance());
    ZylUninstallLog* log = factory.GetLog(dir / L"p.isu", true);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(factory.GetLog(dir / L"p.isu", true), log);
    // Another spelling of the same file is another object.
    ZylUninstallLog* other = factory.GetLog(dir / L"P.isu", true);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, log);
}

TEST(ZylUninstallLogFactory, TheExtensionChoosesTheForm)
{
    ScratchDir dir;
    CapturedLog warnings(dir / L"daily.log");
    ZylUninstallLogFactory& factory = ZylUninstallLogFactory::Instance();
    struct Case {
        std::wstring name;
        bool exists;
        bool xml;
    };
    const Case cases[] = {
        {L"a.isu", true, false}, {L"b.ISU", true, false}, {L"c.ini", true, false},
        {L"d.Ini", true, false}, {L"e.xml", true, true},  {L"f.XML", true, true},
        {L"g.log", false, false}, {L"noextension", false, false},
    };
    for (const Case& c : cases) {
        ZylUninstallLog* log = factory.GetLog(dir / c.name, true);
        ASSERT_EQ(log != nullptr, c.exists) << c.name.c_str();
        if (log) {
            EXPECT_EQ(log->IsXmlFormat(), c.xml);
        }
    }
    // An empty path has no suffix, just like "noextension", so it yields no log either.
    EXPECT_EQ(factory.GetLog(L"", true), nullptr);
    const std::wstring text = warnings.Text();
    // The suffix is reported without its dot, so g.log gives "log". An empty suffix leaves two
    // blanks side by side, which the next search expects.
    EXPECT_NE(text.find(L"logFile's suffix log is not unkown"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"logFile's suffix  is not unkown"), std::wstring::npos) << text;
}

TEST(ZylUninstallLogFactory, ALaterRequestSetsTheEncoding)
{
    ScratchDir dir;
    ZylUninstallLogFactory& factory = ZylUninstallLogFactory::Instance();
    ZylUninstallLog* log = factory.GetLog(dir / L"p.isu", false);
    ASSERT_NE(log, nullptr);
    log->BeginEntry(L"E", false);
    log->SetValue(L"k", L"\u5de5");
    // The log was opened with false and already holds a value. Asking again with true returns the
    // same object, and the value set earlier is still saved as UTF-8: U+5DE5 becomes e5 b7 a5.
    ASSERT_EQ(factory.GetLog(dir / L"p.isu", true), log);
    log->Save();
    EXPECT_EQ(ReadBytes(dir / L"p.isu"), "[E]\r\nk=\xe5\xb7\xa5\r\n");
}
