// Library-wide switches of the object library: the projection-file flag, the message sink and the
// library lock.
//
// Thread use. The library keeps state shared by every object and factory: the class-wide WKT
// buffers that GetWKT returns, the composition scratch areas, the buffer of GetUniqueName and the
// projection-file flag. One recursive lock guards all of it. Every entry point that touches that
// state takes the lock itself (GetWKT, FormatWKT, GetLocalGridTransformation and
// GetLinearCorrectionTransformation, every factory Create operation, CreateFromWKT, AddItem,
// GetUniqueName, SetPrjLoading, IsPrjLoading), so two threads may parse and write WKT at once,
// each with its own factory. A text returned in a shared buffer (GetWKT, GetUniqueName) stays
// valid only while no other thread writes the same class, so a program that uses the library from
// more than one thread holds a CTULMLibraryLock from the call until it has copied the text; the
// same lock held across SetPrjLoading(true) ... CreateFromWKT ... SetPrjLoading(false) keeps the
// projection-file mode to that one parse. A factory and the objects it owns are used by one thread
// at a time.
#pragma once

#include "tulm_export.h"

// Receives the text of the library's messages: the compound system's WKT length message, and one
// line for each definition refused (a text CreateFromWKT cannot read, naming the element that
// stopped it; a system the transformation runtime cannot start, naming the projection or part). It
// is called on the calling thread while the library lock is held: it may call the library, but
// must not wait for another thread that does.
typedef void (*TULMMessageSink)(const wchar_t* text);

extern "C" {
// The projection-file flag: set while a coordinate system is built from a ".prj" text.
TULM_API void SetPrjLoading(bool loading);
TULM_API bool IsPrjLoading();

// Sets the function that shows the library's messages; null (the default) writes them to
// standard error.
TULM_API void SetTULMMessageSink(TULMMessageSink sink);
// Hands one line to the message sink (the transformation library's refusals go this way).
TULM_API void ShowTULMMessage(const wchar_t* text);
}

// Holds the library lock for its lifetime; recursive, so library calls made while holding it
// are fine.
class TULM_API CTULMLibraryLock {
public:
    CTULMLibraryLock();
    ~CTULMLibraryLock();
    CTULMLibraryLock(const CTULMLibraryLock&) = delete;
    CTULMLibraryLock& operator=(const CTULMLibraryLock&) = delete;
};
