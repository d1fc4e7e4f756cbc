// Helpers shared inside the object library: the library lock, text comparison and the WKT
// composer. Not part of the exported interface.
#pragma once

#include <initializer_list>
#include <mutex>

class CTULMAxisInfo;

namespace tulm {

// The one lock over the library-wide state (see tulm_library.h).
std::recursive_mutex& LibraryMutex();

using Guard = std::lock_guard<std::recursive_mutex>;

// Name comparison of the objects: code by code, case-sensitive, "~" ends a name; -1, 0 or 1.
int CompareNames(const wchar_t* a, const wchar_t* b);
// Whole-text comparison with A-Z folded to a-z, as the C runtime folds in the C locale.
bool EqualNoCase(const wchar_t* a, const wchar_t* b);
// |a - b| is not greater than 1e-12 (so NaN counts as equal to anything).
inline bool Near(double a, double b) {
    const double d = a - b;
    return !(d > 1e-12 || d < -1e-12);
}

// Writes the C format "%.15G" of value in the C locale, whatever the program's locale; returns the
// number of characters written (out holds at least 32).
int FormatG15(double value, wchar_t* out);

// The size of every class-wide WKT buffer and scratch area.
constexpr int WktBufferSize = 2048;

// Composes one element in a class-wide scratch area. Text beyond the area is counted but not
// stored, so the full length is known for the compound system's message.
class WktComposer {
public:
    explicit WktComposer(wchar_t* scratch) : m_Scratch(scratch) {}
    WktComposer& Text(const wchar_t* text);
    WktComposer& Number(double value);
    WktComposer& Integer(int value);
    // Length in UTF-16 code units, as the limits count.
    int Length() const { return m_Length16; }
    // True when the text is shorter than limit and than the scratch area.
    bool Fits(int limit) const;
    // Copies the text with its terminator into buffer when it fits, else stores the empty text;
    // returns buffer.
    wchar_t* Finish(wchar_t* buffer, int limit) const;

private:
    void Put(wchar_t c);

    wchar_t* m_Scratch;
    int m_Stored = 0;
    int m_Length16 = 0;
    bool m_Overflow = false;
};

// Composes KEYWORD["name",part,...] followed by ",AXIS[...]" for each axis and "]". The parts are
// texts of elements of different classes (a null part leaves its slot empty); each axis text is
// fetched only when it is appended, since all axes share one class buffer.
wchar_t* ComposeSystem(const wchar_t* keyword, const wchar_t* name, std::initializer_list<const wchar_t*> parts,
                       const CTULMAxisInfo* axes, int axisCount, wchar_t* buffer, int limit);

// Shows the library's message through the program's sink, or on standard error.
void ShowMessage(const wchar_t* text);

} // namespace tulm
