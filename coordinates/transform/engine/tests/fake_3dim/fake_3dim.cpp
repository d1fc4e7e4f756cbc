/*
 * Answers the binding's calls from one global state and records in it what each call was given.
 * The exported functions are thin: they hand over to Open, Convert or Registration, which note the
 * arguments and return the result the test has set. The build macros choose which set of entry
 * points exists. Nothing here resets the state, so settings and records carry over between calls
 * until the test changes them.
 */
#include "coordinates/transform/engine/tests/fake_3dim/fake_3dim.h"
#include "coordinates/transform/engine/three_dim_entry_points.h"

#include <cstring>
#include <type_traits>

// C linkage keeps the plain names, so a lookup by name finds them, and default visibility exports
// them even when the build hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The values follow the field order of Fake3dimState, so a field added there needs its place here
// too. The -1 is the version argument before a call.
Fake3dimState g_state = {
    0, -1, {0, 0, {}, {}}, {0, 0, {}, {}}, 0, 0, 0, {}, 0, 0, {}, {}, nullptr,
};

// Writes a UTF-16LE text with its terminator at a byte offset of a record.
void PutText(unsigned char* record, std::size_t offset, const char16_t* text) {
    // The low byte goes first. "ab" at offset 10 fills bytes 10 to 13, and the terminator lands in
    // 14 and 15. A null text writes the terminator alone.
    for (std::size_t i = 0; text != nullptr && text[i] != 0; ++i, offset += 2) {
        record[offset] = static_cast<unsigned char>(text[i] & 0xFF);
        record[offset + 1] = static_cast<unsigned char>(text[i] >> 8);
    }
    record[offset] = record[offset + 1] = 0;
}

// Serves both steps of a registry query: a call with null records answers the count, and a second
// call fills the buffer the caller has sized from it. The configured result belongs to the first
// step; the second returns 0.
int Registration(const Fake3dimRegistry& registry, int* count, unsigned char* records) {
    if (records == nullptr) {
        *count = registry.count;
        return registry.result;
    }
    // The caller's count limits the writing too, so a smaller buffer is not overrun. The registry
    // holds four entries at most, so its count must not exceed 4.
    for (int i = 0; i < *count && i < registry.count; ++i) {
        unsigned char* record = records + i * kKRAV3DIMRecordSize;
        // Only the name and the path are written; the other bytes of the record stay as the caller
        // left them.
        PutText(record, kKRAV3DIMFileNameOffset, registry.names[i]);
        PutText(record, kKRAV3DIMFullPathOffset, registry.paths[i]);
    }
    return 0;
}

int Open(const char* path, int mode, int* handle) {
    // Failed opens are counted as well.
    ++g_state.openCalls;
    // At most 1023 bytes are copied, and the last byte keeps its initial zero, so a longer path is
    // cut but still terminated. A shorter path is padded with zeros and leaves nothing of the
    // previous one.
    std::strncpy(g_state.openedPath, path, sizeof g_state.openedPath - 1);
    g_state.openedMode = mode;
    *handle = g_state.openHandle;
    // The handle has been written even when this reports a failure.
    return g_state.openResult;
}

int Convert(const char* name, double latitude, double longitude, double height, double tolerance) {
    // Only the pointer is kept, which works because the callers pass string literals.
    g_state.lastConversion = name;
    g_state.conversionIn[0] = latitude;
    g_state.conversionIn[1] = longitude;
    g_state.conversionIn[2] = height;
    g_state.conversionIn[3] = tolerance;
    return g_state.conversionResult;
}

#ifdef FAKE_3DIM_LBF
int TransBLh(const char* name, double latitude, double longitude, double height, double* outLatitude,
             double* outLongitude, double* outHeight) {
    // These entry points take no tolerance, so the fourth recorded input is 0.0. The outputs are
    // filled whatever the result says.
    const int result = Convert(name, latitude, longitude, height, 0.0);
    *outLatitude = g_state.conversionOut[0];
    *outLongitude = g_state.conversionOut[1];
    *outHeight = g_state.conversionOut[2];
    return result;
}

int InitLbfStyle(const char* path, int mode, int* o1, int* o2, int* o3, int* o4, int* o5, int* o6, int* handle) {
    *o1 = *o2 = *o3 = *o4 = *o5 = *o6 = 7; // outputs the binding does not read
    // Both LBF open functions end here and the state does not note which one was called; a test
    // can tell them apart only by the path or mode.
    return Open(path, mode, handle);
}
#endif

} // namespace

