/*
 * Converts a tree of keys to the text of a hive file and back. FormatHiveText walks the tree and
 * writes header lines for keys with their value lines below; ParseHiveText goes through the text
 * line by line, with ParseKeyPath finding or making the keys of a header and a LineReader taking a
 * value line apart. A value belongs to the last header above it. The parser stops at the first bad
 * line and may by then have filled part of the given tree, so callers must pass one they can throw
 * away.
 */
#include "platform/registry/hive_text.h"

#include "platform/text/utf8.h"

#include <cstdio>
#include <cwchar>

namespace registry {

namespace {

const char kFirstLine[] = "VELTRA REGISTRY 1";

// False for surrogates and for numbers above the last code point, which UTF-8 cannot carry; the
// writers below put such units down as hex numbers instead.
bool IsCharacter(wchar_t c) {
    auto v = static_cast<std::uint32_t>(c);
    return v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF);
}

// Covers the characters below space, DEL and 0x80 to 0x9F. Escaping them keeps a raw line break
// from splitting an entry.
bool IsControl(wchar_t c) {
    auto v = static_cast<std::uint32_t>(c);
    return v < 0x20 || (v >= 0x7F && v < 0xA0);
}

std::wstring HexEscape(const wchar_t* open, wchar_t c, const wchar_t* close) {
    wchar_t digits[16];
    std::swprintf(digits, 16, L"%lX", static_cast<unsigned long>(static_cast<std::uint32_t>(c)));
    return std::wstring(open) + digits + close;
}

// The one-letter escapes of quoted text, both ways: the character and the letter after "\".
struct LetterEscape {
    wchar_t character;
    wchar_t letter;
};
constexpr LetterEscape kLetterEscapes[] = {{L'\\', L'\\'}, {L'"', L'"'}, {L'\n', L'n'}, {L'\r', L'r'}, {L'\t', L't'}};

const LetterEscape* EscapeOfCharacter(wchar_t c) {
    for (const LetterEscape& e : kLetterEscapes)
        if (e.character == c)
            return &e;
    return nullptr;
}

const LetterEscape* EscapeOfLetter(wchar_t letter) {
    for (const LetterEscape& e : kLetterEscapes)
        if (e.letter == letter)
            return &e;
    return nullptr;
}

std::wstring QuoteText(std::wstring_view text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        // Must come before the control test, since line feed, carriage return and tab are controls
        // too and would otherwise get the hex form.
        if (const LetterEscape* e = EscapeOfCharacter(c)) {
            out += L'\\';
            out += e->letter;
        } else if (IsControl(c) || !IsCharacter(c)) {
            out += HexEscape(L"\\u{", c, L"}");
        } else {
            out += c;
        }
    }
    return out + L"\"";
}

std::wstring EscapeKeyName(std::wstring_view name) {
    std::wstring out;
    for (wchar_t c : name) {
        // The percent sign is escaped itself because it opens an escape: the name 50% is written
        // as 50%{25}.
        if (c == L'%' || IsControl(c) || !IsCharacter(c))
            out += HexEscape(L"%{", c, L"}");
        else
            out += c;
    }
    return out;
}

std::wstring FormatData(const Value& value) {
    switch (value.type) {
    case ValueType::String:
        return QuoteText(value.text);
    case ValueType::Dword:
        return L"dword:" + std::to_wstring(value.number);
    case ValueType::Binary: {
        std::wstring out = L"hex:";
        static const wchar_t digits[] = L"0123456789abcdef";
        for (size_t i = 0; i < value.bytes.size(); ++i) {
            if (i)
                out += L',';
            // High half first: the bytes 10 and 255 give hex:0a,ff.
            out += digits[value.bytes[i] >> 4];
            out += digits[value.bytes[i] & 15];
        }
        return out;
    }
    case ValueType::MultiString: {
        // An empty list gives multi: with nothing after it and a list of one empty text gives
        // multi:"", so the two stay distinct when read back.
        std::wstring out = L"multi:";
        for (size_t i = 0; i < value.strings.size(); ++i) {
            if (i)
                out += L',';
            out += QuoteText(value.strings[i]);
        }
        return out;
    }
    }
    return {};
}

void FormatKey(const KeyNode& key, const std::wstring& path, std::wstring& out) {
    // A key with subkeys and no values is implied by its subkeys' headers.
    if (!key.values.empty() || (key.subkeys.empty() && !path.empty())) {
        out += L"\n[" + path + L"]\n";
        for (const auto& v : key.values)
            out += QuoteText(v.name) + L"=" + FormatData(v.value) + L"\n";
    }
    for (const auto& sub : key.subkeys)
        FormatKey(*sub, path.empty() ? EscapeKeyName(sub->name) : path + L"\\" + EscapeKeyName(sub->name), out);
}

