// Shared pieces of the calibration form tests: the systems, a job document of fixed units and the
// program's resources in a fresh device root.
#pragma once

#include "app/coordsys/calibration_document.h"
#include "coordinates/objects/coordinate_system_factory.h"
#include "platform/files/device_folders.h"
#include "platform/files/tests/temp_root.h"
#include "platform/ui/resources.h"

#include <filesystem>
#include <string>

namespace calibration_testing {

inline const std::wstring kGeographic =
    L"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
    L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],"
    L"UNIT[\"Degree\",0.0174532925199433],AXIS[\"Long\",EAST],AXIS[\"Lat\",NORTH]]";
// Only the linear unit varies; the false easting stays the text 500000 whatever unit is passed, so
// it is not rescaled for a job in feet.
inline std::wstring Utm33(const std::wstring& unit = L"UNIT[\"Meters\",1]") {
    return L"PROJCS[\"UTM 33N\"," + kGeographic +
           L",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
           L"PARAMETER[\"central_meridian\",15],PARAMETER[\"scale_factor\",0.9996],"
           L"PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0]," +
           unit + L",AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";
}
inline const std::wstring kEllipsoidal =
    L"VERT_CS[\"Ellipsoidal\",VERT_DATUM[\"Ellipsoid\",2002],UNIT[\"Meters\",1],AXIS[\"Height\",UP]]";
// The head comes first and the vertical tail second, the order in which FittedWkt takes them apart
// again.
inline std::wstring Compound(const std::wstring& head, const std::wstring& tail = kEllipsoidal) {
    return L"COMPD_CS[\"Job\"," + head + L"," + tail + L"]";
}
// The factor is 1200/3937 metres written out to fifteen digits.
inline const std::wstring kUsFoot = L"UNIT[\"US survey foot\",0.304800609601219]";

// A fitted compound over `base` (a compound WKT) with the given parameters (lengths in metres).
inline std::wstring FittedWkt(const std::wstring& base, double E0, double N0, double K, double DE, double DN,
                              double beta, double dH = 0, double Gl = 0, double Gg = 0, double L0 = 0, double G0 = 0) {
    // The base is parsed, its two halves are wrapped separately and a new compound is built from
    // them. A base that is not a compound gives an empty text, so a wrong WKT shows up in the test
    // as an empty system.
    CTULMCoordinateSystemFactory factory;
    const auto* compound = dynamic_cast<const CS_CompoundCoordinateSystem*>(factory.CreateFromWKT(base.c_str()));
    if (compound == nullptr)
        return {};
    const CS_CoordinateSystem* head = factory.CreateFittedHorizontalCoordinateSystem(
        L"Fitted Horizontal", compound->GetHeadCS(), E0, N0, K, DE, DN, beta);
    const CS_CoordinateSystem* tail =
        factory.CreateFittedVerticalCoordinateSystem(L"Fitted Vertical", compound->GetTailCS(), dH, Gl, Gg, L0, G0);
    return factory.CreateCompoundCoordinateSystem(L"Fitted", head, tail)->GetWKT();
}

// A document in metres, showing `metresPerDisplayUnit` metres per displayed unit.
class FakeDocument : public CalibrationDocument {
public:
    // The position and the record are filled in even when a fix status of 0 makes the answer
    // false.
    bool GetCurrentFix(double& x, double& y, double& z, GpsPositionRecord& record) override {
        x = last[0], y = last[1], z = last[2];
        record = fix;
        return fix.fixStatus != 0;
    }
    // With 1200/3937 metres per displayed unit, 1000 m becomes 3280.833; DistUnitsToMetres is the
    // exact opposite step.
    double MetresToDistUnits(double metres) override { return metres / metresPerDisplayUnit; }
    double DistUnitsToMetres(double value) override { return value * metresPerDisplayUnit; }
    // Uses its own factor, so a test can let the job's unit differ from the displayed one.
    double MetresToLinearUnit(double metres) override { return metres / metresPerJobUnit; }
    // Any factor other than exactly 1.0 is labelled as feet.
    std::wstring ShortUnitLabel() override { return metresPerDisplayUnit == 1.0 ? L"m" : L"ft"; }
    Map* JobMap() override { return map; }

    double metresPerDisplayUnit = 1.0;
    double metresPerJobUnit = 1.0;
    double last[3] = {0, 0, 0};
    GpsPositionRecord fix;
    // Null until a test sets it. The document only hands the pointer out, so the map must outlive
    // its use by the form.
    Map* map = nullptr;
};

// A derived fixture with its own SetUp must call this one first, since it prepares the root, the
// resources and the folder that saved jobs go into.
class Forms : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        // Made after TempRoot::SetUp, as the folder belongs inside the fresh root.
        std::filesystem::create_directories(Host("Jobs"));
    }
};

} // namespace calibration_testing
