#include "app/storage/mif/mif_charset.h"

#include "platform/text/code_page.h"
#include "platform/text/utf8.h"

#include <strings.h>

namespace {

struct Charset {
    const char* name;
    unsigned codePage;
};

// MapInfo's names of the single-byte code pages iconv converts, and UTF-8.
constexpr Charset kCharsets[] = {
    {"WindowsLatin1", 1252},     {"WindowsLatin2", 1250}, {"WindowsCyrillic", 1251},      {"WindowsGreek", 1253},
    {"WindowsTurkish", 1254},    {"WindowsHebrew", 1255}, {"WindowsArabic", 1256},        {"WindowsBalticRim", 1257},
    {"WindowsVietnamese", 1258}, {"WindowsThai", 874},    {"CodePage437", 437},           {"CodePage850", 850},
    {"CodePage852", 852},        {"CodePage855", 855},    {"CodePage857", 857},           {"CodePage860", 860},
    {"CodePage861", 861},        {"CodePage863", 863},    {"CodePage864", 864},           {"CodePage865", 865},
    {"CodePage866", 866},        {"CodePage869", 869},    {"UTF-8", text::kCodePageUtf8},
};

bool IsAscii(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

unsigned MifCharsetCodePage(const std::string& charset) {
    for (const Charset& known : kCharsets)
        if (strcasecmp(known.name, charset.c_str()) == 0)
            return known.codePage;
    return 0;
}

std::string MifCharsetName(unsigned codePage) {
    for (const Charset& known : kCharsets)
        if (known.codePage == codePage)
            return known.name;
    return "Neutral";
}

std::wstring MifDecode(unsigned codePage, std::string_view bytes) {
    if (IsAscii(bytes))
        return std::wstring(bytes.begin(), bytes.end());
    if (codePage != 0)
        if (std::optional<std::wstring> wide = text::CodePageToWide(codePage, bytes))
            return *wide;
    if (codePage == 0) {
        // Valid UTF-8 is exactly what comes back from its own decoding.
        std::wstring wide = text::Utf8ToWide(bytes);
        if (text::WideToUtf8(wide) == bytes)
            return wide;
    }
    return text::AnsiToWide(bytes);
}

std::string MifEncode(unsigned codePage, std::wstring_view wide) {
    if (std::optional<std::string> bytes = text::WideToCodePage(codePage != 0 ? codePage : text::kCodePageUtf8, wide))
        return *bytes;
    return text::WideToAnsi(wide);
}
