/*
 * Replaces literals in a SELECT by "?" and returns them as parameters, so that queries differing
 * only in those values get the same text. NormalizeSql walks the text with Next, which cuts off
 * one token at a time, and remembers the last token that was not blank. A literal is replaced only
 * outside parentheses, after the outer FROM, right behind a comparison operator, and when
 * LiteralValue is sure of its value. The rest is copied byte for byte, and a text the scan does
 * not suit comes back whole, without parameters.
 */
#include "platform/sqlce/sql_normalizer.h"

#include <charconv>
#include <cstdlib>

namespace sqlce {

namespace {

// More would pass SQLite's smallest limit on parameters of a statement.
constexpr size_t kMaxParameters = 999;

// kSpace covers comments too, and kName is a quoted name while kWord is a bare one or a keyword.
enum class Kind { kSpace, kString, kName, kNumber, kWord, kParameter, kOperator, kOther };

struct Token {
    Kind kind = Kind::kOther;
    size_t begin = 0;
    size_t end = 0;
    bool plain = false; // a terminated string, or a decimal number not run into a name
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsNameStart(char c) {
    // Bytes from 0x80 up count as letters, so a UTF-8 name stays one word.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool IsNameChar(char c) {
    return IsNameStart(c) || IsDigit(c) || c == '$';
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Past a quoted run that ends at `close`, a doubled `close` standing for itself; false when the
// text ends first.
bool SkipQuoted(std::string_view s, size_t& at, char close, bool doubles) {
    // In 'it''s' the inner pair is stepped over together, and `at` ends 7 characters after the
    // opening mark.
    for (++at; at < s.size(); ++at) {
        if (s[at] != close)
            continue;
        if (doubles && at + 1 < s.size() && s[at + 1] == close) {
            ++at;
            continue;
        }
        ++at;
        return true;
    }
    return false;
}

Token Number(std::string_view s, size_t at) {
    Token t{Kind::kNumber, at, at, false};
    size_t i = at;
    if (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        for (i += 2; i < s.size() && IsNameChar(s[i]); ++i) {
        }
        t.end = i;
        return t; // hexadecimal stays as written
    }
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && IsDigit(s[i]); ++i) {
        }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        // An e is an exponent only with a digit behind it. In 1e+x the number ends after the 1,
        // and the e that follows makes it not plain.
        if (j < s.size() && IsDigit(s[j])) {
            for (i = j; i < s.size() && IsDigit(s[i]); ++i) {
            }
        }
    }
    t.end = i;
    // Texts such as 12abc or 1.2.3 are not plain, so they are never replaced.
    t.plain = i == s.size() || (!IsNameChar(s[i]) && s[i] != '.');
    return t;
}

Token Operator(std::string_view s, size_t at) {
    // Longer operators stand before their own beginnings. If "->>" were cut into "->" and ">", the
    // ">" would pass for a comparison and the operand behind it would be replaced.
    static constexpr std::string_view kLong[] = {"->>", "->", "<=", ">=", "<>", "!=", "==", "<<", ">>", "||"};
    for (const std::string_view op : kLong)
        if (s.substr(at, op.size()) == op)
            return {Kind::kOperator, at, at + op.size(), false};
    return {Kind::kOperator, at, at + 1, false};
}

// `at` must lie inside the text. Each token is at least one character long, which is what ends the
// loop in NormalizeSql; an unclosed quote or block comment runs to the end of the text.
Token Next(std::string_view s, size_t at) {
    const char c = s[at];
    const char next = at + 1 < s.size() ? s[at + 1] : '\0';
    if (IsSpace(c)) {
        size_t i = at;
        while (i < s.size() && IsSpace(s[i]))
            ++i;
        return {Kind::kSpace, at, i, false};
    }
    if (c == '-' && next == '-') {
        const size_t nl = s.find('\n', at);
        return {Kind::kSpace, at, nl == std::string_view::npos ? s.size() : nl + 1, false};
    }
    if (c == '/' && next == '*') {
        const size_t close = s.find("*/", at + 2);
        return {Kind::kSpace, at, close == std::string_view::npos ? s.size() : close + 2, false};
    }
    size_t i = at;
    if (c == '\'') {
        const bool closed = SkipQuoted(s, i, '\'', true);
        return {Kind::kString, at, i, closed};
    }
    if (c == '"' || c == '`') {
        SkipQuoted(s, i, c, true);
        return {Kind::kName, at, i, false};
    }
    if (c == '[') {
        SkipQuoted(s, i, ']', false);
        return {Kind::kName, at, i, false};
    }
    if (IsDigit(c) || (c == '.' && IsDigit(next)))
        return Number(s, at);
    // A blob such as x'41' comes out as the word x and a string. The string then follows a word
    // and not an operator, so it stays as written.
    if (IsNameStart(c)) {
        while (i < s.size() && IsNameChar(s[i]))
            ++i;
        return {Kind::kWord, at, i, false};
    }
    if (c == '?' || ((c == ':' || c == '@' || c == '$' || c == '#') && IsNameChar(next)))
        return {Kind::kParameter, at, at + 1, false};
    if (c == '<' || c == '>' || c == '=' || c == '!' || c == '-' || c == '|')
        return Operator(s, at);
    return {Kind::kOther, at, at + 1, false};
}

// Ignores ASCII case in the text only, so `word` must be given in lower case.
bool IsWord(std::string_view s, const Token& t, std::string_view word) {
    if (t.kind != Kind::kWord || t.end - t.begin != word.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k) {
        char c = s[t.begin + k];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[k])
            return false;
    }
    return true;
}

bool IsComparison(std::string_view op) {
    return op == "=" || op == "==" || op == "<>" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=";
}

// The double SQLite reads for a decimal literal, when sure: with at most 15 significant digits
// and a decimal exponent within 22 both SQLite's exact scaling through long double and a correctly
// rounded reading are single roundings of the same value, unless the long double step lands on a
// double's halfway point; those rare literals, like longer ones, stay as written.
bool RealValue(std::string_view literal, double& value) {
    uint64_t digits = 0;
    int count = 0;
    int exponent = 0;
    size_t i = 0;
    for (bool fraction = false; i < literal.size(); ++i) {
        const char c = literal[i];
        if (c == '.') {
            fraction = true;
            continue;
        }
        if (!IsDigit(c))
            break;
        // Counted before leading zeros are skipped, since those still shift the value: 0.05 gives
        // digits 5 and exponent -2.
        if (fraction)
            --exponent;
        if (digits == 0 && c == '0')
            continue;
        if (++count > 15)
            return false;
        digits = digits * 10 + static_cast<uint64_t>(c - '0');
    }
    if (i < literal.size()) { // the exponent
        int written = 0;
        const char* begin = literal.data() + i + 1;
        if (*begin == '+')
            ++begin;
        // from_chars takes no plus sign, hence the skip above. For 2.5e3 the digits are 25 and the
        // exponent is -1 + 3 = 2, so the value is 25 * 100 = 2500.
        const auto [end, error] = std::from_chars(begin, literal.data() + literal.size(), written);
        if (error != std::errc() || end != literal.data() + literal.size() || written < -400 || written > 400)
            return false;
        exponent += written;
    }
    std::string text(literal);
    if (text.front() == '.')
        text.insert(text.begin(), '0');
    double correct = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), correct);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    // Zero needs no scaling, so its exponent may lie outside the range checked next.
    if (digits == 0) {
        value = 0.0;
        return true;
    }
    if (exponent < -22 || exponent > 22)
        return false;
    // Powers of ten up to 22 are exact even in a double, so the scale adds no rounding of its own.
    long double scale = 1;
    for (int k = 0; k < std::abs(exponent); ++k)
        scale *= 10;
    const long double scaled =
        exponent < 0 ? static_cast<long double>(digits) / scale : static_cast<long double>(digits) * scale;
    if (static_cast<double>(scaled) != correct)
        return false;
    value = correct;
    return true;
}

