/*
 * Runs the path helpers over a table of inputs and expected results, then tests the ones that need
 * a real file or the running program separately. The table covers pure text work: splitting,
 * extensions, backslashes, parents, roots and canonical form. Many rows sit on an edge, such as
 * empty text, a dot in a folder name, or a length around MAX_PATH.
 */
#include "common/PathHelpers.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One table row. The helper text only labels a failure; call is what runs, so the two must be kept
// in step by hand.
struct PathCase {
    const char* helper;
    std::function<std::wstring(const std::wstring&)> call;
    std::wstring input;
    std::wstring expected;
};

std::wstring Repeat(wchar_t c, std::size_t n)
{
    return std::wstring(n, c);
}

// Three characters of root plus 256 letters make 259, the longest path that fits a MAX_PATH buffer
// of 260 with its terminator. Path260 is one too long. Both are built when the program starts,
// before a test can call Cases.
const std::wstring Path259 = L"C:\\" + Repeat(L'a', 256);
const std::wstring Path260 = L"C:\\" + Repeat(L'a', 257);

// Rows worth knowing before a change: a name that is only an extension, such as .isu, has the
// extension isu, yet ReplaceExtension appends to it and gives .isu.bak. AddBackslash still extends
// a path of 259 characters but returns one of 260 unchanged. RemoveBackslash leaves the backslash
// on a drive root and on a path of 261 characters, while GetParentPath still shortens a path that
// long. CanonicalizePath answers empty text for 260 characters.
const std::vector<PathCase>& Cases()
{
    // Turns the two-argument ReplaceExtension into the one-argument form a row holds. The suffix
    // is captured by value because the inner lambda outlives this call, being stored in the static
    // table.
    auto replaceWith = [](const std::wstring& suffix) {
        return [suffix](const std::wstring& path) { return ReplaceExtension(path, suffix); };
    };
    static const std::vector<PathCase> cases = {
        {"GetDirectoryPart", GetDirectoryPart, L"C:\\a\\b.txt", L"C:\\a\\"},
        {"GetDirectoryPart", GetDirectoryPart, L"C:\\a\\", L"C:\\a\\"},
        {"GetDirectoryPart", GetDirectoryPart, L"b.txt", L"b.txt"},
        {"GetDirectoryPart", GetDirectoryPart, L"", L""},
        {"GetFileNamePart", GetFileNamePart, L"C:\\a\\b.txt", L"b.txt"},
        {"GetFileNamePart", GetFileNamePart, L"C:\\a\\", L""},
        {"GetFileNamePart", GetFileNamePart, L"b.txt", L"b.txt"},
        {"GetFileNamePart", GetFileNamePart, L"C:/a/b.txt", L"C:/a/b.txt"},
        {"GetFileNamePart", GetFileNamePart, L"", L""},

        {"GetExtension", GetExtension, L"C:\\a\\b.txt", L"txt"},
        {"GetExtension", GetExtension, L"C:\\a\\setup.tar.gz", L"gz"},
        {"GetExtension", GetExtension, L"C:\\v1.2\\readme", L""},
        {"GetExtension", GetExtension, L"C:\\v1.2\\", L""},
        {"GetExtension", GetExtension, L"C:\\a\\b.", L""},
        {"GetExtension", GetExtension, L".isu", L"isu"},
        {"GetExtension", GetExtension, L"readme", L""},
        {"GetExtension", GetExtension, L"", L""},

        {"ReplaceExtension .bak", replaceWith(L".bak"), L"C:\\x\\p.isu", L"C:\\x\\p.bak"},
        {"ReplaceExtension .bak", replaceWith(L".bak"), L".isu", L".isu.bak"},
        {"ReplaceExtension .bak", replaceWith(L".bak"), L"C:\\x\\.isu", L"C:\\x\\.isu.bak"},
        {"ReplaceExtension .bak", replaceWith(L".bak"), L"C:\\x\\p", L"C:\\x\\p"},
        {"ReplaceExtension .bak", replaceWith(L".bak"), L"C:\\v1.2\\p", L"C:\\v1.2\\p"},
        {"ReplaceExtension .bak", replaceWith(L".bak"), L"C:\\v1.2\\p.isu", L"C:\\v1.2\\p.bak"},
        {"ReplaceExtension .bak", replaceWith(L".bak"), L"", L""},
        {"ReplaceExtension .xml", replaceWith(L".xml"), L"C:\\x\\a.b.isu", L"C:\\x\\a.b.xml"},
        {"ReplaceExtension empty", replaceWith(L""), L"C:\\x\\p.isu", L"C:\\x\\p"},

        {"GetFileBaseName", GetFileBaseName, L"C:\\a\\setup.tar.gz", L"setup.tar"},
        {"GetFileBaseName", GetFileBaseName, L"C:\\a\\README", L"README"},
        {"GetFileBaseName", GetFileBaseName, L"C:\\v1.2\\README", L"README"},
        {"GetFileBaseName", GetFileBaseName, L"C:\\a\\.isu", L".isu"},
        {"GetFileBaseName", GetFileBaseName, L"b.txt", L"b"},
        {"GetFileBaseName", GetFileBaseName, L"C:\\a\\", L""},

        {"AddBackslash", AddBackslash, L"C:\\a", L"C:\\a\\"},
        {"AddBackslash", AddBackslash, L"C:\\a\\", L"C:\\a\\"},
        {"AddBackslash", AddBackslash, L"", L""},
        {"AddBackslash", AddBackslash, Path259, Path259 + L"\\"},
        {"AddBackslash", AddBackslash, Path260, Path260},
        {"RemoveBackslash", RemoveBackslash, L"C:\\a\\", L"C:\\a"},
        {"RemoveBackslash", RemoveBackslash, L"C:\\a", L"C:\\a"},
        {"RemoveBackslash", RemoveBackslash, L"C:\\", L"C:\\"},
        {"RemoveBackslash", RemoveBackslash, L"", L""},
        {"RemoveBackslash", RemoveBackslash, Path260 + L"\\", Path260 + L"\\"},

        {"GetParentPath", GetParentPath, L"C:\\a\\b", L"C:\\a"},
        {"GetParentPath", GetParentPath, L"C:\\a\\b\\", L"C:\\a"},
        {"GetParentPath", GetParentPath, L"C:\\a", L"C:\\"},
        {"GetParentPath", GetParentPath, L"C:\\", L"C:\\"},
        {"GetParentPath", GetParentPath, L"\\\\srv\\share\\dir", L"\\\\srv\\share"},
        {"GetParentPath", GetParentPath, L"", L""},
        {"GetParentPath", GetParentPath, Path260 + L"\\b", Path260},

        {"GetPathRoot", GetPathRoot, L"C:\\a\\b.txt", L"C:"},
        {"GetPathRoot", GetPathRoot, L"C:", L"C:"},
        {"GetPathRoot", GetPathRoot, L"\\\\srv\\share\\dir\\f.txt", L"\\\\srv\\share"},
        {"GetPathRoot", GetPathRoot, L"\\\\srv\\share\\", L"\\\\srv\\share"},
        {"GetPathRoot", GetPathRoot, L"\\\\srv\\share", L"\\\\srv\\share"},
        {"GetPathRoot", GetPathRoot, L"\\\\srv\\", L"\\\\srv"},
        {"GetPathRoot", GetPathRoot, L"\\Windows", L""},
        {"GetPathRoot", GetPathRoot, L"a\\b", L""},
        {"GetPathRoot", GetPathRoot, L"C", L""},
        {"GetPathRoot", GetPathRoot, L"", L""},

        {"CanonicalizePath", CanonicalizePath, L"C:\\a\\.\\b\\..\\c", L"C:\\a\\c"},
        {"CanonicalizePath", CanonicalizePath, L"C:\\a\\b\\..\\..\\d.txt", L"C:\\d.txt"},
        {"CanonicalizePath", CanonicalizePath, Path260, L""},
    };
    return cases;
}

