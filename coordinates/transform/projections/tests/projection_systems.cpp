/*
 * Holds the test systems as ready WKT texts under short keys. A request enters at SystemWkt, which
 * searches a table built on the first call; each entry passes through On, which hands the
 * ellipsoid's numbers to Geographic and the result to Projected. Parameter lists are literal text
 * and reach the parser digit for digit, while the ellipsoid's numbers are formatted on the way.
 * Several tests share the keys and repeat some parameters as expected values, so an edited entry
 * has to be matched there.
 */
#include "coordinates/transform/projections/tests/projection_systems.h"

#include "coordinates/transform/projections/tests/projection_fixture.h"

#include <map>

namespace projection_test {

namespace {

// Ellipsoids: semi-major axis and inverse flattening.
struct Ellipsoid {
    // rf is a / (a - b), not the flattening itself. The Clarke 1858 entry below divides
    // 6378293.645 by the 21675.658 m between its axes and gets about 294.26068.
    double a, rf;
};
// The flattening is written to 15 digits because it stands for a pair of axes: 6378206.4 /
// 294.978698213898 is 21622.6, which puts the semi-minor axis at 6356583.8 m.
const Ellipsoid kClarke1866 = {6378206.4, 294.978698213898};
const Ellipsoid kInternational = {6378388.0, 297.0};
const Ellipsoid kEverestSabahSarawak = {6377298.556, 300.8017};
const Ellipsoid kGrs80 = {6378137.0, 298.257222101};
const Ellipsoid kBessel = {6377397.155, 299.1528128};
// Same semi-major axis as GRS 80, and a flattening that differs only from the sixth decimal of rf
// on. The semi-minor axes are about 0.1 mm apart, less than the millimetre of the peer comparison,
// but each system still names its own ellipsoid.
const Ellipsoid kWgs84 = {6378137.0, 298.257223563};
const Ellipsoid kGrs67 = {6378160.0, 298.247167427};
// Clarke 1858 of Trinidad 1903 (EPSG:7007), a = 20926348 and b = 20855233 Clarke feet.
const Ellipsoid kClarke1858 = {6378293.64520876, 6378293.64520876 / (6378293.64520876 - 6356617.98767984)};

// The datum comes first here and the name third, whereas Projected wants the name first; all are
// plain wide strings, so the compiler would not notice a swap. The datum text also serves as the
// spheroid's name. Only the Krovak entry passes axes of its own, which makes its first grid value
// a southing and its second a westing.
std::wstring On(const wchar_t* datum, const Ellipsoid& e, const wchar_t* name, const wchar_t* projection,
                const wchar_t* parameters, const wchar_t* axes = kEastNorthAxes) {
    return Projected(name, Geographic(datum, e.a, e.rf), projection, parameters, axes);
}

// The table is a function-local static, so it is built once, when first asked for, and the
// returned reference stays valid until the program ends. An initializer list with a repeated key
// keeps one entry and drops the other without a message, so a new system needs a key not yet used.
const std::map<std::string, std::wstring>& Systems() {
    // Angles are decimal degrees to about 15 digits: 27.8333333333333 is 27 degrees 50 minutes,
    // cut off by a few nanometres on the ground. The state-plane entries of 1927 keep the units of
    // their tables instead: T2 of Arizona East is 396600 seconds of arc, and 396600 / 3600 gives
    // its meridian, 110 degrees 10 minutes west. The 17 keys match the number of cases
    // ProjectionPeer expects in its data, so a new system tested there also needs rows and a new
    // count.
    static const std::map<std::string, std::wstring> systems = {
        {"lcc1sp_jamaica",
         On(L"Jamaica_1969", kClarke1866, L"JAD69 / Jamaica National Grid", L"Lambert_Conformal_Conic_1SP",
            L"PARAMETER[\"latitude_of_origin\",18],PARAMETER[\"central_meridian\",-77],"
            L"PARAMETER[\"scale_factor\",1],PARAMETER[\"false_easting\",250000],PARAMETER[\"false_northing\",150000]")},
        {"lcc2sp_texas",
         On(L"Texas_Clarke_1866", kClarke1866, L"Texas South Central", L"Lambert_Conformal_Conic_2SP",
            L"PARAMETER[\"latitude_of_origin\",27.8333333333333],PARAMETER[\"central_meridian\",-99],"
            L"PARAMETER[\"standard_parallel_1\",28.3833333333333],PARAMETER[\"standard_parallel_2\",30.2833333333333],"
            L"PARAMETER[\"false_easting\",609601.219202438],PARAMETER[\"false_northing\",0]")},
        {"belgian72",
         On(L"Belge_1972", kInternational, L"Belge 1972 / Belge Lambert 72", L"Lambert_Conformal_Conic_2SP_Belgium",
            L"PARAMETER[\"latitude_of_origin\",90],PARAMETER[\"central_meridian\",4.35693972222222],"
            L"PARAMETER[\"standard_parallel_1\",49.8333333333333],PARAMETER[\"standard_parallel_2\",51.1666666666667],"
            L"PARAMETER[\"false_easting\",150000.01256],PARAMETER[\"false_northing\",5400088.4378]")},
        {"hotine_b_borneo",
         On(L"Timbalai_1948", kEverestSabahSarawak, L"Timbalai 1948 / RSO Borneo (m)", L"Oblique_Mercator",
            L"PARAMETER[\"latitude_of_center\",4],PARAMETER[\"longitude_of_center\",115],"
            L"PARAMETER[\"scale_factor\",0.99984],PARAMETER[\"false_easting\",590476.87],"
            L"PARAMETER[\"false_northing\",442857.65],PARAMETER[\"azimuth\",53.3158204722222],"
            L"PARAMETER[\"rectified_grid_angle\",53.1301023611111]")},
        {"hotine_a_michigan",
         On(L"GRS_1980_Michigan", kGrs80, L"Michigan Oblique Mercator", L"Hotine_Oblique_Mercator",
            L"PARAMETER[\"latitude_of_center\",45.3091666666667],PARAMETER[\"longitude_of_center\",-86],"
            L"PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",2546731.496],"
            L"PARAMETER[\"false_northing\",-4354009.816],PARAMETER[\"azimuth\",337.25556],"
            L"PARAMETER[\"rectified_grid_angle\",337.25556]")},
        {"om83_alaska1",
         On(L"GRS80_Alaska", kGrs80, L"USA/NAD83/Alaska (Zone 1)", L"Oblique_Mercator_83",
            L"PARAMETER[\"latitude_of_center\",57],PARAMETER[\"longitude_of_center\",-133.666666666667],"
            L"PARAMETER[\"scale_factor\",0.9999],PARAMETER[\"false_easting\",5000000],"
            L"PARAMETER[\"false_northing\",-5000000],PARAMETER[\"azimuth\",-36.8698976458441]")},
        {"sterea_rd",
         On(L"Amersfoort", kBessel, L"Amersfoort / RD New", L"Oblique_Stereographic",
            L"PARAMETER[\"latitude_of_origin\",52.1561605555556],PARAMETER[\"central_meridian\",5.38763888888889],"
            L"PARAMETER[\"scale_factor\",0.9999079],PARAMETER[\"false_easting\",155000],"
            L"PARAMETER[\"false_northing\",463000]")},
        {"stere_ups_north",
         On(L"WGS_1984", kWgs84, L"WGS 84 / UPS North", L"Stereographic",
            L"PARAMETER[\"latitude_of_origin\",90],PARAMETER[\"central_meridian\",0],PARAMETER[\"scale_factor\",0.994],"
            L"PARAMETER[\"false_easting\",2000000],PARAMETER[\"false_northing\",2000000]")},
        {"stere_ups_south", On(L"WGS_1984", kWgs84, L"WGS 84 / UPS South", L"Stereographic",
                               L"PARAMETER[\"latitude_of_origin\",-90],PARAMETER[\"central_meridian\",0],PARAMETER["
                               L"\"scale_factor\",0.994],"
                               L"PARAMETER[\"false_easting\",2000000],PARAMETER[\"false_northing\",2000000]")},
        {"stere_oblique", On(L"WGS_1984", kWgs84, L"Oblique stereographic 45N 10E", L"Stereographic",
                             L"PARAMETER[\"latitude_of_origin\",45],PARAMETER[\"central_meridian\",10],PARAMETER["
                             L"\"scale_factor\",0.9999],"
                             L"PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",300000]")},
        {"cassini_trinidad",
         On(L"Trinidad_1903", kClarke1858, L"Trinidad 1903 / Trinidad Grid", L"Cassini_Soldner",
            L"PARAMETER[\"latitude_of_origin\",10.4416666666667],PARAMETER[\"central_meridian\",-61.3333333333333],"
            L"PARAMETER[\"false_easting\",86501.46392052],PARAMETER[\"false_northing\",65379.0134283]")},
        {"krovak_sjtsk",
         On(L"S_JTSK", kBessel, L"S-JTSK / Krovak", L"Krovak",
            L"PARAMETER[\"latitude_of_center\",49.5],PARAMETER[\"longitude_of_center\",24.8333333333333],"
            L"PARAMETER[\"scale_factor\",0.9999],PARAMETER[\"false_easting\",0],PARAMETER[\"false_northing\",0],"
            L"PARAMETER[\"azimuth\",30.2881397527778],PARAMETER[\"pseudo_standard_parallel_1\",78.5]",
            kSouthWestAxes)},
        {"eov_hd72", On(L"Hungarian_1972", kGrs67, L"HD72 / EOV", L"Oblique_Mercator_HD72",
                        L"PARAMETER[\"false_easting\",650000],PARAMETER[\"false_northing\",200000]")},
        {"tm27_arizona_east",
         On(L"Clarke_1866_States", kClarke1866, L"USA/NAD27/Arizona East", L"Transverse_Mercator_27",
            L"PARAMETER[\"T1\",500000],PARAMETER[\"T2\",396600],PARAMETER[\"T3\",1852],"
            L"PARAMETER[\"T4\",16.623582],PARAMETER[\"T5\",0.9999],PARAMETER[\"T6\",0.381662]")},
        {"tm27_alaska2", On(L"Clarke_1866_States", kClarke1866, L"USA/NAD27/Alaska (Zone 2)",
                            L"Transverse_Mercator_Alaska_27", L"PARAMETER[\"C\",500000],PARAMETER[\"CM\",511200]")},
        {"lcc27_alaska10",
         On(L"Clarke_1866_States", kClarke1866, L"USA/NAD27/Alaska (Zone 10)", L"Lambert_Conformal_Conic_27",
            L"PARAMETER[\"L1\",3000000],PARAMETER[\"L2\",633600],PARAMETER[\"L3\",15893950.36],"
            L"PARAMETER[\"L4\",16564628.77],PARAMETER[\"L5\",0.9998480641],PARAMETER[\"L6\",0.796922394],"
            L"PARAMETER[\"L7\",3161],PARAMETER[\"L8\",47.87068],PARAMETER[\"L9\",3.79919],"
            L"PARAMETER[\"L10\",5.9155],PARAMETER[\"L11\",44]")},
        {"om27_alaska1",
         On(L"Clarke_1866_States", kClarke1866, L"USA/NAD27/Alaska (Zone 1)", L"Oblique_Mercator_27",
            L"PARAMETER[\"A\",6388906.01513],PARAMETER[\"B\",1.00029977273],PARAMETER[\"C\",0.00447599131],"
            L"PARAMETER[\"D\",6386352.67013],PARAMETER[\"F\",0.327015517176],PARAMETER[\"G\",0.945018968871],"
            L"PARAMETER[\"H\",0.3460412203],PARAMETER[\"I\",1.0015773595],PARAMETER[\"e\",0.082271854223003],"
            L"PARAMETER[\"epsilon\",2.71828182845904],PARAMETER[\"lambda0\",-365450.51319]")},
    };
    return systems;
}

} // namespace

std::wstring SystemWkt(const std::string& key) {
    // find leaves the table untouched, where operator[] would have to insert a missing key and
    // does not compile on a const map. The text is returned as a copy, so a caller may append to
    // it without changing the table.
    const auto found = Systems().find(key);
    return found == Systems().end() ? std::wstring() : found->second;
}

} // namespace projection_test
