/*
 * Converts between wide text and 8-bit code pages through tables held in memory. A page comes from
 * a built-in table or is probed byte by byte through iconv, then stays in the Registry for the
 * life of the process. The ANSI and OEM settings are atomic pointers into that registry, and the
 * public functions pick a page and pass it to Encode or Decode. Encode composes letters with their
 * marks before looking up bytes, while Decode is a plain table lookup. UTF-8 has a page entry only
 * as a flag and goes to the UTF-8 functions.
 */
#include "platform/text/code_page.h"

#include "platform/text/utf8.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace text {

namespace {

struct Composition {
    char16_t base;
    char16_t mark;
    char16_t composed;
};

#include "platform/text/code_page_tables.inc"

// One code page: the wide character of every byte and, sorted by character, the byte of every character.
struct CodePage {
    unsigned id = 0;
    bool utf8 = false;
    std::array<char32_t, 256> toWide{};
    std::vector<std::pair<char32_t, unsigned char>> toByte;

    // Must run once toWide is filled, because Byte searches the list built here.
    void Index() {
        toByte.clear();
        for (unsigned b = 0; b < 256; ++b)
            toByte.emplace_back(toWide[b], static_cast<unsigned char>(b));
        // Pairs sort by character and then by byte, which puts the lowest byte first among equals,
        // and std::unique keeps the first.
        std::sort(toByte.begin(), toByte.end());
        // Keep the lowest byte where two bytes decode to the same character.
        toByte.erase(
            std::unique(toByte.begin(), toByte.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
            toByte.end());
    }

    std::optional<unsigned char> Byte(char32_t c) const {
        // ASCII skips the search, but only where the page really decodes that byte to itself.
        if (c < 0x80 && toWide[c] == c)
            return static_cast<unsigned char>(c);
        // Paired with byte 0, the key sorts no later than an entry for c, so the search lands on
        // that entry if there is one.
        auto it = std::lower_bound(toByte.begin(), toByte.end(), std::make_pair(c, static_cast<unsigned char>(0)));
        if (it == toByte.end() || it->first != c)
            return std::nullopt;
        return it->second;
    }
};

std::unique_ptr<CodePage> FromHighHalf(unsigned id, const char16_t (&high)[128]) {
    auto page = std::make_unique<CodePage>();
    page->id = id;
    // The lower half is the same as ASCII, so the tables hold only bytes 128 to 255.
    for (unsigned b = 0; b < 128; ++b)
        page->toWide[b] = b;
    for (unsigned b = 0; b < 128; ++b)
        page->toWide[128 + b] = high[b];
    page->Index();
    return page;
}

// Reads a single-byte code page from iconv; null when iconv lacks it or it takes more than one byte a character.
std::unique_ptr<CodePage> FromIconv(unsigned id) {
    // The Windows numbers of ISO 8859 parts: iconv knows those by their own names.
    const bool iso = (id >= 28591 && id <= 28599) || id == 28603 || id == 28605;
    // For example 28605 gives "ISO-8859-15" and 1258 gives "CP1258".
    const std::string name = iso ? "ISO-8859-" + std::to_string(id - 28590) : "CP" + std::to_string(id);
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    auto page = std::make_unique<CodePage>();
    page->id = id;
    bool singleByte = true;
    for (unsigned b = 0; b < 256 && singleByte; ++b) {
        // Returns the converter to its initial state, so a byte is never read as the continuation
        // of the one before it.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(b);
        unsigned char out[8] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof out;
        size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        // Code pages that combine a letter with a following mark (1258) hold the letter back until flushed.
        if (r != static_cast<size_t>(-1))
            r = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        if (r == static_cast<size_t>(-1) && error == EINVAL) {
            singleByte = false; // a lead byte: a multi-byte code page
        } else if (r == static_cast<size_t>(-1) || sizeof out - outLeft != 4) {
            // Also taken when the byte gave no character or more than one, since one UTF-32
            // character is exactly 4 bytes.
            page->toWide[b] = b; // a hole: decode as the control of the same value, as 1252's holes
        } else {
            // The output was requested as little-endian, so the bytes are joined lowest first
            // whatever the machine's own order.
            page->toWide[b] = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
        }
    }
    iconv_close(cd);
    if (!singleByte)
        return nullptr;
    page->Index();
    return page;
}

// Code pages live for the whole process once loaded, so the current ones can be read without a lock.
class Registry {
public:
    const CodePage* Find(unsigned id) {
        // Held while the page is loaded too, so two threads asking for the same page cannot build
        // it twice.
        std::lock_guard lock(mutex_);
        auto it = pages_.find(id);
        if (it != pages_.end())
            return it->second.get();
        std::unique_ptr<CodePage> page;
        if (id == kCodePage1252) {
            page = FromHighHalf(id, kCp1252High);
        } else if (id == kCodePage437) {
            page = FromHighHalf(id, kCp437High);
        } else if (id == kCodePageUtf8) {
            page = std::make_unique<CodePage>();
            page->id = id;
            page->utf8 = true;
        } else {
            page = FromIconv(id);
        }
        // Taken before the move empties page. It stays valid because entries are never removed and
        // the map owns the page by pointer.
        const CodePage* found = page.get();
        if (page)
            pages_.emplace(id, std::move(page)); // unsupported ids are asked again: rare and cheap
        return found;
    }

private:
    std::mutex mutex_;
    std::map<unsigned, std::unique_ptr<CodePage>> pages_;
};

// Built on first use, so a conversion made during static initialization finds it ready.
Registry& Pages() {
    static Registry registry;
    return registry;
}

std::atomic<const CodePage*>& AnsiSetting() {
    static std::atomic<const CodePage*> page{Pages().Find(kCodePage1252)};
    return page;
}

std::atomic<const CodePage*>& OemSetting() {
    static std::atomic<const CodePage*> page{Pages().Find(kCodePage437)};
    return page;
}

// Looks the page up first and stores it only when found, so a failed call leaves the old setting
// in force.
bool Set(std::atomic<const CodePage*>& setting, unsigned id) {
    const CodePage* page = Pages().Find(id);
    if (!page)
        return false;
    setting.store(page);
    return true;
}

bool IsCombiningMark(char32_t c) {
    return c >= 0x0300 && c <= 0x036F;
}

// Binary search, so kCompositions must stay sorted by base and then by mark. The entries are
// widened to 32 bits for the comparison, so a character above U+FFFF cannot match by truncation.
std::optional<char32_t> Compose(char32_t base, char32_t mark) {
    const auto* end = std::end(kCompositions);
    const auto* it = std::lower_bound(std::begin(kCompositions), end, std::make_pair(base, mark),
                                      [](const Composition& c, const std::pair<char32_t, char32_t>& key) {
                                          return std::make_pair(char32_t{c.base}, char32_t{c.mark}) < key;
                                      });
    if (it == end || it->base != base || it->mark != mark)
        return std::nullopt;
    return it->composed;
}

char32_t At(std::wstring_view wide, std::size_t i) {
    return static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(wide[i]));
}

std::string Encode(const CodePage& page, std::wstring_view wide, char defaultChar, bool* defaultUsed) {
    // Cleared before the UTF-8 return, which would otherwise leave the caller's flag unset.
    if (defaultUsed)
        *defaultUsed = false;
    if (page.utf8)
        return WideToUtf8(wide);
    // Without this step "e" + U+0301 would give "e" and then the default character where the page
    // holds only the composed letter. The result can therefore have fewer bytes than the text had
    // characters.
    const std::wstring composed = ComposeLatin(wide);
    std::string out;
    out.reserve(composed.size());
    bool used = false;
    for (std::size_t i = 0; i < composed.size(); ++i) {
        if (auto b = page.Byte(At(composed, i))) {
            out += static_cast<char>(*b);
        } else {
            out += defaultChar;
            used = true;
        }
    }
    if (defaultUsed)
        *defaultUsed = used;
    return out;
}

std::wstring Decode(const CodePage& page, std::string_view bytes) {
    if (page.utf8)
        return Utf8ToWide(bytes);
    std::wstring out;
    out.reserve(bytes.size());
    // Plain char may be signed, and bytes from 0x80 up would then index before the table.
    for (char b : bytes)
        out += static_cast<wchar_t>(page.toWide[static_cast<unsigned char>(b)]);
    return out;
}

} // namespace

