#pragma once
// Windows' list of files to remove or rename at the next restart
// ("PendingFileRenameOperations"), as tests read and tidy it. The list is one
// registry value that MoveFileEx reads and writes back whole, so the tests
// that add to it or tidy it take turns (ctest's "restart_list" lock).
#include <string>
#include <vector>

namespace testsupport {

// The list's strings: pairs of a source ("\??\" and a path) and a target
// (empty for a removal).
std::vector<std::wstring> PendingRenames();

// Position of the path's last removal in the list; -1 when it has none.
int LastRemovalAtRestart(const std::wstring& path);
bool MarkedForRemovalAtRestart(const std::wstring& path);

// Takes the paths' entries out of the list again.
void ForgetPendingRemovals(const std::vector<std::wstring>& paths);

// The paths whose removal the list holds now but did not in the list given.
std::vector<std::wstring> RemovalsAddedSince(const std::vector<std::wstring>& before);

} // namespace testsupport
