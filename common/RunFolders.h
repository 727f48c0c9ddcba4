#pragma once
// The folders an installer run makes for itself (the extracted payload, the
// run's folder of extracted packages in the temporary folder) carry a mark
// file. A run removes only folders with that mark, and the next run of
// either program removes what a run that ended before its clean-up left in
// the temporary folder.
#include "common/Handles.h"

#include <string>

// The mark's file name inside a run's folder.
extern const wchar_t RunMarkName[];

// Makes the mark in the run's folder of the temporary folder and holds it
// open, shared with no one, while the run lives. Its text names the
// information folder the run made and the outermost folder made for it, so
// that the next run can remove them when they were left empty.
UniqueHandle CreateHeldRunMark(const std::wstring& folder, const std::wstring& infoFolder,
                               const std::wstring& madeInfoFolder);
// Marks an extracted payload folder; true when the mark was written.
bool MarkPayloadFolder(const std::wstring& folder);
// True when the folder holds a run's mark.
bool HasRunMark(const std::wstring& folder);

// Removes, in the temporary folder, what runs that ended before their
// clean-up left: every "{...}" folder whose mark no run holds (with the
// empty information folder the mark names), and every batch file of a
// deferred removal that no shell holds. Folders without a mark and other
// programs' files are never touched.
void RemoveLeftoversOfEndedRuns();
