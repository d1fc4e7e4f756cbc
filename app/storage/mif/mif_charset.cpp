/*
 * Maps MapInfo charset names to Windows code pages and converts text with the one chosen. The
 * constructor settles the code page once, with 0 meaning the ANSI code page, and Decode and Encode
 * then follow it. Both fall back to ANSI when a conversion fails, so they return some text in any
 * case. IsUtf8File supplies the evidence by which a caller lets a pair without a definite charset
 * be read as UTF-8.
 */
#include "app/storage/mif/mif_charset.h"

#include <cpl_port.h>
#include <cpl_string.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/files/file_modes.h"
#include "platform/text/code_page.h"

namespace {

struct Named {
    const char* name;
    unsigned codePage;
};

// The single-byte code pages MapInfo names; UTF-8 as GDAL names it.
constexpr Named kCharsets[] = {
    {"WindowsLatin1", 1252},     {"WindowsLatin2", 1250},        {"WindowsCyrillic", 1251}, {"WindowsGreek", 1253},
    {"WindowsTurkish", 1254},    {"WindowsHebrew", 1255},        {"WindowsArabic", 1256},   {"WindowsBalticRim", 1257},
    {"WindowsVietnamese", 1258}, {"WindowsThai", 874},           {"CodePage437", 437},      {"CodePage850", 850},
    {"CodePage852", 852},        {"CodePage855", 855},           {"CodePage857", 857},      {"CodePage860", 860},
    {"CodePage861", 861},        {"CodePage863", 863},           {"CodePage865", 865},      {"CodePage866", 866},
    {"CodePage869", 869},        {"UTF-8", text::kCodePageUtf8},
};

} // namespace

// Names match without regard to case. Converting an empty text tests whether the platform has the
// code page; a listed name without one answers 0, like an unknown name.
unsigned MifCharset::CodePageOf(std::string_view charset) {
    const std::string name(charset);
    for (const Named& named : kCharsets)
        if (EQUAL(named.name, name.c_str()))
            return text::CodePageToWide(named.codePage, "").has_value() ? named.codePage : 0;
    return 0;
}

// A code page outside the table, such as 932, is named Neutral.
const char* MifCharset::NameOf(unsigned codePage) {
    for (const Named& named : kCharsets)
        if (named.codePage == codePage)
            return named.name;
    return "Neutral";
}

// A file that cannot be opened answers false, an empty one true. Plain ASCII is valid UTF-8 and
// answers true.
bool MifCharset::IsUtf8File(const char* path) {
    FILE* file = files::OpenFile(text::AnsiToWide(path), "rb");
    if (file == nullptr)
        return false;
    // Read in blocks; a sequence cut by the block's end is carried into the next.
    std::vector<char> block(1 << 16);
    size_t kept = 0;
    bool valid = true;
    for (;;) {
        const size_t read = std::fread(block.data() + kept, 1, block.size() - kept, file);
        const size_t size = kept + read;
        if (size == 0)
            break;
        // At the end of the file nothing more can complete a sequence, so all that is left is
        // checked as it stands and a cut one makes the file invalid.
        size_t whole = size;
        if (read > 0) {
            // Back off to the start of the last sequence, unless it is complete ASCII.
            size_t start = size;
            // Steps back over continuation bytes to the lead byte. For a block ending in E2 82,
            // start stops behind E2, whole becomes size - 2, and both bytes move to the front for
            // the next read.
            while (start > 0 && size - start < 4 && (static_cast<unsigned char>(block[start - 1]) & 0xC0) == 0x80)
                --start;
            if (start > 0 && static_cast<unsigned char>(block[start - 1]) >= 0xC0)
                whole = start - 1;
        }
        if (!CPLIsUTF8(block.data(), static_cast<int>(whole))) {
            valid = false;
            break;
        }
        // Only a few bytes are ever carried over, so the next read has room in the block.
        kept = size - whole;
        std::copy(block.begin() + static_cast<long>(whole), block.begin() + static_cast<long>(size), block.begin());
        if (read == 0)
            break;
    }
    std::fclose(file);
    return valid;
}

// Goes through the name, so that the code page is the one a reader would derive from the header of
// a new pair.
MifCharset MifCharset::OfNewPairs() {
    return MifCharset(NameOf(text::AnsiCodePage()), false);
}

MifCharset::MifCharset(std::string_view charset, bool utf8Text) : codePage_(CodePageOf(charset)) {
    const std::string name(charset);
    // The UTF-8 finding counts only for an empty or Neutral charset. A pair that names another
    // charset without a usable code page stays at 0, so ANSI.
    if (codePage_ == 0 && utf8Text && (name.empty() || EQUAL(name.c_str(), "Neutral")))
        codePage_ = text::kCodePageUtf8;
}

std::wstring MifCharset::Decode(std::string_view bytes) const {
    // A name of a Neutral pair is not checked with its records: one that is no UTF-8 is ANSI.
    if (codePage_ == text::kCodePageUtf8 && !CPLIsUTF8(bytes.data(), static_cast<int>(bytes.size())))
        return text::AnsiToWide(bytes);
    // A failed conversion falls through to the ANSI one below.
    if (codePage_ != 0)
        if (std::optional<std::wstring> wide = text::CodePageToWide(codePage_, bytes))
            return *wide;
    return text::AnsiToWide(bytes);
}

// Follows the same order as Decode, so text goes back in the code page it was read with, unless
// that conversion fails and ANSI takes over.
std::string MifCharset::Encode(std::wstring_view wide) const {
    if (codePage_ != 0)
        if (std::optional<std::string> bytes = text::WideToCodePage(codePage_, wide))
            return *bytes;
    return text::WideToAnsi(wide);
}