TEST(PathHelpers, Table)
{
    for (const PathCase& c : Cases()) {
        // The helper's label and input go into the message, since every row fails on this same
        // line.
        EXPECT_EQ(c.call(c.input), c.expected) << c.helper << " of \"" << testing::PrintToString(c.input) << "\"";
    }
}

TEST(PathHelpers, FileExistsAndIsDirectoryTellFilesFromFolders)
{
    testsupport::ScratchDir dir;
    const std::wstring file = dir / L"f.txt";
    testsupport::WriteBytes(file, "x");

    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(IsDirectory(file));
    // FileExists means a file and not a folder, so an existing directory answers false.
    EXPECT_FALSE(FileExists(dir.Path()));
    EXPECT_TRUE(IsDirectory(dir.Path()));
    EXPECT_FALSE(FileExists(dir / L"missing"));
    EXPECT_FALSE(IsDirectory(dir / L"missing"));
    EXPECT_FALSE(FileExists(L""));
    EXPECT_FALSE(IsDirectory(L""));
}

TEST(PathHelpers, ModulePathNamesTheRunningProgram)
{
    const std::wstring path = GetModulePath();
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(GetExtension(path), L"exe");
    // The directory part keeps its final backslash, so joining it with the file name gives the
    // full path with nothing in between.
    EXPECT_EQ(GetModuleDirectory() + GetFileNamePart(path), path);
    EXPECT_EQ(GetModuleDirectory().back(), L'\\');
}

} // namespace
