#pragma once
// Folders that a run reads and starts programs from while elevated (the
// extracted payload, the extracted packages) must not be writable by other
// users: they are made with an access list of their own instead of the one
// inherited from ProgramData or the user's profile.
#include <string>

// Full control for SYSTEM and the Administrators, reading for everyone
// else, nothing inherited from the parent; files and folders made inside
// inherit it. A folder that exists already gets the same list. False when
// the folder cannot be made or its list cannot be set.
bool CreatePrivateFolder(const std::wstring& folder);
