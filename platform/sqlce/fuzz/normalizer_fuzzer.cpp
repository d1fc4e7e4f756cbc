// Any command text: its normalised text with every literal put back where its parameter stands is
// the text itself, each parameter's value is what its literal says, and the text is parameterised
// only where a comparison operator stands right before the "?".
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sqlce/sql_normalizer.h"
#include "tests/support/fuzz_check.h"

using fuzz_support::Check;
using namespace sqlce;

namespace {

std::string Quote(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// The "?" follows a comparison operator, with only blanks between or a comment that ends right
// before the blanks (a block comment, or a line comment on the line before).
bool AfterComparison(const std::string& text, size_t position) {
    size_t at = position;
    size_t newline = std::string::npos; // the last line end crossed
    while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t' || text[at - 1] == '\n' || text[at - 1] == '\r' ||
                      text[at - 1] == '\f' || text[at - 1] == '\v')) {
        if (text[at - 1] == '\n')
            newline = at - 1;
        --at;
    }
    if (at > 0 && (text[at - 1] == '=' || text[at - 1] == '<' || text[at - 1] == '>'))
        return true;
    if (at >= 2 && text.compare(at - 2, 2, "*/") == 0)
        return true;
    if (newline == std::string::npos)
        return false;
    const size_t lineStart = newline == 0 ? 0 : text.rfind('\n', newline - 1);
    return text.find("--", lineStart == std::string::npos ? 0 : lineStart) < newline;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    const NormalizedSql normalized = NormalizeSql(sql);

    std::string back = normalized.text;
    size_t previous = std::string::npos;
    for (auto p = normalized.parameters.rbegin(); p != normalized.parameters.rend(); ++p) {
        Check(p->position < back.size() && back[p->position] == '?' && p->position < previous);
        Check(AfterComparison(normalized.text, p->position));
        previous = p->position;
        if (const auto* text = std::get_if<std::string>(&p->value)) {
            Check(Quote(*text) == p->literal);
        } else if (const auto* integer = std::get_if<int64_t>(&p->value)) {
            Check(p->literal.find_first_not_of("0123456789") == std::string::npos);
            int64_t again = -1;
            std::from_chars(p->literal.data(), p->literal.data() + p->literal.size(), again);
            Check(again == *integer);
        } else {
            const std::string literal = p->literal.front() == '.' ? "0" + p->literal : p->literal;
            double again = -1;
            const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), again);
            Check(error == std::errc() && end == literal.data() + literal.size() &&
                  again == std::get<double>(p->value));
        }
        back.replace(p->position, 1, p->literal);
    }
    Check(back == sql);
    return 0;
}
