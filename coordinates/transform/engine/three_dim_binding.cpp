#include "coordinates/transform/engine/three_dim_binding.h"

#include "coordinates/transform/engine/file_util.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/files/device_root.h"
#include "platform/text/utf16.h"

#include <dlfcn.h>

#include <cstddef>
#include <iterator>
#include <map>
#include <string_view>

namespace {

// The doubles nearest to 180/pi and pi/180: the external libraries work in degrees.
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;

// The entry points each binding needs, in the order they are looked up.
const char* const kLbfEntries[] = {"GetInfoLBF",      "InitDFLBFDBV20",  "TransBLhDFLBFDB",
                                   "GetMaxLBFCOP",    "UnloadDFLBFDB",   "GetLBFsfromReg",
                                   "TransBLhCoPaGDB", "InitLBFCOPDBV25", "TransBLhLBFCOPDB"};
const char* const kCopEntries[] = {"GetInfoLBF",     "InitCoPaGDBV20", "TransBLhCoPaGDB", "UnloadCoPaGDB",
                                   "InitDFLBFDBV20", "GetLBFsfromReg", "GetCOPsfromReg",  "InitLBFCOPDBV25"};
const char* const kHbfEntries[] = {"GetInfoHBF",  "GetMax",         "GetNFEMbyLatLongH",
                                   "InitDfhbfDB", "GetHBFsfromReg", "InitDfhbfDBV30"};

// The host form of a library name: "DFLBF.dll" as "libDFLBF.so".
std::string HostForm(const std::string& name) {
    std::string stem = name;
    if (stem.size() > 4 && krav::UpperAscii(stem.substr(stem.size() - 4)) == ".DLL")
        stem.resize(stem.size() - 4);
    return "lib" + stem + ".so";
}

// Loads a library by its plain name, once per process; null when no candidate loads. Caller holds
// the library lock, which guards the table of loaded libraries.
void* LoadByPlainName(const std::wstring& name) {
    // The libraries stay loaded for the life of the process: a handle, once had, is kept.
    static std::map<std::wstring, void*> loaded;
    const auto known = loaded.find(name);
    if (known != loaded.end())
        return known->second;

    const std::string given = krav::ToAnsi(name);
    const std::string host = HostForm(given);
    std::vector<std::string> candidates = {given, host};
    for (const std::string& file : {given, host}) {
        std::string beside;
        if (files::ToHostPath(files::ProgramFolder() + krav::FromAnsi(file), beside))
            candidates.push_back(beside);
    }
    for (const std::string& candidate : candidates) {
        if (void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            loaded.emplace(name, handle);
            return handle;
        }
    }
    return nullptr;
}

// A NUL-terminated UTF-16LE text of a record, read up to the end of its field.
std::wstring RecordText(const unsigned char* record, std::size_t offset, std::size_t end) {
    std::size_t stop = offset;
    while (stop + 1 < end && (record[stop] != 0 || record[stop + 1] != 0))
        stop += 2;
    return text::Utf16LeToWide(std::string_view(reinterpret_cast<const char*>(record) + offset, stop - offset));
}

} // namespace

namespace krav {

// What one binding needs of its library.
struct ThreeDimBindingTable {
    const wchar_t* library;
    const char* const* entries;
    std::size_t count;
    const char* version; // "GetInfoLBF" is asked with 1, "GetInfoHBF" without an argument
    int minimumVersion;
    const char* registration;
    const char* open;
    const char* conversion;
};

} // namespace krav

namespace {

// Constant-initialised, so that an object built during static initialisation elsewhere finds them.
constexpr krav::ThreeDimBindingTable kLbf{
    L"DFLBF.dll",     kLbfEntries,      std::size(kLbfEntries), "GetInfoLBF", kKRAV3DIMMinimumLBFVersion,
    "GetLBFsfromReg", "InitDFLBFDBV20", "TransBLhDFLBFDB"};
constexpr krav::ThreeDimBindingTable kCop{
    L"DFLBF.dll",     kCopEntries,      std::size(kCopEntries), "GetInfoLBF", kKRAV3DIMMinimumLBFVersion,
    "GetCOPsfromReg", "InitCoPaGDBV20", "TransBLhCoPaGDB"};
constexpr krav::ThreeDimBindingTable kHbf{
    L"DFHBFMAN.dll",  kHbfEntries,      std::size(kHbfEntries), "GetInfoHBF", kKRAV3DIMMinimumHBFVersion,
    "GetHBFsfromReg", "InitDfhbfDBV30", "GetNFEMbyLatLongH"};

// The bound address of an entry point of the binding's table; null when not bound.
template <typename Function>
Function Entry(const std::vector<void*>& entries, const krav::ThreeDimBindingTable& table, const char* name) {
    for (std::size_t i = 0; i < table.count && i < entries.size(); ++i)
        if (std::string_view(table.entries[i]) == name)
            return reinterpret_cast<Function>(entries[i]);
    return nullptr;
}

// Loads the library and looks up every entry point in the table's order; true when all were found
// and the version is not below the minimum. Caller holds the library lock.
bool Bind(std::vector<void*>& entries, const krav::ThreeDimBindingTable& table) {
    entries.assign(table.count, nullptr);
    void* library = LoadByPlainName(table.library);
    if (library == nullptr)
        return false;
    bool all = true;
    for (std::size_t i = 0; i < table.count; ++i) {
        entries[i] = dlsym(library, table.entries[i]);
        all = all && entries[i] != nullptr;
    }
    if (!all)
        return false;
    int version = 0;
    if (std::string_view(table.version) == "GetInfoLBF")
        version = Entry<KRAV3DIMGetInfoLBF>(entries, table, table.version)(1);
    else
        version = Entry<KRAV3DIMGetInfoHBF>(entries, table, table.version)();
    return version >= table.minimumVersion;
}

} // namespace