// Outside both build conditions, so either module has it. The pointer is valid only while the
// module stays loaded.
FAKE_EXPORT Fake3dimState* Fake3dimControl() {
    return &g_state;
}

#ifdef FAKE_3DIM_LBF
FAKE_EXPORT int GetInfoLBF(int what) {
    g_state.versionArgument = what;
    return g_state.version;
}
FAKE_EXPORT int InitDFLBFDBV20(const char* path, int mode, int* o1, int* o2, int* o3, int* o4, int* o5, int* o6,
                               int* handle) {
    return InitLbfStyle(path, mode, o1, o2, o3, o4, o5, o6, handle);
}
FAKE_EXPORT int InitCoPaGDBV20(const char* path, int mode, int* o1, int* o2, int* o3, int* o4, int* o5, int* o6,
                               int* handle) {
    return InitLbfStyle(path, mode, o1, o2, o3, o4, o5, o6, handle);
}
FAKE_EXPORT int TransBLhDFLBFDB(double latitude, double longitude, double height, double* outLatitude,
                                double* outLongitude, double* outHeight) {
    // The name passed on lets a test see which of the two conversions was chosen, since both share
    // their inputs and outputs.
    return TransBLh("TransBLhDFLBFDB", latitude, longitude, height, outLatitude, outLongitude, outHeight);
}
FAKE_EXPORT int TransBLhCoPaGDB(double latitude, double longitude, double height, double* outLatitude,
                                double* outLongitude, double* outHeight) {
    return TransBLh("TransBLhCoPaGDB", latitude, longitude, height, outLatitude, outLongitude, outHeight);
}
FAKE_EXPORT int GetLBFsfromReg(int* count, unsigned char* records) {
    return Registration(g_state.files, count, records);
}
// Uses its own registry, so a test can give the two kinds of file different counts and results.
FAKE_EXPORT int GetCOPsfromReg(int* count, unsigned char* records) {
    return Registration(g_state.copFiles, count, records);
}
// Bound by the binding but never called by it.
FAKE_EXPORT int GetMaxLBFCOP() {
    return 0;
}
FAKE_EXPORT int UnloadDFLBFDB() {
    return 0;
}
FAKE_EXPORT int UnloadCoPaGDB() {
    return 0;
}
FAKE_EXPORT int InitLBFCOPDBV25() {
    return 0;
}
FAKE_EXPORT int TransBLhLBFCOPDB() {
    return 0;
}

// A symbol looked up by name carries no type, so a signature that differs from the binding's would
// go unnoticed when linking. These checks make it a compile error.
static_assert(std::is_same_v<decltype(&GetInfoLBF), KRAV3DIMGetInfoLBF>);
static_assert(std::is_same_v<decltype(&InitDFLBFDBV20), KRAV3DIMInitLBFDB>);
static_assert(std::is_same_v<decltype(&TransBLhDFLBFDB), KRAV3DIMTransBLh>);
static_assert(std::is_same_v<decltype(&GetLBFsfromReg), KRAV3DIMGetFilesFromReg>);
#endif

#ifdef FAKE_3DIM_HBF
FAKE_EXPORT int GetInfoHBF() {
    g_state.versionArgument = -1;
    return g_state.version;
}
// The last three arguments are accepted to match the signature but are not recorded.
FAKE_EXPORT int InitDfhbfDBV30(const char* path, int mode, int* handle, int, int, int) {
    return Open(path, mode, handle);
}
FAKE_EXPORT int GetNFEMbyLatLongH(double latitude, double longitude, double height, double tolerance, double* out1,
                                  double* surfaceHeight, double* out3, double* out4) {
    // The surface height comes from the second output slot; the first is unused for this call.
    const int result = Convert("GetNFEMbyLatLongH", latitude, longitude, height, tolerance);
    *out1 = *out3 = *out4 = -1.0; // outputs the binding does not read
    *surfaceHeight = g_state.conversionOut[1];
    return result;
}
FAKE_EXPORT int GetHBFsfromReg(int* count, unsigned char* records) {
    return Registration(g_state.files, count, records);
}
// Bound by the binding but never called by it.
FAKE_EXPORT int GetMax() {
    return 0;
}
FAKE_EXPORT int InitDfhbfDB() {
    return 0;
}

static_assert(std::is_same_v<decltype(&GetInfoHBF), KRAV3DIMGetInfoHBF>);
static_assert(std::is_same_v<decltype(&InitDfhbfDBV30), KRAV3DIMInitHBFDB>);
static_assert(std::is_same_v<decltype(&GetNFEMbyLatLongH), KRAV3DIMGetNFEM>);
#endif
