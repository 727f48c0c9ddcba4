/*
 * Reads the system clock in UTC and prints each field zero-padded to a fixed width, so comparing
 * the strings as text puts them in time order.
 */
#include "common/TimeHelpers.h"

#include <windows.h>
#include <cwchar>

std::wstring GetUtcTimestamp()
{
    SYSTEMTIME now;
    ::GetSystemTime(&now);
    wchar_t text[32];
    std::swprintf(text, 32, L"%04d-%02d-%02d %02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    return text;
}

std::wstring GetUtcDate()
{
    SYSTEMTIME now;
    ::GetSystemTime(&now);
    wchar_t text[16];
    std::swprintf(text, 16, L"%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    return text;
}
