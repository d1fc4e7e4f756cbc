/*
 * Reads the device serial number into a fixed wide buffer and converts text between wide and 8-bit
 * form for callers with plain character buffers. Both conversions work on a string object first
 * and copy only when the text and its terminator fit, so a result is never cut short; the serial
 * number, in contrast, is cut to its limit.
 */
#include "app/receiver/device_serial.h"

#include "platform/devices/device_names.h"
#include "platform/text/code_page.h"

#include <cwchar>
#include <optional>
#include <string>

namespace {
constexpr std::size_t kSerialChars = 32;
} // namespace

bool GetDeviceSerialNumber(wchar_t* buffer) {
    if (!buffer)
        return false;
    buffer[0] = L'\0';
    // The kernel's own identifier and the flash store's control codes have no counterpart here;
    // "NVS0:" is the source that exists.
    std::string serial;
    if (!devices::ReadSerialNumber(serial) || serial.empty())
        return false;
    // Cut after the conversion, so the limit counts wide characters and not bytes. A 40-character
    // serial keeps its first 32 and gets its zero at index 32, the 33rd element.
    const std::wstring wide = text::AnsiToWide(serial).substr(0, kSerialChars);
    wide.copy(buffer, wide.size());
    buffer[wide.size()] = L'\0';
    return true;
}

char* WideToMultiByte(char* buffer, const wchar_t* wide, std::size_t size, unsigned codePage) {
    if (!buffer || !wide)
        return nullptr;
    // Emptied before the conversion, so each later failure leaves an empty string. With size 0
    // nothing is written and the result is null.
    if (size > 0)
        buffer[0] = '\0';
    const std::wstring_view text(wide, std::wcslen(wide));
    const std::optional<std::string> bytes = codePage == kAnsiCodePage
                                                 ? std::optional<std::string>(text::WideToAnsi(text))
                                                 : text::WideToCodePage(codePage, text);
    // Three bytes need a size of 4; with size 3 the test is 4 > 3 and nothing is copied.
    if (!bytes || bytes->size() + 1 > size)
        return nullptr;
    bytes->copy(buffer, bytes->size());
    buffer[bytes->size()] = '\0';
    return buffer;
}

wchar_t* MultiByteToWide(wchar_t* buffer, const char* bytes, std::size_t size, unsigned codePage) {
    if (!buffer || !bytes)
        return nullptr;
    if (size > 0)
        buffer[0] = L'\0';
    const std::string_view text(bytes);
    const std::optional<std::wstring> wide = codePage == kAnsiCodePage
                                                 ? std::optional<std::wstring>(text::AnsiToWide(text))
                                                 : text::CodePageToWide(codePage, text);
    // The size counts wide characters, so passing the buffer's size in bytes would let the copy
    // run past its end.
    if (!wide || wide->size() + 1 > size)
        return nullptr;
    wide->copy(buffer, wide->size());
    buffer[wide->size()] = L'\0';
    return buffer;
}