// Reads one line of the file; every reader advances `at` and returns false with a reason.
class LineReader {
public:
    LineReader(std::wstring_view line, std::string& error) : m_line(line), m_error(error) {}

    bool AtEnd() const { return m_at == m_line.size(); }
    // On a mismatch the position stays where it was, so callers can try one literal after another.
    bool Skip(std::wstring_view literal) {
        if (m_line.substr(m_at, literal.size()) != literal)
            return false;
        m_at += literal.size();
        return true;
    }
    bool Fail(const char* reason) {
        m_error = reason;
        return false;
    }

    // A hex number up to `close`, as in "\u{41}" after the opening brace.
    bool HexCharacter(wchar_t close, wchar_t& c) {
        std::uint32_t v = 0;
        size_t digits = 0;
        while (m_at < m_line.size() && m_line[m_at] != close) {
            int d = HexDigit(m_line[m_at++]);
            // Eight hex digits fill v exactly, so a ninth is refused before it could push bits
            // out.
            if (d < 0 || ++digits > 8)
                return Fail("bad character escape");
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        if (digits == 0 || !Skip(std::wstring_view(&close, 1)))
            return Fail("bad character escape");
        c = static_cast<wchar_t>(v);
        return true;
    }

    // Stops just after the closing quote and leaves the rest to the caller: "=" follows a name, a
    // comma may follow a text in a list.
    bool Quoted(std::wstring& text) {
        text.clear();
        if (!Skip(L"\""))
            return Fail("expected a quoted text");
        while (m_at < m_line.size()) {
            wchar_t c = m_line[m_at++];
            if (c == L'"')
                return true;
            if (c != L'\\') {
                text += c;
                continue;
            }
            if (m_at == m_line.size())
                break;
            const wchar_t letter = m_line[m_at++];
            if (const LetterEscape* e = EscapeOfLetter(letter)) {
                text += e->character;
            } else if (letter == L'u' && Skip(L"{") && HexCharacter(L'}', c)) {
                text += c;
            } else {
                return Fail("bad character escape");
            }
        }
        return Fail("text without its closing quote");
    }

    bool Data(Value& value) {
        if (m_at < m_line.size() && m_line[m_at] == L'"') {
            std::wstring text;
            if (!Quoted(text))
                return false;
            value = Value::String(std::move(text));
        } else if (Skip(L"dword:")) {
            std::uint64_t n = 0;
            size_t digits = 0;
            while (m_at < m_line.size() && m_line[m_at] >= L'0' && m_line[m_at] <= L'9') {
                n = n * 10 + static_cast<std::uint64_t>(m_line[m_at++] - L'0');
                // Leaving after 11 digits keeps n far below the 64-bit limit, while 4294967296,
                // one past the largest value, is still read whole and refused below.
                if (++digits > 10)
                    break;
            }
            if (digits == 0 || n > 0xFFFFFFFFu)
                return Fail("bad dword number");
            value = Value::Dword(static_cast<std::uint32_t>(n));
        } else if (Skip(L"hex:")) {
            std::vector<std::uint8_t> bytes;
            while (!AtEnd()) {
                if (!bytes.empty() && !Skip(L","))
                    return Fail("bad hex bytes");
                // Both digits must be there before either is read, so a list that ends in a comma
                // fails here.
                int hi = m_at + 1 < m_line.size() ? HexDigit(m_line[m_at]) : -1;
                int lo = hi >= 0 ? HexDigit(m_line[m_at + 1]) : -1;
                if (lo < 0)
                    return Fail("bad hex bytes");
                bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
                m_at += 2;
            }
            value = Value::Binary(std::move(bytes));
        } else if (Skip(L"multi:")) {
            std::vector<std::wstring> strings;
            while (!AtEnd()) {
                if (!strings.empty() && !Skip(L","))
                    return Fail("bad text list");
                // Added before it is read, so the next round finds the list not empty and asks for
                // a comma.
                strings.emplace_back();
                if (!Quoted(strings.back()))
                    return false;
            }
            value = Value::MultiString(std::move(strings));
        } else {
            return Fail("unknown value type");
        }
        return AtEnd() || Fail("unexpected text after the value");
    }

private:
    static int HexDigit(wchar_t c) {
        if (c >= L'0' && c <= L'9')
            return c - L'0';
        if (c >= L'a' && c <= L'f')
            return c - L'a' + 10;
        if (c >= L'A' && c <= L'F')
            return c - L'A' + 10;
        return -1;
    }

    std::wstring_view m_line;
    size_t m_at = 0;
    std::string& m_error;
};

// Makes missing keys on the way and reuses those that exist, so one key may have several headers.
// The path is split at its backslashes before the escapes are decoded.
bool ParseKeyPath(std::wstring_view path, const std::shared_ptr<KeyNode>& root, std::shared_ptr<KeyNode>& key,
                  std::string& error) {
    key = root;
    if (path.empty())
        return true;
    size_t start = 0;
    // The test is <= so that "A\" gets a second round with start equal to the length, 2, and fails
    // with an empty name.
    while (start <= path.size()) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring_view::npos)
            end = path.size();
        std::wstring name;
        for (size_t i = start; i < end; ++i) {
            if (path[i] != L'%') {
                name += path[i];
                continue;
            }
            // The reader sees only the rest of this component, so an escape cannot run past a
            // backslash into the next name.
            wchar_t c = 0;
            std::string ignored;
            LineReader escape(path.substr(i + 1, end - i - 1), ignored);
            if (!escape.Skip(L"{") || !escape.HexCharacter(L'}', c)) {
                error = "bad character escape in a key name";
                return false;
            }
            name += c;
            // Step over "{hex}": find the closing brace that HexCharacter consumed.
            i = path.find(L'}', i);
        }
        if (name.empty()) {
            error = "empty key name";
            return false;
        }
        std::wstring folded = FoldKeyName(name);
        bool found = false;
        size_t at = key->FindSubkey(folded, found);
        key = found ? key->subkeys[at] : key->AddSubkey(key, std::move(name));
        start = end + 1;
    }
    return true;
}

} // namespace