// The literal's value when it can stand as a parameter.
bool LiteralValue(std::string_view s, const Token& t, SqlParameter& parameter) {
    const std::string_view literal = s.substr(t.begin, t.end - t.begin);
    if (t.kind == Kind::kString) {
        std::string text;
        // Runs between the outer quotes; a quote found inside is the first of a pair, so one is
        // kept and the second skipped.
        for (size_t k = 1; k + 1 < literal.size(); ++k) {
            text += literal[k];
            if (literal[k] == '\'')
                ++k;
        }
        parameter.value = std::move(text);
    } else if (literal.find_first_of(".eE") == std::string_view::npos) {
        int64_t integer = 0;
        const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), integer);
        if (error != std::errc() || end != literal.data() + literal.size())
            return false; // past int64 SQLite reads a real
        parameter.value = integer;
    } else {
        double real = 0;
        if (!RealValue(literal, real))
            return false;
        parameter.value = real;
    }
    parameter.literal = std::string(literal);
    return true;
}

} // namespace

NormalizedSql NormalizeSql(std::string_view sql) {
    // SQLite reads a text only up to a zero byte: one inside a literal would reach the statement
    // bound in a parameter.
    if (sql.find('\0') != std::string_view::npos)
        return {std::string(sql), {}};
    NormalizedSql out;
    bool started = false;
    int depth = 0;
    bool afterFrom = false;
    Token previous; // the last token that is no blank or comment
    size_t copied = 0;
    for (size_t at = 0; at < sql.size();) {
        const Token t = Next(sql, at);
        at = t.end;
        if (t.kind == Kind::kSpace)
            continue;
        // A text with parameters of its own is given back untouched, even if literals before this
        // point were already replaced in `out`, as added ones would mix with the caller's.
        if (t.kind == Kind::kParameter)
            return {std::string(sql), {}};
        if (!started && !IsWord(sql, t, "select"))
            return {std::string(sql), {}};
        started = true;
        const Token before = previous;
        previous = t;
        const std::string_view text = sql.substr(t.begin, t.end - t.begin);
        if (text == "(")
            ++depth;
        else if (text == ")")
            --depth;
        else if (depth == 0 && IsWord(sql, t, "from") && !IsWord(sql, before, "distinct"))
            afterFrom = true; // "a IS DISTINCT FROM b" is an expression
        // The operator must be the token directly before, blanks and comments aside. In "b = -5"
        // that is the minus, so the 5 stays. Past kMaxParameters the remaining literals stay as
        // well.
        if (!afterFrom || depth != 0 || !t.plain || before.kind != Kind::kOperator ||
            out.parameters.size() == kMaxParameters ||
            !IsComparison(sql.substr(before.begin, before.end - before.begin)))
            continue;
        SqlParameter parameter;
        if (!LiteralValue(sql, t, parameter))
            continue;
        out.text.append(sql.substr(copied, t.begin - copied));
        // The position counts in the new text, not in `sql`. In "SELECT a FROM t WHERE b = 50 AND
        // c = 'x'" the parameters stand at 26 and 36, though the second literal began at 37.
        parameter.position = out.text.size();
        out.text += '?';
        copied = t.end;
        out.parameters.push_back(std::move(parameter));
    }
    // Copies what follows the last replaced literal, or the whole text when there was none.
    out.text.append(sql.substr(copied));
    return out;
}

} // namespace sqlce
