// An SQL text with "?" placeholders filled in order: names as quoted identifiers, values as SQL
// literals. The search for the next "?" starts behind the last text put in, so a "?" inside a name
// or a value is never taken for a placeholder; a statement copied with placeholders left keeps its
// position, so the copy fills the next one.
#pragma once

#include <cstdint>
#include <string>

namespace SqlCompact {

// A text for a single-quoted SQL literal: "'" doubled, a line feed as backslash and "n", a NUL as
// backslash and "0"; every other character copied.
std::wstring EscapeText(const std::wstring& text);
// A name as an SQL identifier: in double quotes, an inner double quote doubled.
std::wstring QuoteIdentifier(const std::wstring& name);

class Statement {
public:
    explicit Statement(std::wstring text = {}) : text_(std::move(text)) {}

    // The name as a quoted identifier.
    void BindIdentifier(const std::wstring& name) { Place(QuoteIdentifier(name)); }
    // The quoted literals of a text, an integer, a yes/no (1 for any value but 0), a double (15
    // significant digits before the point's place, any length), and zero-padded ISO dates and times.
    void BindText(const std::wstring& text) { Place(L"'" + EscapeText(text) + L"'"); }
    void BindInt(int32_t value);
    void BindBool(int value) { BindInt(value != 0 ? 1 : 0); }
    void BindDouble(double value);
    void BindDate(int16_t year, uint16_t month, uint16_t day);
    void BindTime(uint16_t hour, uint16_t minute, uint16_t second);
    void BindTimestamp(int16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute, uint16_t second);

    const std::wstring& GetSql() const { return text_; }
    // Appends another statement; the search for the next "?" goes on from the piece's own place in
    // it, so nothing before the piece is searched again.
    void Append(const Statement& piece) {
        cursor_ = text_.size() + piece.cursor_;
        text_ += piece.text_;
    }

private:
    // Replaces the first "?" at or after the cursor; nothing changes when none is left.
    void Place(const std::wstring& text);

    std::wstring text_;
    size_t cursor_ = 0;
};

} // namespace SqlCompact