std::string FormatHiveText(const KeyNode& root, std::wstring_view hiveName) {
    // This line begins with ";" and so is skipped when read. It holds nothing that varies, such as
    // a time, so the same tree gives the same bytes and CommitLocked can tell that nothing
    // changed.
    std::wstring out = L"; " + std::wstring(hiveName) +
                       L". Edit only while the program is closed. Texts in quotes with \\\\ \\\" \\n \\r \\t "
                       L"\\u{hex} escapes; dword:decimal; hex:bytes; multi:\"text\",...\n";
    FormatKey(root, L"", out);
    return std::string(kFirstLine) + "\n" + text::WideToUtf8(out);
}

bool ParseHiveText(std::string_view bytes, const std::shared_ptr<KeyNode>& root, std::string& error) {
    std::wstring content = text::Utf8ToWide(bytes);
    // Bytes that do not survive the way to wide characters and back are refused, as a later write
    // would change them silently.
    if (text::WideToUtf8(content) != bytes) {
        error = "the file is not valid UTF-8";
        return false;
    }
    std::shared_ptr<KeyNode> key;
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find(L'\n', start);
        if (end == std::wstring::npos)
            end = content.size();
        std::wstring_view line(content.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == L'\r') // a file saved by an editor with CR LF line ends
            line.remove_suffix(1);

        std::string reason;
        bool ok = true;
        // Tested before the rules for blank and comment lines, so neither may stand above the
        // first line.
        if (lineNumber == 1) {
            ok = line == text::Utf8ToWide(kFirstLine);
            reason = "not a registry file (its first line is not \"" + std::string(kFirstLine) + "\")";
        } else if (line.empty() || line.front() == L';') {
            continue;
        } else if (line.front() == L'[') {
            ok = line.size() >= 2 && line.back() == L']';
            reason = "key line without its closing \"]\"";
            if (ok)
                ok = ParseKeyPath(line.substr(1, line.size() - 2), root, key, reason);
        } else if (!key) {
            ok = false;
            reason = "value line before the first key line";
        } else {
            LineReader reader(line, reason);
            KeyNode::NamedValue value;
            ok = reader.Quoted(value.name) && (reader.Skip(L"=") || reader.Fail("expected \"=\" after the name")) &&
                 reader.Data(value.value);
            // Asked of the whole key, so a repeat under a second header of the same key is found
            // too.
            if (ok && key->FindValue(value.name) != key->values.size()) {
                ok = false;
                reason = "value \"" + text::WideToUtf8(value.name) + "\" given twice in one key";
            }
            if (ok) {
                value.folded = FoldKeyName(value.name);
                key->values.push_back(std::move(value));
            }
        }
        if (!ok) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return false;
        }
    }
    // Reached only with empty content, since a single character already makes a line. Without this
    // test an empty file would pass as an empty hive.
    if (lineNumber == 0) {
        error = "the file is empty";
        return false;
    }
    return true;
}

} // namespace registry
