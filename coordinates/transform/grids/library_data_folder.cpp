/*
 * Finds the data folder and prepares the grid objects that the rest of the library shares through
 * accessor functions. A start runs under the library lock, either implicitly from
 * EnsureLibraryStarted or explicitly from KRAVStartLibrary. An explicit start replaces an implicit
 * one, but nothing replaces an explicit one. Each run sets the device root if given, searches for
 * the folder and then points the grids at paths below it.
 */
#include "coordinates/transform/grids/library_data_folder.h"

#include "coordinates/transform/engine/file_util.h"
#include "coordinates/transform/engine/library_state.h"

#include "platform/files/device_folders.h"
#include "platform/files/device_root.h"
#include "platform/files/file_find.h"
#include "platform/files/storage_cards.h"

#include <atomic>

namespace krav {

namespace {

struct LibraryObjects {
    std::wstring dataFolder = L"\\MyDevice";
    std::wstring ntv2Folder;
    CTNadconTrans nadcon{CTNadconTrans::NADCON};
    CTNadconTrans hpgn{CTNadconTrans::HPGN};
    GR3DF97AShift gr3df97a;
    RDTransformation rd[3]{RDTransformation{RDTransformation::SET_L}, RDTransformation{RDTransformation::SET_A},
                           RDTransformation{RDTransformation::SET_B}};
    CKRAVGGRS87Grid ggrs87;
    RouGridFile rouTransformation;
    RouGridFile rouGeoid;
    bool started = false;
    bool startedByProgram = false;
};

LibraryObjects& Objects() {
    // Built on the first call, so code that runs during static initialization of other files can
    // already use it.
    static LibraryObjects objects;
    return objects;
}

// True when a file matches the device pattern.
bool Matches(const std::wstring& pattern) {
    return !files::ListFiles(pattern).empty();
}

} // namespace

// The presence of NADCON longitude files marks a folder as the data folder; other data files are
// not looked for.
std::wstring FindLibraryDataFolder(const wchar_t* programDevicePath) {
    if (programDevicePath == nullptr || programDevicePath[0] == L'\0')
        return L"\\MyDevice";
    // A backslash and the name of the folder above the program's own folder ("\Program Files").
    const std::wstring requiredData = files::TopFolderOf(programDevicePath) + L"\\Required Data";
    const std::wstring nadconPattern = L"\\Datum\\Nadcon\\*.los";
    if (Matches(requiredData + nadconPattern))
        return requiredData;
    // Then the first and the second storage card, as the device searched them.
    files::StorageCardFinder cards;
    std::wstring card;
    bool more = cards.First(card);
    for (int tried = 0; more && tried < 2; ++tried, more = cards.Next(card)) {
        // With a card named "Storage Card" this gives "\Storage Card\Program Files\Required Data",
        // the same layout as in main memory.
        const std::wstring candidate = L"\\" + card + requiredData;
        if (Matches(candidate + nadconPattern))
            return candidate;
    }
    // Without a match the main memory path is still returned, so a caller cannot tell from the
    // result that no grid was found.
    return requiredData;
}

const std::wstring& LibraryDataFolder() {
    return Objects().dataFolder;
}

const std::wstring& NTv2DataFolder() {
    return Objects().ntv2Folder;
}

bool IsPlainGridFileName(const std::wstring& name) {
    // Two dots are refused anywhere in the name, so "a..b" fails too, not just a parent step.
    if (name.empty() || name == L"." || name.find(L"..") != std::wstring::npos)
        return false;
    return name.find_first_of(L"\\/:") == std::wstring::npos;
}

CTNadconTrans& NadconGrids() {
    return Objects().nadcon;
}

CTNadconTrans& HpgnGrids() {
    return Objects().hpgn;
}

GR3DF97AShift& Gr3df97aGrid() {
    return Objects().gr3df97a;
}

RDTransformation& RdTransformation(int index) {
    // An index outside 0 to 2 falls back to the first object instead of reading past the array.
    return Objects().rd[index < 0 || index > 2 ? 0 : index];
}

CKRAVGGRS87Grid& Ggrs87Grids() {
    return Objects().ggrs87;
}

RouGridFile& RouTransformationGrid() {
    return Objects().rouTransformation;
}

RouGridFile& RouGeoidGrid() {
    return Objects().rouGeoid;
}

namespace {
// Set once a start has run, so the check of every entry point costs one load.
std::atomic<bool> g_started{false};

void Start(const char* deviceRoot, const wchar_t* programDevicePath, bool byProgram) {
    // The mutex has to be recursive, because OpenWhenUsed below takes the same lock again.
    std::lock_guard<std::recursive_mutex> lock(LibraryMutex());
    LibraryObjects& objects = Objects();
    if (objects.startedByProgram || (objects.started && !byProgram))
        return;
    objects.started = true;
    objects.startedByProgram = byProgram;
    // The root has to be in place before the folder search, which lists files by device path.
    if (deviceRoot != nullptr)
        files::SetDeviceRoot(deviceRoot);
    objects.dataFolder = FindLibraryDataFolder(programDevicePath);
    const std::wstring& root = objects.dataFolder;
    const std::string nadconFolder = ToAnsi(root + L"\\Datum\\Nadcon");
    // The 112 NADCON and HPGN files are opened by the first conversion that needs them, not here.
    objects.nadcon.OpenWhenUsed(nadconFolder.c_str());
    objects.hpgn.OpenWhenUsed(nadconFolder.c_str());
    objects.ntv2Folder = root + L"\\Datum\\NTV2\\";
    objects.gr3df97a.Open(root + L"\\Datum\\GR3DF97A\\gr3df97a.bin");
    objects.rd[0].Open(root + L"\\Projection\\RD2000\\X2c.grd", root + L"\\Projection\\RD2000\\Y2c.grd");
    objects.rd[1].Open(root + L"\\Projection\\RD2004\\X2c.grd", root + L"\\Projection\\RD2004\\Y2c.grd");
    // Both RD2004 objects read the same two files; they differ in the set passed to their
    // constructors.
    objects.rd[2].Open(root + L"\\Projection\\RD2004\\X2c.grd", root + L"\\Projection\\RD2004\\Y2c.grd");
    objects.ggrs87.SetPaths(root + L"\\Projection\\GGRS87\\dE_2km_V1-0.grd",
                            root + L"\\Projection\\GGRS87\\dN_2km_V1-0.grd");
    objects.rouGeoid.Reset();
    // Stored last with release order, so a thread that sees true in EnsureLibraryStarted also sees
    // the folder and the grids set up.
    g_started.store(true, std::memory_order_release);
}
} // namespace

void EnsureLibraryStarted() {
    if (!g_started.load(std::memory_order_acquire))
        Start(nullptr, nullptr, false);
}

} // namespace krav

int KRAVStartLibrary(const char* deviceRootHostFolder, const wchar_t* programDevicePath) {
    krav::Start(deviceRootHostFolder, programDevicePath, true);
    // The result is 1 even when an earlier program start made this call do nothing.
    return 1;
}