bool SetAnsiCodePage(unsigned codePage) {
    return Set(AnsiSetting(), codePage);
}
unsigned AnsiCodePage() {
    return AnsiSetting().load()->id;
}
bool SetOemCodePage(unsigned codePage) {
    return Set(OemSetting(), codePage);
}
unsigned OemCodePage() {
    return OemSetting().load()->id;
}

std::string WideToAnsi(std::wstring_view wide, char defaultChar, bool* defaultUsed) {
    // The setting is loaded once per call, so a change made by another thread cannot mix two pages
    // within one text.
    return Encode(*AnsiSetting().load(), wide, defaultChar, defaultUsed);
}

std::wstring AnsiToWide(std::string_view bytes) {
    return Decode(*AnsiSetting().load(), bytes);
}

std::string WideToOem(std::wstring_view wide, char defaultChar, bool* defaultUsed) {
    return Encode(*OemSetting().load(), wide, defaultChar, defaultUsed);
}

std::wstring OemToWide(std::string_view bytes) {
    return Decode(*OemSetting().load(), bytes);
}

std::optional<std::string> WideToCodePage(unsigned codePage, std::wstring_view wide, char defaultChar,
                                          bool* defaultUsed) {
    // Loads the page if needed but leaves the ANSI and OEM settings alone.
    const CodePage* page = Pages().Find(codePage);
    if (!page)
        return std::nullopt;
    return Encode(*page, wide, defaultChar, defaultUsed);
}

std::optional<std::wstring> CodePageToWide(unsigned codePage, std::string_view bytes) {
    const CodePage* page = Pages().Find(codePage);
    if (!page)
        return std::nullopt;
    return Decode(*page, bytes);
}

std::wstring ComposeLatin(std::wstring_view wide) {
    std::wstring out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = At(wide, i);
        // A letter may carry several marks (a + ring + acute); compose while the table knows the pair.
        while (i + 1 < wide.size() && IsCombiningMark(At(wide, i + 1))) {
            auto composed = Compose(c, At(wide, i + 1));
            // The mark has not been consumed, so the outer loop takes it next as a character of
            // its own.
            if (!composed)
                break;
            c = *composed;
            ++i;
        }
        out += static_cast<wchar_t>(c);
    }
    return out;
}

} // namespace text
