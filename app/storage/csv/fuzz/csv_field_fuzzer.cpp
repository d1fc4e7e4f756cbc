// Hands arbitrary text to every column token's parser (then formats the parsed records through
// every token), to the survey record's coordinate and GPS-field readers and to the coordinate
// columns' point readers. What a token prints, read back by the same token, prints the same: an
// export re-imported gives the file it came from.
#include "app/storage/csv/csv_field_schema.h"
#include "app/storage/csv/csv_token.h"
#include "app/storage/csv/survey_storage.h"
#include "platform/text/code_page.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Every title the export set knows: the survey columns (which the set shares, but for GLONASS and
// Antenna slant, found as NotUsed) and the exchange's own.
std::vector<std::wstring> Titles() {
    std::vector<std::wstring> titles = {L"Id", L"Description", L"Date", L"Time", L"NotUsed"};
    for (const CsvFieldDescriptor& column : SurveyFieldSchema)
        titles.push_back(column.name);
    return titles;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring field = text::AnsiToWide(bytes);
    static const auto tokens = CsvToken::CreatePointExportTokens();
    MapPoint point;
    AttributeValues values{};
    GpsData gps;
    static const std::vector<std::wstring> titles = Titles();
    for (const std::wstring& title : titles)
        tokens->Find(title).Parse(field.data(), field.data() + field.size(), &point, values, &gps);
    wchar_t buffer[CsvToken::kFormatCapacity];
    for (const std::wstring& title : titles)
        tokens->Find(title).Format(buffer, CsvToken::kFormatCapacity, &point, values, &gps);

    for (const std::wstring& title : titles) {
        CsvToken::Token& token = tokens->Find(title);
        std::wstring printed[2];
        std::wstring input = field;
        for (std::wstring& out : printed) {
            MapPoint p;
            AttributeValues v{};
            GpsData g;
            if (!token.Parse(input.data(), input.data() + input.size(), &p, v, &g) ||
                !token.Format(buffer, CsvToken::kFormatCapacity, &p, v, &g))
                break;
            out = input = buffer;
        }
        if (!printed[1].empty() && printed[0] != printed[1])
            std::abort();
    }

    MapPoint survey;
    ParseSurveyCoordinates(bytes.c_str(), survey);
    ParseSurveyGpsFields(field, gps);
    FormatSurveyRecord(field, field, survey, &gps);
    for (const CsvFieldDescriptor& column : SurveyFieldSchema)
        if (column.pointReader != nullptr)
            column.pointReader(point, field);
    return 0;
}
