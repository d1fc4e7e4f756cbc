// Library-wide state of KRAV: the one recursive lock, the WGS 84 realisation, the name of the
// system being started, and the start of the library (data folder and grid objects).
//
// The state is shared by every runtime object. Entry points that read or change it hold the
// library lock for their whole run, so a converter on another thread is safe; the lock is
// recursive because entry points call each other.
#pragma once

#include "krav_export.h"

#include <mutex>
#include <string>

class CKRAVTerrestrialReferenceFrame;

namespace krav {

// The library lock. Held by StartTransfo, StopTransfo, every conversion of a runtime, SetWGS84As,
// SetWGS84AsDefault and the frame list.
KRAV_API std::recursive_mutex& LibraryMutex();

// Takes the library lock and makes sure the library has started (lazily with the default device
// root when the program never called KRAVStartLibrary).
class LibraryGuard {
public:
    LibraryGuard();
    ~LibraryGuard() = default;
    LibraryGuard(const LibraryGuard&) = delete;
    LibraryGuard& operator=(const LibraryGuard&) = delete;

private:
    std::lock_guard<std::recursive_mutex> m_lock;
};

struct Wgs84Realisation {
    CKRAVTerrestrialReferenceFrame* frame = nullptr;
    double epoch = 1980.0;
};

// The WGS 84 realisation in force (frame null and 1980.0 until SetWGS84As). Caller holds the lock.
KRAV_API Wgs84Realisation& CurrentRealisation();

// The name of the system passed to the latest StartTransfo; empty when stopped. Caller holds the lock.
KRAV_API std::wstring& CurrentSystemName();

// Wide text to and from the ANSI code page, as the datum and system name fields and the 8-bit
// paths of the library hold it.
KRAV_API std::string ToAnsi(const std::wstring& text);
KRAV_API std::wstring FromAnsi(const std::string& text);

// Upper case of ASCII letters only, as the datum keyword tests compare.
KRAV_API std::string UpperAscii(std::string text);

// Case-insensitive comparison of wide names (ASCII letters folded; other characters compared as they are).
KRAV_API bool EqualsNoCase(const std::wstring& a, const std::wstring& b);

} // namespace krav

extern "C" {
// Starts the library: fixes its device root (the host folder the program chose; null keeps the
// default rule of platform/files) and its data folder, found from the program's device path
// ("\Program Files\Veltra Field\Rudizodiv.exe"; null when unknown), and prepares the grid objects.
// The library keeps its own copy of the device-root setting, so the program passes the root it
// fixed. The first call counts; later calls change nothing. An entry point used before any call
// starts the library with the default root and an unknown program path, and a first call made
// after that still takes effect. Returns 1.
KRAV_API int KRAVStartLibrary(const char* deviceRootHostFolder, const wchar_t* programDevicePath);
}
