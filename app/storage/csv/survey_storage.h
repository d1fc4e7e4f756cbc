// The storage of a survey job: one CSV file holding every logged point with its Id, its
// Description and the 24 values of its GpsData. Header, as Create writes it:
//   Id,Description,X,Y,Z,Latitude,Longitude,Altitude,Delta X ECEF,Delta Y ECEF,Delta Z ECEF,
//   Satellites,PDOP,Status,GLONASS,HRMS,VRMS,Year,Month,Day,Hour,Minute,Second,Millisecond,
//   Occupation time,Antenna height,Antenna slant,Offset distance,Offset bearing
// A point without GPS data (none given, or status 0) is the short record of the first five
// fields; one with GPS data is the long record of all 29. X and Y have 8 decimals when the point
// could be geographic (-180 <= x <= 360 and -90 <= y <= 90), else 3. Attribute slot 0 is the Id,
// slot 1 the Description.
#pragma once

#include "app/storage/csv/csv_storage.h"

class SurveyStorage : public CsvStorage {
public:
    explicit SurveyStorage(const std::wstring& path);

    // A new file with the coordinate system (when set) and the survey header.
    int Create(int geometryKind, int hasZ) override;
    int AddPoint(const MapPoint& point, const AttributeValue* values, const GpsData* data) override;
    // Id and Description into slots 0 and 1; with `data`, the GPS values of a long record (a
    // short record gives a cleared GpsData).
    int ReadAttributes(int feature, AttributeValue* values, GpsData* data) override;

protected:
    const std::vector<CsvFieldDescriptor>& GetSchema() const override { return SurveyFieldSchema; }
    bool LoadRecords() override;
    bool AppendRecord(const MapPoint& point, const AttributeValue* values, const GpsData* data) override;
    bool ReadForRewrite(int feature, AttributeValue* values, GpsData* data) override;
};

// The record line of a survey point, without line end; the Id and Description as given.
std::wstring FormatSurveyRecord(const std::wstring& id, const std::wstring& description, const MapPoint& point,
                                const GpsData* data);
// Reads the 27 fields behind Id and Description of a long record into `data` (cleared first; X,
// Y and Z are dropped); values behind the first field that does not scan stay zero.
void ParseSurveyGpsFields(const std::wstring& fields, GpsData& data);
// Reads x, y and z from the text behind a record's second comma; false unless all three scan.
bool ParseSurveyCoordinates(const char* fields, MapPoint& point);
