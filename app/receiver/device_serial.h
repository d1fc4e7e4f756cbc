// The handheld's serial number and the two text conversions used to build receiver commands.
#pragma once

#include <cstddef>

// The current ANSI code page, as code page argument.
inline constexpr unsigned kAnsiCodePage = 0;

// The device serial number as wide text into a buffer of at least 33 characters: at most 32
// characters and a terminating zero. On this platform the one source is the device-information
// driver "NVS0:" (a file under the device root, its text in the ANSI code page); false when it is
// absent or empty, and the buffer is then left empty.
bool GetDeviceSerialNumber(wchar_t* buffer);

// Wide text, terminator included, into `size` bytes of `buffer` in the code page (kAnsiCodePage
// or a code page number). Null when either pointer is null or the buffer is too small (the
// buffer then holds an empty string) or the code page is unknown; the buffer otherwise.
char* WideToMultiByte(char* buffer, const wchar_t* wide, std::size_t size, unsigned codePage);

// 8-bit text, terminator included, into `size` wide characters of `buffer`; null likewise.
wchar_t* MultiByteToWide(wchar_t* buffer, const char* bytes, std::size_t size, unsigned codePage);
