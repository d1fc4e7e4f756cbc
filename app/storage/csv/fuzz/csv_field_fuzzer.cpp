// Hands arbitrary text to every column token's parser (then formats the parsed records through
// every token), to the survey record's coordinate and GPS-field readers and to the coordinate
// columns' point readers.
#include "app/storage/csv/csv_field_schema.h"
#include "app/storage/csv/csv_token.h"
#include "app/storage/csv/survey_storage.h"
#include "platform/text/code_page.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const wchar_t* const kTitles[] = {L"Id",          L"Description",    L"X",
                                  L"Y",           L"Z",              L"Satellites",
                                  L"PDOP",        L"Status",         L"HRMS",
                                  L"VRMS",        L"Date",           L"Time",
                                  L"Occupation time", L"Latitude",   L"Longitude",
                                  L"Altitude",    L"Delta X ECEF",   L"Delta Y ECEF",
                                  L"Delta Z ECEF", L"Year",          L"Month",
                                  L"Day",         L"Hour",           L"Minute",
                                  L"Second",      L"Millisecond",    L"Antenna height",
                                  L"Offset distance", L"Offset bearing", L"NotUsed"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring field = text::AnsiToWide(bytes);
    static const auto tokens = CsvToken::CreatePointExportTokens();
    MapPoint point;
    AttributeValues values{};
    GpsData gps;
    for (const wchar_t* title : kTitles)
        tokens->Find(title).Parse(field.data(), field.data() + field.size(), &point, values, &gps);
    wchar_t buffer[CsvToken::kFormatCapacity];
    for (const wchar_t* title : kTitles)
        tokens->Find(title).Format(buffer, CsvToken::kFormatCapacity, &point, values, &gps);

    MapPoint survey;
    ParseSurveyCoordinates(bytes.c_str(), survey);
    ParseSurveyGpsFields(field, gps);
    FormatSurveyRecord(field, field, survey, &gps);
    for (const CsvFieldDescriptor& column : SurveyFieldSchema)
        if (column.pointReader != nullptr)
            column.pointReader(point, field);
    return 0;
}
