// A stand-in for the external 3-D datum libraries, built as a loadable module for the binding's tests.
// Built with FAKE_3DIM_LBF it exports the entry points of "DFLBF.dll", with FAKE_3DIM_HBF those of
// "DFHBFMAN.dll". Each module keeps one state that the test reaches through Fake3dimControl: the
// test sets what the entry points answer and reads what they were given.
#pragma once

struct Fake3dimRegistry {
    int result;               // of the first registration call (0: success)
    int count;                // registered data files
    const char16_t* names[4]; // file names and full paths, written into the records as UTF-16LE
    const char16_t* paths[4];
};

struct Fake3dimState {
    int version;               // reported by the version entry point
    int versionArgument;       // the argument the version entry point got (-1 before a call, or when it takes none)
    Fake3dimRegistry files;    // "GetLBFsfromReg", or "GetHBFsfromReg" in the HBF module
    Fake3dimRegistry copFiles; // "GetCOPsfromReg"
    int openResult;            // of the open entry points
    int openHandle;            // written into their handle location
    int openCalls;
    char openedPath[1024];
    int openedMode;
    int conversionResult;       // of the conversion entry points
    double conversionIn[4];     // latitude, longitude, height, tolerance as received
    double conversionOut[3];    // latitude, longitude, height, or (unused, surface height) for GetNFEMbyLatLongH
    const char* lastConversion; // the name of the conversion entry point last called
};

extern "C" Fake3dimState* Fake3dimControl();
