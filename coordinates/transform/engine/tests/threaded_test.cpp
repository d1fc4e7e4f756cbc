// Two converters on two threads at once, while a third thread changes the WGS 84 realisation and
// starts systems that read it: the library-wide state is shared, each runtime is the thread's own.
// One converter's datum (seven parameters) needs nothing library-wide and converts without the
// library lock; the other's (NAD 27, through the library's NADCON and HPGN grid objects) holds it.
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/reference_frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring Tm(const wchar_t* datum, double meridian) {
    return std::wstring(L"PROJCS[\"T\",GEOGCS[\"\",DATUM[\"") + datum +
           L"\",SPHEROID[\"GRS 1980\",6378137,298.257222101],TOWGS84[1,2,3,0.1,0.2,0.3,0.5]],"
           L"PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
           L"PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\"," +
           std::to_wstring(meridian) +
           L"],PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],"
           L"PARAMETER[\"false_northing\",0],UNIT[\"Meters\",1]]";
}

// Converts a fixed run of points forward and back and answers the sum of the grid coordinates.
double ConvertRun(const wchar_t* datum, double meridian, int count) {
    CTULMCoordinateSystemFactory factory;
    CKRAVCoordinateSystem runtime;
    if (runtime.StartTransfo(factory.CreateFromWKT(Tm(datum, meridian).c_str())) != 1)
        return -1.0;
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        CKRAVGeoPos wgs((40.0 + (i % 20)) * krav::kDegToRad, (meridian - 2.0 + (i % 40) * 0.1) * krav::kDegToRad, 0.0);
        CKRAVGeoPosTrans grid;
        CKRAVGeoPos back;
        if (!runtime.TransFromLGWGS84(wgs, grid))
            return -1.0;
        CKRAVGeoPos in(grid.x, grid.y, 0.0);
        if (!runtime.TransIntoLGWGS84(in, back))
            return -1.0;
        sum += grid.x + grid.y;
    }
    return sum;
}

TEST(CKRAVCoordinateSystem, converts_on_two_threads_at_once_while_the_realisation_changes) {
    const int count = 3000;
    const double expectedA = ConvertRun(L"Local", 9.0, count);
    const double expectedB = ConvertRun(L"NAD27", -93.0, count);
    ASSERT_GT(expectedA, 0.0);
    ASSERT_GT(expectedB, 0.0);

    std::atomic<bool> done{false};
    double resultA = 0.0, resultB = 0.0;
    std::thread a([&] { resultA = ConvertRun(L"Local", 9.0, count); });
    std::thread b([&] { resultB = ConvertRun(L"NAD27", -93.0, count); });
    std::thread realisation([&] {
        CTULMCoordinateSystemFactory factory;
        const CS_CoordinateSystem* chained = factory.CreateFromWKT(Tm(L"ETRS89=ITRF97,1997.0,EURA", 9.0).c_str());
        while (!done) {
            SetWGS84As(L"ITRF00", 2010.0);
            CKRAVCoordinateSystem runtime;
            runtime.StartTransfo(chained);
            SetWGS84AsDefault();
        }
    });
    a.join();
    b.join();
    done = true;
    realisation.join();
    EXPECT_EQ(resultA, expectedA);
    EXPECT_EQ(resultB, expectedB);
}

} // namespace
