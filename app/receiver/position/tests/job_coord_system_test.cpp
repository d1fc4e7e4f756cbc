/*
 * Checks the holder of a job's coordinate system, which takes a system as WKT and converts
 * positions between it and WGS 84 in both directions. The fixture starts the coordinate library on
 * the device root before a test creates a holder. Reference values computed with PROJ, round trips
 * and units check the numbers; other tests cover what remains after a refused system, the choice
 * of the WGS 84 realisation, when two systems count as the same, and the form in which a system
 * goes into a projection file. The realisation is state of the library and not of one holder, so
 * it is read under the library's lock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/receiver/position/job_coord_system.h"
#include "app/receiver/position/tests/device_root_fixture.h"
#include "coordinates/objects/tulm.h"
#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/engine/reference_frame.h"

namespace {

// Later tests look for exact pieces of this text, such as the degree unit and the start of
// TOWGS84, and replace them. If the wording changes, find gives npos and the replace throws.
const std::wstring kGeog = L"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
                           L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],"
                           L"AXIS[\"Long\",EAST],AXIS[\"Lat\",NORTH]]";

// Name, unit and projection can be changed one at a time while the parameters stay put. The false
// easting is read as metres whatever the unit is: the feet and metre grids compared below agree
// only because 500000 is not taken as feet.
std::wstring Utm33(const std::wstring& name = L"WGS 84 / UTM zone 33N",
                   const std::wstring& unit = L"UNIT[\"Meters\",1]",
                   const std::wstring& projection = L"Transverse_Mercator") {
    return L"PROJCS[\"" + name + L"\"," + kGeog + L",PROJECTION[\"" + projection +
           L"\"],PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\",15],"
           L"PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0]," +
           unit + L",AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";
}

class JobCoordSystemTest : public DeviceRootTest {
protected:
    // root_ is only usable once the base class has set up, so the library is started last.
    void SetUp() override {
        DeviceRootTest::SetUp();
        KRAVStartLibrary(root_.c_str(), files::kProgramFile);
    }
};

TEST_F(JobCoordSystemTest, fresh_holder_is_wgs84_in_degrees) {
    // No SetWkt is needed: a new holder already has a working system.
    JobCoordSystem job;
    EXPECT_TRUE(job.IsGeographic());
    EXPECT_FALSE(job.IsGeographicInRadians());
    double x, y, z;
    // The arguments are latitude then longitude, but x is the longitude and y the latitude.
    // ToWgs84 takes them as x, y and gives back latitude first.
    ASSERT_TRUE(job.FromWgs84(48.0, 2.0, 100.0, x, y, z));
    EXPECT_NEAR(x, 2.0, 1e-12);
    EXPECT_NEAR(y, 48.0, 1e-12);
    EXPECT_NEAR(z, 100.0, 1e-6);
    double lat, lon, h;
    ASSERT_TRUE(job.ToWgs84(x, y, z, lat, lon, h));
    EXPECT_NEAR(lat, 48.0, 1e-12);
    EXPECT_NEAR(lon, 2.0, 1e-12);
    EXPECT_DOUBLE_EQ(job.MetresToLinearUnit(1.0), 1.0);
}

TEST_F(JobCoordSystemTest, utm_agrees_with_proj_within_a_millimetre) {
    // cs2cs -f %.6f EPSG:4979 EPSG:32633
    struct Case {
        double lat, lon, h, easting, northing;
    };
    // The points lie on both sides of the central meridian of 15 degrees, so eastings fall below
    // and above 500000. The last one is south of the equator and gets a negative northing, because
    // the false northing is 0.
    const Case cases[] = {{46.0512345, 14.5054321, 342.25, 461739.841328, 5099858.908972},
                          {40.0, 12.0, 0.0, 243900.352030, 4432069.056899},
                          {60.5, 17.25, 1000.0, 623584.871684, 6709209.562535},
                          {-10.25, 15.5, 50.0, 554756.005036, -1133096.095349}};
    JobCoordSystem job;
    ASSERT_TRUE(job.SetWkt(Utm33(), false));
    EXPECT_FALSE(job.IsGeographic());
    for (const Case& c : cases) {
        double x, y, z;
        ASSERT_TRUE(job.FromWgs84(c.lat, c.lon, c.h, x, y, z));
        EXPECT_NEAR(x, c.easting, 1e-3) << c.lat;
        EXPECT_NEAR(y, c.northing, 1e-3) << c.lat;
        // The grid is in metres, so the ellipsoidal height comes through unchanged.
        EXPECT_NEAR(z, c.h, 1e-6);
        double lat, lon, h;
        ASSERT_TRUE(job.ToWgs84(x, y, z, lat, lon, h));
        EXPECT_NEAR(lat, c.lat, 1e-8); // 1 mm
        EXPECT_NEAR(lon, c.lon, 1e-8);
    }
}

TEST_F(JobCoordSystemTest, bare_systems_become_compound_with_ellipsoidal_heights) {
    struct Case {
        std::wstring wkt, name;
        double perMetre;
    };
    // Heights take the linear unit of the grid: in US survey feet 100 m become about 328.083. A
    // geographic system has no linear unit, so its heights stay in metres. The last row has an
    // empty name, and the compound system must take over even that.
    const Case cases[] = {
        {Utm33(L"UTM 33 feet", L"UNIT[\"US survey foot\",0.304800609601219]"), L"UTM 33 feet", 1 / 0.304800609601219},
        {kGeog, L"WGS 84", 1.0},
        {L"GEOGCS[\"\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],PRIMEM[\"Greenwich\",0],"
         L"UNIT[\"Degree\",0.0174532925199433]]",
         L"", 1.0},
    };
    for (const Case& c : cases) {
        JobCoordSystem job;
        ASSERT_TRUE(job.SetWkt(c.wkt, false));
        const std::wstring wkt = job.GetWkt();
        // Named after the outermost element (the factory may add its "~n" to keep names unique).
        const std::wstring head = L"COMPD_CS[\"" + c.name;
        // This must stop the test on a mismatch: only a matching prefix guarantees that the index
        // on the next line is within the string or at its terminator.
        ASSERT_EQ(wkt.rfind(head, 0), 0u) << std::string(wkt.begin(), wkt.end());
        EXPECT_TRUE(wkt[head.size()] == L'"' || wkt[head.size()] == L'~') << std::string(wkt.begin(), wkt.end());
        EXPECT_NEAR(job.MetresToLinearUnit(1.0), c.perMetre, 1e-12);
        double x, y, z;
        ASSERT_TRUE(job.FromWgs84(46.0, 14.5, 100.0, x, y, z));
        EXPECT_NEAR(z, 100.0 * c.perMetre, 1e-6) << "heights in the grid unit";
    }
    // The same grid in feet and in metres differs by the unit alone.
    JobCoordSystem metres, feet;
    // Both holders are alive at once and must keep their own systems apart.
    ASSERT_TRUE(metres.SetWkt(Utm33(), false));
    ASSERT_TRUE(feet.SetWkt(Utm33(L"F", L"UNIT[\"US survey foot\",0.304800609601219]"), false));
    double xm, ym, zm, xf, yf, zf;
    ASSERT_TRUE(metres.FromWgs84(46.0512345, 14.5054321, 342.25, xm, ym, zm));
    ASSERT_TRUE(feet.FromWgs84(46.0512345, 14.5054321, 342.25, xf, yf, zf));
    // Multiplying by the metres per foot must give the metre grid again, false easting included.
    EXPECT_NEAR(xf * 0.304800609601219, xm, 1e-6);
    EXPECT_NEAR(yf * 0.304800609601219, ym, 1e-6);
}

TEST_F(JobCoordSystemTest, geographic_in_radians_still_speaks_degrees) {
    JobCoordSystem job;
    std::wstring radians = kGeog;
    // 33 is the length of the degree unit's text, so the whole element is swapped and the rest of
    // the system stays as it was.
    radians.replace(radians.find(L"UNIT[\"Degree\",0.0174532925199433]"), 33, L"UNIT[\"Radian\",1]");
    ASSERT_TRUE(job.SetWkt(radians, false));
    EXPECT_TRUE(job.IsGeographicInRadians());
    double x, y, z;
    ASSERT_TRUE(job.FromWgs84(48.0, 2.0, 10.0, x, y, z));
    // Callers still get degrees: 2 and 48, not the 0.0349 and 0.8378 that the system's own unit
    // would give.
    EXPECT_NEAR(x, 2.0, 1e-9);
    EXPECT_NEAR(y, 48.0, 1e-9);
    double lat, lon, h;
    ASSERT_TRUE(job.ToWgs84(2.0, 48.0, 10.0, lat, lon, h));
    EXPECT_NEAR(lat, 48.0, 1e-9);
    EXPECT_NEAR(lon, 2.0, 1e-9);
}

TEST_F(JobCoordSystemTest, failed_replacement_fails_conversions_instead_of_passing_through) {
    JobCoordSystem job;
    // A text that does not parse leaves the job system as it was, and the switch off.
    EXPECT_FALSE(job.SetWkt(L"PROJCS[broken", true));
    EXPECT_FALSE(IsPrjLoading());
    EXPECT_TRUE(job.HasSystem());
    // The outputs start at -1, a value that none of these conversions yields, so an untouched
    // output can be told from a written one.
    double x = -1, y = -1, z = -1;
    EXPECT_TRUE(job.FromWgs84(48.0, 2.0, 0.0, x, y, z));

    // A system the transformation cannot start leaves none: nothing converts any more.
    EXPECT_FALSE(job.SetWkt(Utm33(L"P", L"UNIT[\"Meters\",1]", L"Polyconic"), false));
    EXPECT_FALSE(job.HasSystem());
    EXPECT_TRUE(job.GetWkt().empty());
    x = y = z = -1;
    // A failed conversion reports false and leaves its outputs alone, so input coordinates never
    // come back as if they had been converted.
    EXPECT_FALSE(job.FromWgs84(48.0, 2.0, 0.0, x, y, z));
    EXPECT_EQ(x, -1);
    double lat = -1, lon = -1, h = -1;
    EXPECT_FALSE(job.ToWgs84(2.0, 48.0, 0.0, lat, lon, h));
    EXPECT_EQ(lat, -1);
    // Without a system nothing compares as equal, not even WGS 84, which a new holder starts with.
    EXPECT_FALSE(job.IsSameSystem(GetWgs84Wkt()));

    // The next good system converts again.
    ASSERT_TRUE(job.SetWkt(Utm33(), false));
    EXPECT_TRUE(job.FromWgs84(46.0, 15.0, 0.0, x, y, z));
    // 15 degrees is the central meridian, so the easting is exactly the false easting.
    EXPECT_NEAR(x, 500000.0, 1e-6);
}

TEST_F(JobCoordSystemTest, realisation_epoch_follows_the_device_date) {
    JobCoordSystem job;
    // The date is set before the realisation is chosen, because the epoch is worked out from it.
    SetDeviceDate(2015, 1, 1);
    ASSERT_TRUE(job.UseRealisation(0));
    {
        std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
        ASSERT_NE(krav::CurrentRealisation().frame, nullptr);
        EXPECT_EQ(krav::CurrentRealisation().frame->GetName(), L"ITRF00");
        // The epoch is the year plus the day of the year over 365; 1 January is day 1, which gives
        // about 2015.0027.
        EXPECT_DOUBLE_EQ(krav::CurrentRealisation().epoch, 2015 + 1.0 / 365);
    }
    EXPECT_TRUE(job.UseDefaultWgs84());
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    // A null frame stands for plain WGS 84 without a chosen realisation.
    EXPECT_EQ(krav::CurrentRealisation().frame, nullptr);
}

TEST_F(JobCoordSystemTest, same_system_comparisons) {
    CTULMCoordinateSystemFactory factory;
    const CS_CoordinateSystem* utm = factory.CreateFromWKT(Utm33().c_str());
    const CS_CoordinateSystem* again = factory.CreateFromWKT(Utm33().c_str());
    const CS_CoordinateSystem* geographic = factory.CreateFromWKT(kGeog.c_str());
    const CS_CoordinateSystem* vertical1 =
        factory.CreateFromWKT(L"VERT_CS[\"A\",VERT_DATUM[\"Ellipsoid\",2002],UNIT[\"Meters\",1],AXIS[\"H\",Up]]");
    const CS_CoordinateSystem* vertical2 =
        factory.CreateFromWKT(L"VERT_CS[\"B\",VERT_DATUM[\"Other\",2005],UNIT[\"Meters\",1],AXIS[\"H\",Up]]");
    // Stops the test if a text was refused, so that no null pointer reaches the comparisons.
    ASSERT_TRUE(utm && again && geographic && vertical1 && vertical2);
    EXPECT_TRUE(IsSameCoordinateSystem(utm, again));
    EXPECT_FALSE(IsSameCoordinateSystem(utm, geographic));
    EXPECT_FALSE(IsSameCoordinateSystem(vertical1, vertical2));

    JobCoordSystem job;
    ASSERT_TRUE(job.SetWkt(Utm33(), false));
    EXPECT_TRUE(job.IsSameSystem(Utm33())); // a bare system against the compound job's horizontal part
    EXPECT_FALSE(job.IsSameSystem(kGeog));
    // Text that does not parse counts as a different system and not as an error.
    EXPECT_FALSE(job.IsSameSystem(L"nonsense"));

    // The first line of a job file, as the storages keep it: with its line end.
    JobCoordSystem fromFile;
    ASSERT_TRUE(fromFile.SetWkt(Utm33() + L"\r\n", false));
    EXPECT_TRUE(fromFile.IsSameSystem(Utm33() + L"\n"));
    EXPECT_TRUE(job.IsSameSystem(Utm33() + L"\n"));
    // A line end with nothing before it is refused like other text that defines no system.
    EXPECT_FALSE(fromFile.SetWkt(L"\n", false));
}

TEST_F(JobCoordSystemTest, systems_of_other_names_are_the_same_when_they_define_the_same) {
    // UTM zone 33N on WGS 84 as ESRI names it, with its parameters in another order and case.
    auto esri = [](const wchar_t* spheroid, const wchar_t* meridian, const wchar_t* unit) {
        return std::wstring(L"PROJCS[\"WGS_1984_UTM_Zone_33N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",") +
               spheroid +
               L"],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
               L"PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_"
               L"Meridian\"," +
               meridian + L"],PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0]," + unit + L"]";
    };
    const wchar_t* wgs84 = L"SPHEROID[\"WGS_1984\",6378137.0,298.257223563]";
    const wchar_t* metre = L"UNIT[\"Meter\",1.0]";
    std::wstring shifted = Utm33(L"shifted");
    // Only the first of the seven values changes, from 0 to 5. The nine characters replaced end
    // with that first digit.
    shifted.replace(shifted.find(L"TOWGS84[0"), 9, L"TOWGS84[5");
    struct Case {
        const char* label;
        std::wstring wkt;
        bool same;
    };
    // The first row is the one match; each later row departs from it in one property that matters,
    // so a comparison that overlooks that property fails on its own row.
    const Case cases[] = {
        {"the same system under its ESRI names", esri(wgs84, L"15.0", metre), true},
        {"another zone", esri(wgs84, L"21.0", metre), false},
        {"another ellipsoid", esri(L"SPHEROID[\"International_1924\",6378388.0,297.0]", L"15.0", metre), false},
        {"another unit", esri(wgs84, L"15.0", L"UNIT[\"Foot_US\",0.3048006096012192]"), false},
        {"another datum shift", shifted, false},
    };
    JobCoordSystem job;
    ASSERT_TRUE(job.SetWkt(Utm33(), false));
    for (const Case& c : cases)
        EXPECT_EQ(job.IsSameSystem(c.wkt), c.same) << c.label;
}

TEST_F(JobCoordSystemTest, projection_file_form) {
    struct Case {
        std::wstring wkt;
        std::vector<std::wstring> present, absent;
    };
    std::wstring feet = Utm33(L"Grid", L"UNIT[\"ft\",0.3048]");
    // The easting is given in metres and the file form wants it in the grid's unit: 304.8 / 0.3048
    // = 1000, the value expected below.
    feet.replace(feet.find(L"false_easting\",500000"), 21, L"false_easting\",304.8");
    std::wstring lcc = L"PROJCS[\"L\"," + kGeog +
                       L",PROJECTION[\"Lambert_Conformal_Conic_2SP\"],PARAMETER[\"standard_parallel_1\",49],"
                       L"PARAMETER[\"standard_parallel_2\",44],PARAMETER[\"latitude_of_origin\",46.5],PARAMETER["
                       L"\"central_meridian\",3],"
                       L"PARAMETER[\"false_easting\",700000],PARAMETER[\"false_northing\",6600000],UNIT[\"Meters\",1]]";
    // Foot units get fixed names, the conic projection loses its 2SP suffix, and the height part
    // disappears. When the horizontal system has no name, it inherits that of the compound around
    // it, here "Named".
    const Case cases[] = {
        {feet, {L"UNIT[\"Foot\",0.3048]", L"PARAMETER[\"false_easting\",1000]"}, {L"COMPD_CS", L"VERT_CS"}},
        {Utm33(L"US", L"UNIT[\"usft\",0.304800609601219]"), {L"UNIT[\"Foot_US\""}, {}},
        {lcc, {L"PROJECTION[\"Lambert_Conformal_Conic\"]"}, {L"Lambert_Conformal_Conic_2SP"}},
        {L"COMPD_CS[\"Named\",GEOGCS[\"\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
         L"PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]],VERT_CS[\"\",VERT_DATUM[\"Ellipsoid\",2002],"
         L"UNIT[\"Meters\",1],AXIS[\"Height\",Up]]]",
         {L"GEOGCS[\"Named\""},
         {L"COMPD_CS", L"VERT_CS"}},
    };
    for (const Case& c : cases) {
        // NormalizePrjWkt rewrites its argument in place, so it works on a copy of the constant
        // case.
        std::wstring text = c.wkt;
        ASSERT_TRUE(NormalizePrjWkt(text));
        const std::string shown(text.begin(), text.end());
        for (const std::wstring& part : c.present)
            EXPECT_NE(text.find(part), std::wstring::npos) << shown;
        for (const std::wstring& part : c.absent)
            EXPECT_EQ(text.find(part), std::wstring::npos) << shown;
    }
    std::wstring bad = L"not a system";
    EXPECT_FALSE(NormalizePrjWkt(bad));
    // A refused text is left as it was, so the caller still has the original.
    EXPECT_EQ(bad, L"not a system");
}

} // namespace
