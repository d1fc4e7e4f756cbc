/*
 * Holds the library-wide lock, realisation and system name as function-local statics, each built
 * on its first call, so use during another file's static initialisation still finds them ready.
 * The accessors hand out plain references and take no lock themselves; LibraryGuard supplies it.
 * The text helpers convert names and fold case.
 */
#include "coordinates/transform/engine/library_state.h"

#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/grids/library_data_folder.h"
#include "platform/text/code_page.h"

#include <cmath>

namespace krav {

double Pi() {
    static const double pi = 4.0 * std::atan(1.0);
    return pi;
}

double ArcSecondToRadian() {
    static const double factor = Pi() * kArcSecondOverPi;
    return factor;
}

std::recursive_mutex& LibraryMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// The lock is taken before the body runs, so the start happens under it; an exception there
// releases it again.
LibraryGuard::LibraryGuard() : m_lock(LibraryMutex()) {
    EnsureLibraryStarted();
}

Wgs84Realisation& CurrentRealisation() {
    static Wgs84Realisation realisation;
    return realisation;
}

std::wstring& CurrentSystemName() {
    static std::wstring name;
    return name;
}

std::string ToAnsi(const std::wstring& text) {
    return text::WideToAnsi(text);
}

std::wstring FromAnsi(const std::string& text) {
    return text::AnsiToWide(text);
}

std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
    // Equal lengths let one index serve both strings; two empty names compare equal.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'a' && x <= L'z')
            x = x - L'a' + L'A';
        if (y >= L'a' && y <= L'z')
            y = y - L'a' + L'A';
        if (x != y)
            return false;
    }
    return true;
}

} // namespace krav