CKRAV3DIM::CKRAV3DIM() {
    m_lbf.table = &kLbf;
    m_cop.table = &kCop;
    m_hbf.table = &kHbf;
}

// Neither unloads the libraries nor closes their data files: they are process-wide.
CKRAV3DIM::~CKRAV3DIM() {}

void CKRAV3DIM::InitLBF(const char* fileName) {
    krav::LibraryGuard guard;
    Init(m_lbf, fileName);
}

void CKRAV3DIM::InitCOP(const char* fileName) {
    krav::LibraryGuard guard;
    Init(m_cop, fileName);
}

void CKRAV3DIM::InitHBF(const char* fileName) {
    krav::LibraryGuard guard;
    Init(m_hbf, fileName);
}

void CKRAV3DIM::FillLBFFileName() {
    krav::LibraryGuard guard;
    Fill(m_lbf);
}

void CKRAV3DIM::FillCOPFileName() {
    krav::LibraryGuard guard;
    Fill(m_cop);
}

void CKRAV3DIM::FillHBFFileName() {
    krav::LibraryGuard guard;
    Fill(m_hbf);
}

void CKRAV3DIM::Fill(Binding& binding) {
    binding.names.clear();
    binding.folder.clear();
    const auto registration =
        Entry<KRAV3DIMGetFilesFromReg>(binding.entries, *binding.table, binding.table->registration);
    if (registration == nullptr)
        return;
    int count = 0;
    if (registration(&count, nullptr) != 0 || count < 1)
        return;
    std::vector<unsigned char> records(static_cast<std::size_t>(count) * kKRAV3DIMRecordSize, 0);
    int filled = count;
    if (registration(&filled, records.data()) != 0)
        return;
    for (int i = 0; i < count; ++i) {
        const unsigned char* record = records.data() + static_cast<std::size_t>(i) * kKRAV3DIMRecordSize;
        binding.names.push_back(RecordText(record, kKRAV3DIMFileNameOffset, kKRAV3DIMFullPathOffset));
        if (i == 0)
            binding.folder =
                CKRAVFileUtil().GetDirectory(RecordText(record, kKRAV3DIMFullPathOffset, kKRAV3DIMRecordSize), 1);
    }
}

void CKRAV3DIM::Init(Binding& binding, const char* fileName) {
    binding.ready = 0;
    if (fileName == nullptr || *fileName == '\0')
        return;
    const krav::ThreeDimBindingTable& table = *binding.table;
    if (!Bind(binding.entries, table))
        return;
    Fill(binding);

    const std::wstring wanted = krav::FromAnsi(fileName);
    bool registered = false;
    for (const std::wstring& name : binding.names)
        registered = registered || krav::EqualsNoCase(name, wanted); // device file names ignore case
    if (!registered)
        return;

    const std::string path = krav::ToAnsi(binding.folder) + "\\" + fileName;
    int handle = 0;
    int result = -1;
    if (&table == &kHbf) {
        result = Entry<KRAV3DIMInitHBFDB>(binding.entries, table, table.open)(path.c_str(), 1, &handle, 0, 0, 0);
    } else {
        int unused[6] = {};
        result = Entry<KRAV3DIMInitLBFDB>(binding.entries, table, table.open)(
            path.c_str(), 1, &unused[0], &unused[1], &unused[2], &unused[3], &unused[4], &unused[5], &handle);
    }
    if (result >= 0) {
        binding.ready = 1;
        binding.handle = handle;
    }
}

int CKRAV3DIM::Transform(Binding& binding, CKRAVGeoPos& in, CKRAVGeoPos& out) {
    krav::LibraryGuard guard;
    const auto transform = Entry<KRAV3DIMTransBLh>(binding.entries, *binding.table, binding.table->conversion);
    if (!binding.ready || transform == nullptr)
        return 0;
    double latitude = 0.0, longitude = 0.0, height = 0.0;
    if (transform(in.x * kRadToDeg, in.y * kRadToDeg, in.z, &latitude, &longitude, &height) != 0)
        return 0;
    out = CKRAVGeoPos(latitude * kDegToRad, longitude * kDegToRad, height);
    return 1;
}

int CKRAV3DIM::TransFromWGS84(CKRAVGeoPos& in, CKRAVGeoPos& out) {
    return Transform(m_lbf, in, out);
}

int CKRAV3DIM::TransIntoWGS84(CKRAVGeoPos& in, CKRAVGeoPos& out) {
    return Transform(m_cop, in, out);
}

int CKRAV3DIM::GetGeoidSeparation(CKRAVGeoPos& position, double* separation) {
    krav::LibraryGuard guard;
    if (separation == nullptr)
        return 0;
    *separation = 0.0;
    const auto surface = Entry<KRAV3DIMGetNFEM>(m_hbf.entries, *m_hbf.table, m_hbf.table->conversion);
    if (!m_hbf.ready || surface == nullptr)
        return 0;
    double out1 = 0.0, surfaceHeight = 0.0, out3 = 0.0, out4 = 0.0;
    if (surface(position.x * kRadToDeg, position.y * kRadToDeg, position.z, 0.01, &out1, &surfaceHeight, &out3,
                &out4) != 0)
        return 0;
    *separation = position.z - surfaceHeight;
    return 1;
}
