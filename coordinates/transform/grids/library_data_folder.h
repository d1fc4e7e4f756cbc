// The start of the library: its data folder, below which every grid and data file lies, and the
// grid objects that live as long as the library.
//
// On the device the start ran when the library was loaded. Here the library is loaded before the
// program fixes its device root, so the program calls KRAVStartLibrary (library_state.h) with the
// root and its own device path once the root is fixed; an entry point used before that starts the
// library with the default device root and an unknown program path.
#pragma once

#include "coordinates/transform/grids/ggrs87_grid.h"
#include "coordinates/transform/grids/gr3df97a_shift.h"
#include "coordinates/transform/grids/nadcon_trans.h"
#include "coordinates/transform/grids/rd_transformation.h"
#include "coordinates/transform/grids/rou_grid_file.h"
#include "krav_export.h"

#include <string>

namespace krav {

// Runs the start once (program path unknown) unless it ran already.
KRAV_API void EnsureLibraryStarted();

// The data folder as a device path without a trailing backslash ("\Program Files\Required Data").
KRAV_API const std::wstring& LibraryDataFolder();
// LibraryDataFolder() + "\Datum\NTV2\".
KRAV_API const std::wstring& NTv2DataFolder();

// True when a grid name from a datum text names a file of the folder itself: not empty, no folder
// separator, drive or parent step. The name comes from outside (a ".prj", a job), so nothing else
// may reach a path.
KRAV_API bool IsPlainGridFileName(const std::wstring& name);

// The library-lifetime grid objects; the library lock guards them.
KRAV_API CTNadconTrans& NadconGrids();
KRAV_API CTNadconTrans& HpgnGrids();
KRAV_API GR3DF97AShift& Gr3df97aGrid();
// 0: RD2000; 1 and 2: the two RD2004 sets.
KRAV_API RDTransformation& RdTransformation(int index);
KRAV_API CKRAVGGRS87Grid& Ggrs87Grids();
KRAV_API RouGridFile& RouTransformationGrid();
KRAV_API RouGridFile& RouGeoidGrid();

// The data folder for a program at the device path; the start's search, exposed for tests.
KRAV_API std::wstring FindLibraryDataFolder(const wchar_t* programDevicePath);

} // namespace krav
