/*
 * Builds the text of example coordinate systems in well-known text (WKT) from a table of string
 * fields. BuildProjectionTemplate maps a class without a row of its own to a related row,
 * ProjectionTemplate looks that row up and Compose writes it out. The borrowed text then gets the
 * requested class name and, for two classes, a changed parameter list. These changes search the
 * finished text for keywords, so they depend on the order in which Compose writes its elements. An
 * unknown class gives an empty string all the way through.
 */
#include "app/coordsys/projection_templates.h"

#include "app/coordsys/system_names.h"

namespace coordsys {

namespace {

// A null name marks the end of a row's list. Slots a row leaves out are null by aggregate
// initialisation, so short lists need no explicit terminator.
struct Parameter {
    const wchar_t* name;
    const wchar_t* value;
};

// One template; values are written as the system keeps them.
struct Template {
    // Both the lookup key, compared exactly and with case, and the text written into PROJECTION.
    const wchar_t* className;
    // Names the compound system only; Compose leaves the names of PROJCS, GEOGCS and VERT_CS
    // empty.
    const wchar_t* name;
    const wchar_t* datum;
    const wchar_t* spheroid;
    // The numbers stay text so that they reach the WKT digit for digit, with no rounding and no
    // locale's decimal comma.
    const wchar_t* semiMajorAxis;
    const wchar_t* inverseFlattening;
    // Seven comma-separated values, pasted as one piece between the brackets of TOWGS84.
    const wchar_t* toWgs84;
    // Written in this order. Two rows, Lambert_Conformal_Conic_27 and Oblique_Mercator_27, fill
    // all eleven slots and so have no null entry at the end.
    Parameter parameters[11];
    // A complete UNIT element, unlike the axis fields, which hold just a name. The defaults from
    // here on let a row stop after its parameters. Initialisation is by position, so a row that
    // changes a later field has to repeat the ones before it, as the RD2000 row does to reach
    // verticalDatum. Latitudes and longitudes among the parameters are in degrees even where this
    // unit says radians.
    const wchar_t* angularUnit = L"UNIT[\"Radians\",1]";
    const wchar_t* longitudeAxis = L"Long";
    const wchar_t* latitudeAxis = L"Lat";
    const wchar_t* verticalDatum = L"VERT_DATUM[\"Ellipsoid\",2002]";
    const wchar_t* heightAxis = L"Ellips height";
};

constexpr const wchar_t* kZeroShift = L"0,0,0,0,0,0,0";
// Radians per degree, pi/180 cut to 14 decimals.
constexpr const wchar_t* kRomanianUnit = L"UNIT[\"Degrees\",0.01745329251994]";
constexpr const wchar_t* kNap2004 = L"VERT_DATUM[\"NAP2004\",2005]";

// The order of rows is free as long as each className occurs once, since the first match wins. In
// the two rows that other classes borrow, Oblique_Mercator_83 and Lambert_Conformal_Conic_2SP, the
// class name must not appear in any other field, because the renaming works on the whole text.
const Template kTemplates[] = {
    {L"Cassini_Soldner", L"ISRAEL/PALESTINE 1923/Israeli CS Grid", L"Palestine 1923", L"Clarke 1880 (Israel)",
     L"6378300.789", L"293.46601", L"-230,-71,273,0,0,0,0",
     {{L"latitude_of_origin", L"31.7340969444444"},
      {L"central_meridian", L"35.2120805555556"},
      {L"false_easting", L"170251.555"},
      {L"false_northing", L"1126867.909"}}},
    {L"Oblique_Mercator_83", L"USA/NAD83/Alaska (Zone 1)", L"NAD83", L"GRS 1980", L"6378137", L"298.257222101",
     kZeroShift,
     {{L"latitude_of_center", L"57"},
      {L"longitude_of_center", L"-133.666666666667"},
      {L"azimuth", L"-36.8698976458441"},
      {L"scale_factor", L"0.9999"},
      {L"false_easting", L"5000000"},
      {L"false_northing", L"-5000000"}}},
    {L"Lambert_Conformal_Conic_1SP", L"FRANCE/ED50/EuroLambert", L"ED50", L"International 1924", L"6378388", L"297",
     L"-87,-98,-121,0,0,0,0",
     {{L"latitude_of_origin", L"46.8"},
      {L"central_meridian", L"2.33722916666667"},
      {L"scale_factor", L"0.99987742"},
      {L"false_easting", L"600000"},
      {L"false_northing", L"2200000"}}},
    {L"Lambert_Conformal_Conic_2SP", L"BELGIUM/BELGE 1972/Belgian Lambert 72", L"Belge 1972", L"International 1924",
     L"6378388", L"297", L"-99.059,53.322,-112.486,0.419,-0.83,1.885,-1.00000000002876",
     {{L"latitude_of_origin", L"90"},
      {L"central_meridian", L"4.36748666666667"},
      {L"standard_parallel_1", L"51.1666672333333"},
      {L"standard_parallel_2", L"49.8333339"},
      {L"false_easting", L"150000.013"},
      {L"false_northing", L"5400088.438"}}},
    {L"Lambert_Conformal_Conic_27", L"USA/NAD27/Alaska (Zone 10)", L"NAD27-AK", L"Clarke 1866", L"6378206.4",
     L"294.9786982", L"-5,135,172,0,0,0,0",
     {{L"L1", L"3000000"},
      {L"L2", L"633600"},
      {L"L3", L"15893950.36"},
      {L"L4", L"16564628.77"},
      {L"L5", L"0.9998480641"},
      {L"L6", L"0.796922394"},
      {L"L7", L"3161"},
      {L"L8", L"47.87068"},
      {L"L9", L"3.79919"},
      {L"L10", L"5.9155"},
      {L"L11", L"44"}}},
    // The datum name "ADG66-ACT" elsewhere and the axis "4681" here are the system's own text. Our
    // oblique Mercator class adds false easting to the 650 km axis (EPSG:23700's easting), so EOV
    // needs 650000 there and 200000 as false northing.
    {L"Oblique_Mercator", L"HUNGARY/HD72/EOV", L"HD72", L"GRS 1967", L"6378160", L"298.2471674",
     L"56,-75.77,-15.31,-0.37,-0.2,-0.21,1.01",
     {{L"latitude_of_center", L"47.1443937222222"},
      {L"longitude_of_center", L"19.0485717777778"},
      {L"azimuth", L"90"},
      {L"rectified_grid_angle", L"90"},
      {L"scale_factor", L"0.99993"},
      {L"false_easting", L"650000"},
      {L"false_northing", L"200000"}},
     L"UNIT[\"Radians\",1]", L"Long", L"4681"},
    {L"Oblique_Mercator_27", L"USA/NAD27/Alaska (Zone 1)", L"NAD27-AK", L"Clarke 1866", L"6378206.4",
     L"294.9786982", L"-5,135,172,0,0,0,0",
     {{L"A", L"6388906.01513"},
      {L"B", L"1.00029977273"},
      {L"C", L"0.00447599131"},
      {L"D", L"6386352.67013"},
      {L"F", L"0.327015517176"},
      {L"G", L"0.945018968871"},
      {L"H", L"0.3460412203"},
      {L"I", L"1.0015773595"},
      {L"e", L"0.082271854223003"},
      {L"epsilon", L"2.71828182845904"},
      {L"lambda0", L"-365450.51319"}}},
    {L"Oblique_Stereographic", L"CANADA/NAD83-TRANS/New Brunswick", L"NAD83-TRANS", L"GRS 1980", L"6378137",
     L"298.257222101", kZeroShift,
     {{L"latitude_of_origin", L"46.5"},
      {L"central_meridian", L"-66.5"},
      {L"scale_factor", L"0.999912"},
      {L"false_easting", L"2500000"},
      {L"false_northing", L"7500000"}}},
    {L"Oblique_Stereographic_RD2000", L"NETHERLANDS/AMERSFOORT/RD NAP Trans 2000", L"Amersfoort", L"Bessel 1841",
     L"6377397.155", L"299.15281285", L"565.04,49.91,465.84,-0.409394,0.35971,-1.868491,4.07720000006329",
     {{L"latitude_of_origin", L"52.1561605555556"},
      {L"central_meridian", L"5.38763888888889"},
      {L"scale_factor", L"0.9999079"},
      {L"false_easting", L"155000"},
      {L"false_northing", L"463000"}},
     L"UNIT[\"Radians\",1]", L"Long", L"Lat", kNap2004, L"Ortho height"},
    {L"Oblique_Stereographic_RD2004", L"NETHERLANDS/AMERSFOORT 2004/RD NAP Trans 2004", L"Amersfoort 2004",
     L"Bessel 1841", L"6377397.155", L"299.15281285",
     L"565.2334,50.0127,465.6571,-0.40685733,0.350732677,-1.870347384,4.0812",
     {{L"latitude_of_origin", L"52.1561605555556"},
      {L"central_meridian", L"5.38763888888889"},
      {L"scale_factor", L"0.9999079"},
      {L"false_easting", L"155000"},
      {L"false_northing", L"463000"}},
     L"UNIT[\"Radians\",1]", L"Long", L"Lat", kNap2004, L"Ortho height"},
    {L"Oblique_Stereographic_SP1930", L"ROMANIA/ETRS89/Bucharest", L"ETRS89=ITRF00,1989,EURA", L"GRS 1980",
     L"6378137", L"298.257222101", kZeroShift,
     {{L"latitude_of_origin", L"46"},
      {L"central_meridian", L"25"},
      {L"scale_factor", L"0.99975"},
      {L"false_easting", L"500000"},
      {L"false_northing", L"500000"}},
     kRomanianUnit, L"X", L"Y", L"VERT_DATUM[\"Ellipsoid\",2002]", L"Height"},
    {L"Oblique_Stereographic_SP1970", L"ROMANIA/ETRS89/Romania", L"ETRS89=ITRF00,1989,EURA", L"GRS 1980",
     L"6378137", L"298.257222101", kZeroShift,
     {{L"latitude_of_origin", L"46"},
      {L"central_meridian", L"25"},
      {L"scale_factor", L"0.99975"},
      {L"false_easting", L"500000"},
      {L"false_northing", L"500000"}},
     kRomanianUnit, L"X", L"Y", L"VERT_DATUM[\"Ellipsoid\",2002]", L"Height"},
    {L"Stereographic", L"UPS/WGS 84/UPS North", L"WGS 84", L"WGS 84", L"6378137", L"298.257223563", kZeroShift,
     {{L"latitude_of_origin", L"90"},
      {L"central_meridian", L"0"},
      {L"scale_factor", L"0.994"},
      {L"false_easting", L"2000000"},
      {L"false_northing", L"2000000"}}},
    {L"Transverse_Mercator", L"AUSTRALIA/AGD66-ACT/AMG zone 48", L"ADG66-ACT", L"Australian National Spheroid",
     L"6378160", L"298.25", L"-129.193,-41.212,130.73,0.246,0.374,0.329,-2.955",
     {{L"latitude_of_origin", L"0"},
      {L"central_meridian", L"105"},
      {L"scale_factor", L"0.9996"},
      {L"false_easting", L"500000"},
      {L"false_northing", L"10000000"}}},
    {L"Transverse_Mercator_27", L"USA/NAD27/Alabama (East)", L"NAD27-Alabama", L"Clarke 1866", L"6378206.4",
     L"294.9786982", L"-8,160,176,0,0,0,0",
     {{L"T1", L"500000"},
      {L"T2", L"309000"},
      {L"T3", L"1822"},
      {L"T4", L"21.00903"},
      {L"T5", L"0.99996"},
      {L"T6", L"0.3817065"}}},
    {L"Transverse_Mercator_34", L"DENMARK/ED50/System34 Jutland", L"ED50-Dk", L"International 1924", L"6378388",
     L"297", L"-81.07,-89.36,-115.753,0.48488,0.02436,0.41321,-0.54064499999118",
     {{L"latitude_of_origin", L"0"},
      {L"central_meridian", L"9"},
      {L"scale_factor", L"0.9996"},
      {L"false_easting", L"500000"},
      {L"false_northing", L"0"},
      {L"denmark_area", L"1"}}},
    {L"Transverse_Mercator_Alaska_27", L"USA/NAD27/Alaska (Zone 2)", L"NAD27-AK", L"Clarke 1866", L"6378206.4",
     L"294.9786982", L"-5,135,172,0,0,0,0",
     {{L"C", L"500000"}, {L"CM", L"511200"}}},
    {L"Transverse_Mercator_GGRS87", L"GREECE/HEPOS_GGRS87/TM87", L"HEPOS_GGRS87", L"GRS 1980", L"6378137",
     L"298.257222101", L"-203.437,73.461,243.594,-0.17,-0.06,-0.151,0.294",
     {{L"latitude_of_origin", L"0"},
      {L"central_meridian", L"24"},
      {L"scale_factor", L"0.9996"},
      {L"false_easting", L"500000"},
      {L"false_northing", L"0"}}},
    {L"Transverse_Mercator_OSTN02", L"UK/OSGB 1936/British National Grid OSTN02", L"OSGB 1936", L"Airy 1830",
     L"6377563.396", L"299.3249646", L"375,-111,431,0,0,0,0",
     {{L"latitude_of_origin", L"49"},
      {L"central_meridian", L"-2"},
      {L"scale_factor", L"0.9996012717"},
      {L"false_easting", L"400000"},
      {L"false_northing", L"-100000"}},
     L"UNIT[\"Radians\",1]", L"Long", L"Lat", L"VERT_DATUM[\"Ellipsoid\",2002]", L"Ortho height"},
};

// The result nests as COMPD_CS[PROJCS[GEOGCS[DATUM, PRIMEM, UNIT, axes], PROJECTION, parameters,
// UNIT, axes], VERT_CS[...]]. Fields go in unescaped, so a table text must not break the quoting
// or bracket balance around it.
std::wstring Compose(const Template& t) {
    std::wstring wkt = L"COMPD_CS[\"";
    wkt += t.name;
    wkt += L"\",PROJCS[\"\",GEOGCS[\"\",DATUM[\"";
    wkt += t.datum;
    wkt += L"\",SPHEROID[\"";
    wkt += t.spheroid;
    wkt += L"\",";
    wkt += t.semiMajorAxis;
    wkt += L",";
    wkt += t.inverseFlattening;
    wkt += L"] ,TOWGS84[";
    wkt += t.toWgs84;
    // The two brackets close TOWGS84 and DATUM, which makes PRIMEM a member of GEOGCS.
    wkt += L"]],PRIMEM[\"Greenwich\",0],";
    wkt += t.angularUnit;
    wkt += L",AXIS[\"";
    wkt += t.longitudeAxis;
    wkt += L"\",East],AXIS[\"";
    wkt += t.latitudeAxis;
    // Closes the axis and GEOGCS, so PROJECTION and the parameters belong to PROJCS.
    wkt += L"\",North]],PROJECTION[\"";
    wkt += t.className;
    wkt += L"\"],";
    for (const Parameter& p : t.parameters) {
        // Stops at the first unused slot; a row with eleven parameters ends by the array bound
        // instead.
        if (p.name == nullptr)
            break;
        wkt += L"PARAMETER[\"";
        wkt += p.name;
        wkt += L"\",";
        wkt += p.value;
        wkt += L"],";
    }
    // The linear unit follows the last parameter directly. BuildProjectionTemplate relies on this
    // to find the end of the parameter list, so nothing containing "UNIT" may be written in
    // between.
    wkt += L"UNIT[\"Meters\",1],AXIS[\"East\",East],AXIS[\"North\",North]],VERT_CS[\"\",";
    wkt += t.verticalDatum;
    wkt += L",UNIT[\"Meters\",1],AXIS[\"";
    wkt += t.heightAxis;
    // Closes the axis, VERT_CS and COMPD_CS.
    wkt += L"\",Up]]]";
    return wkt;
}

// The text of one parameter, from its PARAMETER[" up to and including the "]," after it.
std::wstring ParameterText(const std::wstring& block, const wchar_t* name) {
    // 11 is the length of PARAMETER[" in front of the name. A match nearer to the start than that
    // cannot be a parameter, and at - 11 would wrap around as an unsigned value.
    const size_t at = block.find(name);
    if (at == std::wstring::npos || at < 11)
        return {};
    // The search needs a comma after the bracket, which Compose writes after the last parameter
    // too.
    const size_t end = block.find(L"],", at);
    if (end == std::wstring::npos)
        return {};
    // For a block starting with PARAMETER["false_easting",5000000], the name is at 11 and the
    // bracket at 33, so 35 characters from 0 are returned, comma included.
    return block.substr(at - 11, end + 2 - (at - 11));
}

} // namespace

// Knows table rows only: Krovak or "Latitude/Longitude" gives an empty string here, and callers
// that need those must use BuildProjectionTemplate.
std::wstring ProjectionTemplate(const std::wstring& className) {
    for (const Template& t : kTemplates)
        if (className == t.className)
            return Compose(t);
    return {};
}

std::wstring BuildProjectionTemplate(const std::wstring& className) {
    // Handled before the lookup, as this choice has no projection and no row in the table.
    if (className == kLatitudeLongitude)
        return kDefaultSystemWkt;
    std::wstring key = className;
    // The key must be a className of the table. The borrowed example keeps that row's system name,
    // datum and ellipsoid, so these three classes start from "USA/NAD83/Alaska (Zone 1)".
    if (className == L"Hotine_Oblique_Mercator" || className == L"Krovak" || className == L"Oblique_Mercator_HD72")
        key = L"Oblique_Mercator_83";
    else if (className == L"Lambert_Conformal_Conic_2SP_Belgium")
        key = L"Lambert_Conformal_Conic_2SP";
    std::wstring wkt = ProjectionTemplate(key);
    // Either no row was found or the class has its own, and then the text is already final.
    if (wkt.empty() || key == className)
        return wkt;
    // The Belgian class name contains its own key, so the replacement has to continue behind the
    // inserted text and not scan it again.
    wkt = ReplaceAll(wkt, key, className);
    if (className == L"Krovak") {
        // Looking for PARAMETER first skips the angular UNIT inside GEOGCS; the next UNIT is then
        // the linear one behind the parameters. A missing PARAMETER passes npos on and leaves the
        // text unchanged.
        const size_t parameter = wkt.find(L"PARAMETER");
        const size_t unit = parameter == std::wstring::npos ? parameter : wkt.find(L"UNIT", parameter);
        // Goes in behind false_northing as the seventh parameter; its trailing comma separates it
        // from UNIT.
        if (unit != std::wstring::npos)
            wkt.insert(unit, L"PARAMETER[\"pseudo_standard_parallel_1\",0],");
    } else if (className == L"Oblique_Mercator_HD72") {
        const size_t parameter = wkt.find(L"PARAMETER");
        const size_t unit = parameter == std::wstring::npos ? parameter : wkt.find(L"UNIT", parameter);
        if (unit != std::wstring::npos) {
            // Spans all six parameters with their commas, up to but not including UNIT.
            const std::wstring block = wkt.substr(parameter, unit - parameter);
            const std::wstring easting = ParameterText(block, L"false_easting");
            const std::wstring northing = ParameterText(block, L"false_northing");
            // Only the two offsets remain, easting 5000000 before northing -5000000; the centre,
            // azimuth and scale are dropped. If either is not found, the full list stays rather
            // than a partial one.
            if (!easting.empty() && !northing.empty())
                wkt.replace(parameter, unit - parameter, easting + northing);
        }
    }
    return wkt;
}

} // namespace coordsys
