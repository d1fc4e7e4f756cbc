// The binding of KRAV to the external 3-D datum transformation libraries "DFLBF.dll" and
// "DFHBFMAN.dll" (entry points in three_dim_entry_points.h), loaded at run time by their plain names
// and never unloaded. Three bindings:
//   LBF ("DFLBF.dll"): from WGS 84 into the datum of an opened LBF data file;
//   COP ("DFLBF.dll"): from the datum of an opened COP data file into WGS 84;
//   HBF ("DFHBFMAN.dll"): the separation between the ellipsoidal height and a height reference surface.
// A binding becomes ready once InitLBF, InitCOP or InitHBF bound its library (every entry point
// found, version not below the minimum) and opened a data file the library has registered. Any
// failure leaves it not ready, silently: the binding gives no message.
//
// A name is loaded as given through the host's library search path, then in its host form
// ("DFLBF.dll" as "libDFLBF.so"), then both beside the program (the program folder of the device
// root). Positions are latitude and longitude in radians and ellipsoidal height in metres. Every
// operation holds the library lock, as the loaded libraries are shared by the whole process.
#pragma once

#include "coordinates/transform/engine/geo_pos.h"
#include "coordinates/transform/engine/three_dim_entry_points.h"
#include "krav_export.h"

#include <string>
#include <vector>

namespace krav {
struct ThreeDimBindingTable;
}

class KRAV_API CKRAV3DIM {
public:
    CKRAV3DIM();
    virtual ~CKRAV3DIM();

    // Bind the library and open the named data file (8-bit text); the binding is ready on success.
    // An empty or null name leaves it not ready and loads nothing.
    void InitLBF(const char* fileName);
    void InitCOP(const char* fileName);
    void InitHBF(const char* fileName);

    // Refill a binding's folder and registered names from its library's registration entry point.
    void FillLBFFileName();
    void FillCOPFileName();
    void FillHBFFileName();

    // WGS 84 into the LBF datum and the COP datum into WGS 84; 1 on success, 0 (out unchanged)
    // when the binding is not ready or the library refused the point.
    int TransFromWGS84(CKRAVGeoPos& in, CKRAVGeoPos& out);
    int TransIntoWGS84(CKRAVGeoPos& in, CKRAVGeoPos& out);
    // The position's height minus the reference surface's height there, in metres; 0 with the
    // separation set to 0 when the HBF binding is not ready or the library refused the point.
    int GetGeoidSeparation(CKRAVGeoPos& position, double* separation);

    int IsLBFReady() const { return m_lbf.ready; }
    int IsCOPReady() const { return m_cop.ready; }
    int IsHBFReady() const { return m_hbf.ready; }
    // The folder (with its last separator) and the names of the registered data files.
    const std::wstring& GetLBFFolder() const { return m_lbf.folder; }
    const std::vector<std::wstring>& GetLBFFileNames() const { return m_lbf.names; }
    const std::wstring& GetCOPFolder() const { return m_cop.folder; }
    const std::vector<std::wstring>& GetCOPFileNames() const { return m_cop.names; }
    const std::wstring& GetHBFFolder() const { return m_hbf.folder; }
    const std::vector<std::wstring>& GetHBFFileNames() const { return m_hbf.names; }

private:
    // One binding: which library and entry points it needs (a fixed table), the addresses it bound
    // (null until bound, in the table's order), its data files and the handle of its opened file.
    struct Binding {
        const krav::ThreeDimBindingTable* table = nullptr;
        std::vector<void*> entries;
        std::wstring folder;
        std::vector<std::wstring> names;
        int ready = 0;
        int handle = 0;
    };

    void Init(Binding& binding, const char* fileName);
    void Fill(Binding& binding);
    int Transform(Binding& binding, CKRAVGeoPos& in, CKRAVGeoPos& out);

    Binding m_lbf;
    Binding m_cop;
    Binding m_hbf;
};
