/*
 * Converts between the raw bytes of a list file and the fields of a record. Lines are cut one at a
 * time, text is fitted into zero-filled char arrays, numbers are clamped, and secrets pass through
 * the data protection on their way into and out of a column. No state is kept here; the caller's
 * `pos` alone tracks progress through a file.
 */
#include "app/config/link_lists/link_fields.h"

#include "platform/registry/data_protection.h"
#include "platform/text/code_page.h"

#include <cstring>
#include <limits>

namespace linklists {

void SetField(char* field, size_t width, std::string_view text) {
    if (width == 0)
        return;
    const size_t zero = text.find('\0');
    if (zero != std::string_view::npos)
        text = text.substr(0, zero);
    // One byte is kept for the terminator: with width 33 a 40-byte text is cut to 32 bytes. The
    // zero fill also wipes the tail of a longer earlier value.
    const size_t n = text.size() < width - 1 ? text.size() : width - 1;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, width - n);
}

int32_t LeadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    // Once the limit is reached further digits are skipped, so `value` never exceeds 21474836479
    // and cannot overflow. "99999999999" stops growing at 9999999999 and comes back as 2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < kLimit)
            value = value * 10 + (text[i] - '0');
    if (negative)
        return value >= kLimit ? std::numeric_limits<int32_t>::min() : static_cast<int32_t>(-value);
    return value >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(value);
}

std::string_view NextLine(std::string_view bytes, size_t& pos, size_t limit) {
    if (pos >= bytes.size())
        return {};
    const std::string_view rest = bytes.substr(pos, limit);
    const size_t lf = rest.find('\n');
    const std::string_view line = lf == std::string_view::npos ? rest : rest.substr(0, lf + 1);
    // An overlong line comes back in pieces, the next call going on where this one stopped.
    pos += line.size();
    return line;
}

bool ProtectColumn(std::string_view plain, const std::wstring& context, std::string& column) {
    column.clear();
    if (plain.empty())
        return true;
    std::wstring protectedText;
    if (!registry::ProtectText(text::AnsiToWide(plain), context, protectedText))
        return false;
    column = text::WideToAnsi(protectedText);
    return true;
}

std::string UnprotectColumn(std::string_view column, const std::wstring& context) {
    const std::wstring wide = text::AnsiToWide(column);
    if (!registry::LooksProtected(wide))
        return std::string(column);
    std::wstring plain;
    if (!registry::UnprotectText(wide, context, plain))
        return {};
    return text::WideToAnsi(plain);
}

} // namespace linklists
