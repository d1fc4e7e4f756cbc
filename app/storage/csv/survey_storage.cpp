/*
 * Stores each survey point as one comma-separated line and reads it back by position: id,
 * description, three coordinates, then an optional GPS block. Loading parses just the coordinates
 * and remembers the line's offset; ReadAttributes later returns to that offset for the texts and
 * GPS values. Column titles are checked for presence but do not steer the reading, so the
 * formatter, both parsers and the column order set up in Create have to change together.
 */
#include "app/storage/csv/survey_storage.h"

#include "app/storage/csv/fix_status.h"
#include "platform/text/format.h"
#include "platform/text/parse.h"
#include "platform/text/scan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Judged from the values alone, for each point: (12.5, 48.1) passes and prints as
// 12.50000000,48.10000000, while (500000, 5300000) fails and prints with 3 decimals. The upper
// bound of 360 admits longitudes counted eastward from 0 as well as signed ones. A NaN fails the
// comparisons.
bool IsGeographicLooking(const MapPoint& p) {
    return p.x >= -180 && p.x <= 360 && p.y >= -90 && p.y <= 90;
}

} // namespace

std::wstring FormatSurveyRecord(const std::wstring& id, const std::wstring& description, const MapPoint& point,
                                const GpsData* data) {
    const bool geographic = IsGeographicLooking(point);
    std::wstring record = text::Format(geographic ? L"%ls,%ls,%.8lf,%.8lf,%.3lf" : L"%ls,%ls,%.3lf,%.3lf,%.3lf",
                                       id.c_str(), description.c_str(), point.x, point.y, point.z);
    // Without a fix the line ends after five fields; reading it back leaves the GPS values at
    // their defaults.
    if (data == nullptr || data->status < 1)
        return record;
    const GpsData& d = *data;
    // Twelve fields here and twelve in the next call follow the first five, in the order in which
    // ParseSurveyGpsFields scans them.
    record += text::Format(L",%.8lf,%.8lf,%.3lf,%.3lf,%.3lf,%.3lf,%d,%.1f,%ls,%ls,%.3f,%.3f", d.latitude, d.longitude,
                           d.altitude, d.deltaX, d.deltaY, d.deltaZ, d.satellites, static_cast<double>(d.pdop),
                           FixStatusName(d.status), d.glonass ? L"Y" : L"N", static_cast<double>(d.hrms),
                           static_cast<double>(d.vrms));
    record += text::Format(L",%d,%d,%d,%d,%d,%d,%d,%d,%.3lf,%d,%.3lf,%.1lf", int{d.year}, int{d.month}, int{d.day},
                           int{d.hour}, int{d.minute}, int{d.second}, int{d.millisecond}, d.occupationTime,
                           d.antennaHeight, d.antennaSlant ? 1 : 0, d.offsetDistance, d.offsetBearing);
    return record;
}

// Takes the text after the second comma, so it starts with the coordinates. The record is reset
// first, so nothing from an earlier point survives a short line.
void ParseSurveyGpsFields(const std::wstring& fields, GpsData& data) {
    data = GpsData{};
    // An empty Status or GLONASS field would stop the scan: give it a blank to read.
    std::wstring rest;
    rest.reserve(fields.size() + 8);
    for (size_t i = 0; i < fields.size(); ++i) {
        rest += fields[i];
        if (fields[i] == L',' && i + 1 < fields.size() && fields[i + 1] == L',') {
            rest += L' ';
            rest += fields[++i];
        }
    }
    // Scanned only to step over the coordinates; their values are dropped here.
    double x = 0, y = 0, z = 0;
    // Room for the 250 characters the scan's width allows, plus the terminator.
    wchar_t status[251] = {}, glonass[251] = {};
    // The scan's %d stores an int, but the date and time members are 16 bits wide, so the values
    // land here first and are copied across afterwards.
    int date[7] = {};
    int slant = 0;
    text::Scan(rest.c_str(),
               L"%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%d,%f,%250[^,],%250[^,],%f,%f,%d,%d,%d,%d,%d,%d,%d,%d,%lf,%d,%lf,"
               L"%lf",
               &x, &y, &z, &data.latitude, &data.longitude, &data.altitude, &data.deltaX, &data.deltaY, &data.deltaZ,
               &data.satellites, &data.pdop, status, glonass, &data.hrms, &data.vrms, &date[0], &date[1], &date[2],
               &date[3], &date[4], &date[5], &date[6], &data.occupationTime, &data.antennaHeight, &slant,
               &data.offsetDistance, &data.offsetBearing);
    data.status = FixStatusFromName(status);
    data.glonass = glonass[0] == L'Y';
    // Same order as the date[] slots in the scan: year to millisecond.
    uint16_t* const members[] = {&data.year,   &data.month,  &data.day,        &data.hour,
                                 &data.minute, &data.second, &data.millisecond};
    for (int i = 0; i < 7; ++i)
        *members[i] = static_cast<uint16_t>(date[i]);
    data.antennaSlant = slant != 0;
}

