#include "app/storage/csv/csv_field_schema.h"

#include "platform/text/code_page.h"
#include "platform/text/format.h"

#include <clocale>
#include <cstdlib>

namespace {

double ReadNumber(const std::wstring& field) {
    std::string ansi = text::WideToAnsi(field);
    if (ansi.size() > 250)
        ansi.resize(250);
    // atof rules in the C locale: the longest leading number, 0 when there is none.
    const char* begin = ansi.c_str();
    char* end = nullptr;
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    locale_t previous = uselocale(c);
    const double value = std::strtod(begin, &end);
    uselocale(previous);
    freelocale(c);
    return end == begin ? 0.0 : value;
}

bool Print(std::FILE* file, double value) {
    const std::string text = text::Format("%.6lf", value);
    return std::fputs(text.c_str(), file) >= 0 && !text.empty();
}

bool ReadX(MapPoint& p, const std::wstring& f) {
    p.x = ReadNumber(f);
    return true;
}
bool ReadY(MapPoint& p, const std::wstring& f) {
    p.y = ReadNumber(f);
    return true;
}
bool ReadZ(MapPoint& p, const std::wstring& f) {
    p.z = ReadNumber(f);
    return true;
}
bool WriteX(std::FILE* file, const MapPoint& p) {
    return Print(file, p.x);
}
bool WriteY(std::FILE* file, const MapPoint& p) {
    return Print(file, p.y);
}
bool WriteZ(std::FILE* file, const MapPoint& p) {
    return Print(file, p.z);
}

std::vector<CsvFieldDescriptor> CoordinateColumns() {
    return {
        {L"X", -1, CsvFieldDescriptor::Coordinate, ReadX, WriteX},
        {L"Y", -1, CsvFieldDescriptor::Coordinate, ReadY, WriteY},
        {L"Z", -1, CsvFieldDescriptor::Coordinate, ReadZ, WriteZ},
    };
}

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

const std::vector<CsvFieldDescriptor> SurveyFieldSchema = SurveyColumns();
const std::vector<CsvFieldDescriptor> CsvGisFieldSchema = CoordinateColumns();
