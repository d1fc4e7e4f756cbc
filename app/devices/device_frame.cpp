/*
 * Turns a frame's raw bytes into wide text, splits text into fields and strips characters from it,
 * each call building new strings.
 */
#include "app/devices/device_frame.h"

#include "platform/text/code_page.h"

namespace device_text {

std::vector<std::wstring> SplitFields(std::wstring_view text, wchar_t separator) {
    std::vector<std::wstring> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // Text without a separator, even empty text, yields one field; "a,,b" yields "a", "" and
        // "b", and "a," ends with an empty field.
        fields.emplace_back(text.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start));
        if (end == std::wstring_view::npos)
            return fields;
        start = end + 1;
    }
}

std::wstring FromAnsi(const std::uint8_t* bytes, std::size_t size) {
    return text::AnsiToWide(std::string_view(reinterpret_cast<const char*>(bytes), size));
}

std::wstring Without(std::wstring text, std::wstring_view chars) {
    std::wstring kept;
    kept.reserve(text.size());
    for (wchar_t c : text)
        if (chars.find(c) == std::wstring_view::npos)
            kept.push_back(c);
    return kept;
}

} // namespace device_text
