// A library loaded at run time by the name the system gives it ("DFLBF.dll", a raster plug-in
// "tif.dll"). The names are tried in this order until one loads:
//   1. the name as given, through the host's library search path;
//   2. the host form of the name: ".dll" replaced by ".so" with "lib" in front ("libDFLBF.so"), the
//      same way (a name without extension gets ".so" too);
//   3. both names in the program folder inside the device root, found without regard to case.
// A name holding a backslash is a device path: only that file and its host form beside it are tried.
// The library is unloaded when the object goes.
#pragma once

#include <string>
#include <vector>

namespace devices {

class LoadableLibrary {
public:
    LoadableLibrary() = default;
    ~LoadableLibrary();
    LoadableLibrary(LoadableLibrary&& other) noexcept;
    LoadableLibrary& operator=(LoadableLibrary&& other) noexcept;
    LoadableLibrary(const LoadableLibrary&) = delete;
    LoadableLibrary& operator=(const LoadableLibrary&) = delete;

    // Loads the library, unloading the one held before; false when no candidate loads.
    bool Load(const std::wstring& name);
    // Unloads the library (nothing when none is loaded).
    void Unload();
    bool IsLoaded() const { return m_handle != nullptr; }

    // The address of an exported symbol; null when absent or nothing is loaded.
    void* Symbol(const char* name) const;
    // The same cast to a function pointer type.
    template <typename FunctionPointer> FunctionPointer Function(const char* name) const {
        return reinterpret_cast<FunctionPointer>(Symbol(name));
    }

    // The path or name that loaded, and the loader's message of the last failure (for diagnostics).
    const std::string& LoadedFrom() const { return m_loadedFrom; }
    const std::string& LastError() const { return m_lastError; }

    // The names tried for `name`, in order (host names or host paths).
    static std::vector<std::string> Candidates(const std::wstring& name);

private:
    void* m_handle = nullptr;
    std::string m_loadedFrom;
    std::string m_lastError;
};

} // namespace devices
