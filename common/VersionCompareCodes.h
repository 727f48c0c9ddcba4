#pragma once
// Condition codes of a version comparison: for the result of comparing an
// installed component's version with the package's (-1 installed older,
// 1 equal, 2 installed newer), the code that applies in an interactive run
// and the one that applies in a silent run. The result 0 (nothing to compare)
// has no codes.

namespace VersionCompareCodes {

struct Entry {
    int result;
    int interactiveCode;
    int silentCode;
};

inline constexpr Entry Table[] = {
    {-1, 4, 1},
    {1, 6, 3},
    {2, 5, 2},
};

// The entry of a comparison result, or null when it has none.
inline constexpr const Entry* Find(int result)
{
    for (const Entry& entry : Table) {
        if (entry.result == result) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace VersionCompareCodes
