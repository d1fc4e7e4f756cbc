// Wide text <-> the 8-bit code pages of ANSI files, receiver commands and dBASE tables.
//
// Two process-wide settings stand for the platform's ANSI code page (Windows-1252 by default) and OEM code page
// (CP437 by default). Conversions behave as the platform's WideCharToMultiByte / MultiByteToWideChar did with
// composite checking: a base letter followed by combining marks is composed first (NFC), so "e" + U+0301 becomes
// the byte of "é"; a character the code page lacks becomes the default character and raises the "default used"
// flag. Every byte decodes to one wide character (the holes of 1252 decode to the C1 control of the same value,
// as on the platform), so byte -> wide -> byte is exact.
//
// Built in: 1252 and 437. Other single-byte code pages are read from iconv when first set or asked for; 65001
// stands for UTF-8. All functions are thread-safe; a setter affects later calls in every thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace text {

inline constexpr unsigned kCodePage1252 = 1252;
inline constexpr unsigned kCodePage437 = 437;
inline constexpr unsigned kCodePageUtf8 = 65001;

// Makes `codePage` the ANSI code page; false (and the setting unchanged) when it is neither UTF-8 nor a single-byte
// code page iconv knows as "CP<n>".
bool SetAnsiCodePage(unsigned codePage);
unsigned AnsiCodePage();

// The same for the OEM code page.
bool SetOemCodePage(unsigned codePage);
unsigned OemCodePage();

// Wide -> ANSI bytes. `defaultChar` replaces each character the code page cannot hold; `*defaultUsed` (when given)
// is set to whether that happened. The UTF-8 code page never uses the default character.
std::string WideToAnsi(std::wstring_view wide, char defaultChar = '?', bool* defaultUsed = nullptr);
// ANSI bytes -> wide; never fails.
std::wstring AnsiToWide(std::string_view bytes);

// The same with the OEM code page.
std::string WideToOem(std::wstring_view wide, char defaultChar = '?', bool* defaultUsed = nullptr);
std::wstring OemToWide(std::string_view bytes);

// The same with an explicit code page (a dBASE language driver, say); nullopt when the code page is unsupported.
std::optional<std::string> WideToCodePage(unsigned codePage, std::wstring_view wide, char defaultChar = '?',
                                          bool* defaultUsed = nullptr);
std::optional<std::wstring> CodePageToWide(unsigned codePage, std::string_view bytes);

// Composes each base letter + combining mark pair of the Latin letters into its precomposed letter (NFC for the
// letters 8-bit code pages hold); other text is returned unchanged.
std::wstring ComposeLatin(std::wstring_view wide);

} // namespace text
