/*
 * Builds the two column tables that tie CSV column names to the code converting a coordinate
 * between field text and a map point. The survey table extends the same three coordinate columns
 * that make up the GIS table, so a change to those affects both formats. Reading goes through one
 * shared number parser, while formatting is done per axis.
 */
#include "app/storage/csv/csv_field_schema.h"

#include "platform/text/code_page.h"
#include "platform/text/format.h"
#include "platform/text/parse.h"

#include <cmath>

namespace {

// The longest leading number, 0 when there is none; false for one beyond the range ("1e999"),
// which would put an infinity into the layer's extent.
bool ReadNumber(const std::wstring& field, double& value) {
    std::string ansi = text::WideToAnsi(field);
    if (ansi.size() > 250)
        ansi.resize(250);
    // The value is stored before the check, so after a false return the point already holds the
    // non-finite number and the caller must not use it.
    value = text::Atof(ansi.c_str());
    return std::isfinite(value);
}

bool ReadX(MapPoint& p, const std::wstring& f) {
    return ReadNumber(f, p.x);
}
bool ReadY(MapPoint& p, const std::wstring& f) {
    return ReadNumber(f, p.y);
}
bool ReadZ(MapPoint& p, const std::wstring& f) {
    return ReadNumber(f, p.z);
}
// Six decimals are written, so a finer difference is lost on saving: 46.0000004 becomes
// "46.000000".
std::wstring FormatX(const MapPoint& p) {
    return text::Format(L"%.6lf", p.x);
}
std::wstring FormatY(const MapPoint& p) {
    return text::Format(L"%.6lf", p.y);
}
std::wstring FormatZ(const MapPoint& p) {
    return text::Format(L"%.6lf", p.z);
}

// The initialisers are positional and must follow the member order of the descriptor struct.
std::vector<CsvFieldDescriptor> CoordinateColumns() {
    return {
        {L"X", -1, CsvFieldDescriptor::Coordinate, ReadX, FormatX},
        {L"Y", -1, CsvFieldDescriptor::Coordinate, ReadY, FormatY},
        {L"Z", -1, CsvFieldDescriptor::Coordinate, ReadZ, FormatZ},
    };
}

// X, Y and Z take positions 0 to 2, Latitude 3 and Offset bearing 26. The GPS columns carry null
// function pointers, so check the kind or the pointer before calling through one.
std::vector<CsvFieldDescriptor> SurveyColumns() {
    std::vector<CsvFieldDescriptor> columns = CoordinateColumns();
    for (const wchar_t* name : {L"Latitude",
                                L"Longitude",
                                L"Altitude",
                                L"Delta X ECEF",
                                L"Delta Y ECEF",
                                L"Delta Z ECEF",
                                L"Satellites",
                                L"PDOP",
                                L"Status",
                                L"GLONASS",
                                L"HRMS",
                                L"VRMS",
                                L"Year",
                                L"Month",
                                L"Day",
                                L"Hour",
                                L"Minute",
                                L"Second",
                                L"Millisecond",
                                L"Occupation time",
                                L"Antenna height",
                                L"Antenna slant",
                                L"Offset distance",
                                L"Offset bearing"})
        columns.push_back({name, -1, CsvFieldDescriptor::GpsDataColumn, nullptr, nullptr});
    return columns;
}

} // namespace

// These are filled during dynamic initialisation, so a static object in another source file must
// not read them from its own initialiser.
const std::vector<CsvFieldDescriptor> SurveyFieldSchema = SurveyColumns();
const std::vector<CsvFieldDescriptor> CsvGisFieldSchema = CoordinateColumns();
