#pragma once
// Time stamps in UTC.
#include <string>

// The current UTC time as "YYYY-MM-DD hhmmss".
std::wstring GetUtcTimestamp();
// The current UTC date as "YYYY-MM-DD" (the daily log's file name uses it).
std::wstring GetUtcDate();
