/*
 * Loads a shared library by trying a list of candidate names with dlopen and keeps the one handle
 * that results. Candidates builds the list from the requested name, Load walks it and stops at the
 * first success, and Symbol looks up addresses in the held handle. The object owns that handle:
 * moving transfers it, and loading again, assigning or destroying closes it. Addresses obtained
 * from Symbol must not be used after that.
 */
#include "platform/devices/loadable_library.h"

#include "platform/files/device_folders.h"
#include "platform/files/device_root.h"
#include "platform/text/utf8.h"

#include <dlfcn.h>

#include <utility>

namespace devices {

namespace {

// Compares the last four characters without regard to ASCII case, so "TIF.DLL" matches too. The
// length check comes first because size() - 4 would wrap around for a shorter name.
bool EndsWithDll(const std::string& name) {
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (auto& c : tail)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
    return tail == ".dll";
}

// "DFLBF.dll" -> "libDFLBF.so"; "Btdrt" -> "libBtdrt.so"; empty for another extension.
std::string HostForm(const std::string& name) {
    if (EndsWithDll(name))
        return "lib" + name.substr(0, name.size() - 4) + ".so";
    if (name.find('.') == std::string::npos)
        return "lib" + name + ".so";
    return {};
}

// Adds the host path of a file in a device folder. An empty name is skipped because HostForm
// returns one for other extensions, and the folder itself would become a candidate; a path that
// ToHostPath refuses is left out as well.
void AddInFolder(std::vector<std::string>& out, const std::wstring& deviceFolder, const std::string& name) {
    std::string host;
    if (!name.empty() && files::ToHostPath(deviceFolder + text::Utf8ToWide(name), host))
        out.push_back(host);
}

} // namespace

std::vector<std::string> LoadableLibrary::Candidates(const std::wstring& name) {
    std::vector<std::string> out;
    if (name.empty())
        return out;
    auto slash = name.find_last_of(L"\\");
    if (slash != std::wstring::npos) {
        // The folder keeps its trailing backslash because AddInFolder joins the two parts without
        // a separator.
        std::wstring folder = name.substr(0, slash + 1);
        std::string file = text::WideToUtf8(name.substr(slash + 1));
        AddInFolder(out, folder, file);
        AddInFolder(out, folder, HostForm(file));
        return out;
    }
    std::string given = text::WideToUtf8(name);
    if (given.find('/') != std::string::npos)
        return out; // a host path is no name the system gives
    std::string hostForm = HostForm(given);
    // These go in without a folder, since dlopen searches its library path only for names that
    // hold no slash.
    out.push_back(given);
    if (!hostForm.empty())
        out.push_back(hostForm);
    AddInFolder(out, files::ProgramFolder(), given);
    AddInFolder(out, files::ProgramFolder(), hostForm);
    return out;
}

LoadableLibrary::~LoadableLibrary() {
    Unload();
}

LoadableLibrary::LoadableLibrary(LoadableLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_loadedFrom(std::move(other.m_loadedFrom)),
      m_lastError(std::move(other.m_lastError)) {}

LoadableLibrary& LoadableLibrary::operator=(LoadableLibrary&& other) noexcept {
    if (this != &other) {
        Unload();
        // Emptying the source's handle keeps its destructor from closing the library a second
        // time.
        m_handle = std::exchange(other.m_handle, nullptr);
        m_loadedFrom = std::move(other.m_loadedFrom);
        m_lastError = std::move(other.m_lastError);
    }
    return *this;
}

bool LoadableLibrary::Load(const std::wstring& name) {
    Unload();
    m_lastError = "no library name";
    for (const auto& candidate : Candidates(name)) {
        // Clears any older loader message, so the one read after a failure belongs to this
        // candidate.
        dlerror();
        // RTLD_NOW makes unresolved symbols fail here, where the next candidate can still be
        // tried, instead of at a first call. RTLD_LOCAL keeps the library's symbols from resolving
        // references in libraries loaded later.
        m_handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle != nullptr) {
            m_loadedFrom = candidate;
            m_lastError.clear();
            return true;
        }
        const char* error = dlerror();
        // Each failure replaces the previous message, so after a failed Load the last candidate's
        // error remains.
        m_lastError = error != nullptr ? error : "cannot load " + candidate;
    }
    return false;
}

void LoadableLibrary::Unload() {
    if (m_handle != nullptr)
        dlclose(m_handle);
    m_handle = nullptr;
    m_loadedFrom.clear();
}

void* LoadableLibrary::Symbol(const char* name) const {
    if (m_handle == nullptr || name == nullptr)
        return nullptr;
    return dlsym(m_handle, name);
}

} // namespace devices
