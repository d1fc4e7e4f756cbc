// The entry points of the external 3-D datum transformation libraries "DFLBF.dll" (position
// transformations and their data-file lists) and "DFHBFMAN.dll" (height reference surfaces), as
// CKRAV3DIM calls them. The libraries are not ours: the binding relies only on these names, argument
// lists and results, the version values and the two texts of the registered-file record.
//
// Angles are degrees, heights metres. Every entry returns 0 on success unless said otherwise; the
// open entries return a value of 0 or more on success. Outputs not named here are not read.
#pragma once

#include <cstddef>

extern "C" {
// "GetInfoLBF" (1) and "GetInfoHBF" (): the library's version number.
typedef int (*KRAV3DIMGetInfoLBF)(int what);
typedef int (*KRAV3DIMGetInfoHBF)();
// "InitDFLBFDBV20", "InitCoPaGDBV20" (8-bit path, 1, six outputs not read, handle).
typedef int (*KRAV3DIMInitLBFDB)(const char* path, int mode, int* out1, int* out2, int* out3, int* out4, int* out5,
                                 int* out6, int* handle);
// "InitDfhbfDBV30" (8-bit path, 1, handle, 0, 0, 0).
typedef int (*KRAV3DIMInitHBFDB)(const char* path, int mode, int* handle, int reserved1, int reserved2, int reserved3);
// "TransBLhDFLBFDB" (from WGS 84), "TransBLhCoPaGDB" (into WGS 84): latitude, longitude, height.
typedef int (*KRAV3DIMTransBLh)(double latitude, double longitude, double height, double* outLatitude,
                                double* outLongitude, double* outHeight);
// "GetNFEMbyLatLongH" (latitude, longitude, height, tolerance 0.01, four outputs): the second
// output is the height of the reference surface's point.
typedef int (*KRAV3DIMGetNFEM)(double latitude, double longitude, double height, double tolerance, double* out1,
                               double* surfaceHeight, double* out3, double* out4);
// "GetLBFsfromReg", "GetCOPsfromReg", "GetHBFsfromReg": with null records, the number of registered
// data files into *count; with *count records, fills them.
typedef int (*KRAV3DIMGetFilesFromReg)(int* count, unsigned char* records);
}

// The registered data-file record: two NUL-terminated UTF-16LE texts at fixed byte offsets (the
// libraries keep their wide text in 16-bit units); the other bytes are not read.
inline constexpr std::size_t kKRAV3DIMRecordSize = 1552;
inline constexpr std::size_t kKRAV3DIMFileNameOffset = 12;
inline constexpr std::size_t kKRAV3DIMFullPathOffset = 524;

// Minimum versions reported by the version entry points.
inline constexpr int kKRAV3DIMMinimumLBFVersion = 170000000;
inline constexpr int kKRAV3DIMMinimumHBFVersion = 250000000;