// Reads three numbers from the start of the text, with a comma required directly after the first
// two. What follows the third is not looked at, so "1.5,2,3,48.1" gives (1.5, 2, 3) and the GPS
// block may follow. An empty field, an infinity or a NaN fails, and the point is assigned only
// once all three numbers are good.
bool ParseSurveyCoordinates(const char* fields, MapPoint& point) {
    double values[3];
    const char* at = fields;
    for (int i = 0; i < 3; ++i) {
        const char* end = nullptr;
        values[i] = text::StrToD(at, &end);
        if (end == at || !std::isfinite(values[i]))
            return false;
        at = end;
        if (i < 2) {
            if (*at != ',')
                return false;
            ++at;
        }
    }
    point = {values[0], values[1], values[2]};
    return true;
}

SurveyStorage::SurveyStorage(const std::wstring& path) : CsvStorage(path) {}

int SurveyStorage::Create(int geometryKind, int hasZ) {
    CriticalSection::Lock lock(lock_);
    if (!CsvStorage::Create(geometryKind, hasZ) || !AddField(kFieldText, L"Id", 0, 0) ||
        !AddField(kFieldText, L"Description", 0, 0))
        return 0;
    // Coordinates go before GPS columns, matching the order in which FormatSurveyRecord writes
    // them. HasColumn keeps a title that is already present from being added twice.
    for (int kind : {CsvFieldDescriptor::Coordinate, CsvFieldDescriptor::GpsDataColumn})
        for (const CsvFieldDescriptor& row : SurveyFieldSchema)
            if (row.kind == kind && !HasColumn(row.name) && !AddField(kFieldText, row.name.c_str(), 0, 0))
                return 0;
    return 1;
}

bool SurveyStorage::LoadRecords() {
    // One missing column fails the load before any record is read.
    for (int kind : {CsvFieldDescriptor::GpsDataColumn, CsvFieldDescriptor::Coordinate})
        for (const CsvFieldDescriptor& row : SurveyFieldSchema)
            if (row.kind == kind && !HasColumn(row.name))
                return false;
    std::string line;
    int64_t offset = 0;
    while (file_.ReadLine(line, offset)) {
        // The same limit is passed to Decode in ReadAttributes.
        if (line.size() > static_cast<size_t>(kMaxLine))
            line.resize(kMaxLine);
        const size_t first = line.find(',');
        const size_t second = first == std::string::npos ? first : line.find(',', first + 1);
        MapPoint point;
        // A line with fewer than two commas or bad coordinates is passed over without failing the
        // load, so a feature index counts accepted records, not lines of the file.
        if (second != std::string::npos && ParseSurveyCoordinates(line.c_str() + second + 1, point))
            AddRecord(point, offset);
    }
    return true;
}

int SurveyStorage::AddPoint(const MapPoint& point, const AttributeValue* values, const GpsData* data) {
    return AppendPoint(point, values, data);
}

bool SurveyStorage::AppendRecord(const MapPoint& point, const AttributeValue* values, const GpsData* data) {
    // Of the attribute slots, only 0 and 1 reach the file, as the first two fields.
    return file_.Write(FormatSurveyRecord(FieldValue(values, 0), FieldValue(values, 1), point, data));
}

int SurveyStorage::ReadAttributes(int feature, AttributeValue* values, GpsData* data) {
    CriticalSection::Lock lock(lock_);
    if (feature < 0 || feature >= static_cast<int>(points_.size()))
        return 0;
    std::string bytes;
    bool ended = false;
    if (!file_.ReadLineAt(points_[feature].offset, bytes, &ended))
        return 0;
    const std::wstring line = CsvFile::Decode(bytes, kMaxLine);
    if (line.empty())
        return 0;
    std::wstring id, description, rest;
    const size_t first = line.find(L',');
    const size_t second = first == std::wstring::npos ? first : line.find(L',', first + 1);
    if (second != std::wstring::npos) {
        if (second + 1 == line.size() && !ended)
            return 0; // the record stops at its second comma
        // For "7,Tree,1,2,3" the commas are at 1 and 6, giving id "7", description "Tree" and rest
        // "1,2,3". Both texts are cut to the length an attribute holds.
        id = line.substr(0, std::min<size_t>(first, kAttributeTextLength));
        description = line.substr(first + 1, std::min<size_t>(second - first - 1, kAttributeTextLength));
        rest = line.substr(second + 1);
    }
    // Either output may be null, and both stay untouched when the method has returned 0 above.
    if (data != nullptr)
        ParseSurveyGpsFields(rest, *data);
    if (values != nullptr) {
        SetAttributeText(values[0], id);
        SetAttributeText(values[1], description);
    }
    return 1;
}

// Uses the ordinary reader, so a rewrite gets the texts with the same length limit.
bool SurveyStorage::ReadForRewrite(int feature, AttributeValue* values, GpsData* data) {
    return ReadAttributes(feature, values, data) != 0;
}
