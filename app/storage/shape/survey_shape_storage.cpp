/*
 * Keeps the satellite readings of a point layer in a second table whose row i belongs to feature
 * i, while the base class handles the shapefile itself. Changes arrive through the protected
 * overrides, which append, delete or cut rows so that both tables keep the same numbering.
 * KeepsGps decides from the layer type and the disk whether there is a table to change;
 * hasGpsTable_, set by Open, decides whether ReadAttributes looks for one. The write path and the
 * read path address fields by number, so both depend on the order of kGpsFields.
 */
#include "app/storage/shape/survey_shape_storage.h"

#include "platform/files/file_ops.h"

namespace {

struct GpsField {
    const wchar_t* name;
    char type;
    int width;
    int decimals;
};

// The position in this list is the field number used by AppendSideRecord and ReadAttributes:
// Latitude is 0, Year is 12, Antenna is 20. Moving or inserting an entry means renumbering both
// methods, and tables already on disk would be read into the wrong members.
const GpsField kGpsFields[SurveyShapeStorage::kGpsFieldCount] = {
    {L"Latitude", 'N', 13, 8}, {L"Longitude", 'N', 13, 8}, {L"Height", 'N', 10, 3},    {L"DeltaX", 'N', 12, 3},
    {L"DeltaY", 'N', 12, 3},   {L"DeltaZ", 'N', 12, 3},    {L"Satellites", 'N', 2, 0}, {L"PDOP", 'N', 5, 1},
    {L"Status", 'N', 1, 0},    {L"GLONASS", 'L', 1, 0},    {L"HRMS", 'N', 7, 3},       {L"VRMS", 'N', 7, 3},
    {L"Year", 'N', 4, 0},      {L"Month", 'N', 2, 0},      {L"Day", 'N', 2, 0},        {L"Hour", 'N', 2, 0},
    {L"Minute", 'N', 2, 0},    {L"Second", 'N', 2, 0},     {L"Millisec", 'N', 3, 0},   {L"Occupation", 'N', 6, 0},
    {L"Antenna", 'N', 6, 3},   {L"Slant", 'L', 1, 0},      {L"Distance", 'N', 10, 3},  {L"Bearing", 'N', 6, 1},
};

} // namespace

SurveyShapeStorage::SurveyShapeStorage(const std::wstring& path)
    : ShapeStorage(path), gpsTable_(ReplaceExtensionOf(path, L".gps")) {}

SurveyShapeStorage::~SurveyShapeStorage() {
    // Called here because gpsTable_ still exists and virtual calls still reach the overrides of
    // this class; in the base destructor neither would hold.
    CloseAll();
}

int SurveyShapeStorage::Create(int geometryKind, int hasZ) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (geometryKind == kGeometryPoint) {
        std::vector<std::wstring> names;
        std::vector<char> types;
        std::vector<int> widths;
        std::vector<int> decimals;
        for (const GpsField& field : kGpsFields) {
            names.emplace_back(field.name);
            types.push_back(field.type);
            widths.push_back(field.width);
            decimals.push_back(field.decimals);
        }
        // The GPS table comes first, so a failure here returns before any part of the shapefile is
        // created.
        if (!gpsTable_.Create(0) || !gpsTable_.AddFields(names, types, widths, decimals))
            return 0;
        gpsTable_.Close();
    }
    return ShapeStorage::Create(geometryKind, hasZ);
}

int SurveyShapeStorage::Open() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Cleared first, so a failed opening or a line layer does not keep the answer of an earlier
    // one.
    hasGpsTable_ = false;
    if (!ShapeStorage::Open())
        return 0;
    if (GetGeometryType() != kGeometryPoint)
        return 1;
    // A missing or unreadable GPS table does not fail the job: it opens, and HasGpsTable answers
    // false. The table is opened read-only until the first append asks for more.
    hasGpsTable_ = gpsTable_.Open(true, false, 0) == 1;
    return 1;
}

bool SurveyShapeStorage::KeepsGps() {
    // 1, 11 and 21 are the shapefile's Point, PointZ and PointM types. The disk is asked on each
    // call, so the answer does not depend on hasGpsTable_ or on the table being open.
    return shapeFile_.GetShapeType() == 1 || shapeFile_.GetShapeType() == 11 || shapeFile_.GetShapeType() == 21
               ? files::FileExists(gpsTable_.GetPath())
               : false;
}

void SurveyShapeStorage::SideFiles(std::vector<std::wstring>& paths) {
    if (KeepsGps())
        paths.push_back(gpsTable_.GetPath());
}

int SurveyShapeStorage::AppendSideRecord(const GpsData* data) {
    // A point job whose ".gps" table is missing keeps no survey records.
    if (!KeepsGps())
        return 1;
    // Open for writing through a run of appends, as the shapefile and its table are.
    if ((!gpsTable_.IsOpen() || gpsTable_.IsReadOnly()) && !gpsTable_.Open(false, false, 0))
        return 0;
    // The row is added before the data is looked at, so a point without GPS data still takes a row
    // and later rows stay level with their features.
    if (!gpsTable_.AppendRecord())
        return 0;
    if (data != nullptr) {
        // A value too wide for its field stays blank (the setter writes nothing).
        const GpsData& d = *data;
        const double doubles[] = {d.latitude, d.longitude, d.altitude, d.deltaX, d.deltaY, d.deltaZ};
        for (int k = 0; k < 6; ++k)
            gpsTable_.SetDouble(k, doubles[k]);
        gpsTable_.SetInt(6, d.satellites);
        gpsTable_.SetDouble(7, d.pdop);
        gpsTable_.SetInt(8, d.status);
        gpsTable_.SetLogical(9, d.glonass);
        gpsTable_.SetDouble(10, d.hrms);
        gpsTable_.SetDouble(11, d.vrms);
        const int parts[] = {d.year, d.month, d.day, d.hour, d.minute, d.second, d.millisecond, d.occupationTime};
        // Eight whole numbers fill fields 12 to 19: k = 0 writes Year to 12 and k = 7 writes
        // Occupation to 19.
        for (int k = 0; k < 8; ++k)
            gpsTable_.SetInt(12 + k, parts[k]);
        gpsTable_.SetDouble(20, d.antennaHeight);
        gpsTable_.SetLogical(21, d.antennaSlant);
        gpsTable_.SetDouble(22, d.offsetDistance);
        gpsTable_.SetDouble(23, d.offsetBearing);
    }
    return gpsTable_.Commit();
}

int SurveyShapeStorage::DeleteSideRecords(const std::vector<int>& features, ReplaceSet& packs) {
    if (!KeepsGps())
        return 1;
    if (!gpsTable_.Open(false, false, 0))
        return 0;
    int result = 1;
    // Deleting only marks a row and the count stays until Close, so the numbers in features remain
    // valid through the loop. Numbers past the last row are skipped, as a shorter table has
    // nothing to delete there.
    for (int i : features)
        if (i < gpsTable_.GetRecordCount() && !gpsTable_.DeleteRecord(i))
            result = 0;
    // The replace set is passed on only when every deletion succeeded. The table is closed in
    // either case.
    if (!gpsTable_.Close(result ? &packs : nullptr))
        result = 0;
    return result;
}

int SurveyShapeStorage::CutSideFilesTo(int count) {
    // A table already open for writing is cut in place and left open, so a run of appends can go
    // on. With 7 rows and a count of 5 it drops two; with 5 rows or fewer it is left as it is.
    if (gpsTable_.IsOpen() && !gpsTable_.IsReadOnly())
        return count >= gpsTable_.GetRecordCount() || gpsTable_.CutTo(count);
    // Looks read-only first, so that the table is opened for writing only when it has rows to cut.
    if (!KeepsGps() || !gpsTable_.Open(true, false, 0) || gpsTable_.GetRecordCount() <= count) {
        gpsTable_.Close();
        return 1;
    }
    const int cut = gpsTable_.Open(false, false, 0) && gpsTable_.CutTo(count) ? 1 : 0;
    // Close stands first in the condition so that it runs even when the cut failed.
    return gpsTable_.Close() && cut ? 1 : 0;
}

void SurveyShapeStorage::CloseSideFiles() {
    gpsTable_.Close();
}

int SurveyShapeStorage::ReadAttributes(int feature, AttributeValue* values, GpsData* data) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!ShapeStorage::ReadAttributes(feature, values, nullptr))
        return 0;
    // Without a GPS row the call still succeeds and leaves data as the caller passed it, so the
    // caller must set its own defaults.
    if (data == nullptr || !hasGpsTable_ || !gpsTable_.SelectRecord(feature))
        return 1;
    GpsData& d = *data;
    double* doubles[] = {&d.latitude, &d.longitude, &d.altitude, &d.deltaX, &d.deltaY, &d.deltaZ};
    for (int k = 0; k < 6; ++k)
        *doubles[k] = gpsTable_.GetDouble(k);
    d.satellites = gpsTable_.GetInt(6);
    d.pdop = static_cast<float>(gpsTable_.GetDouble(7));
    d.status = gpsTable_.GetInt(8);
    d.glonass = gpsTable_.GetLogical(9) != 0;
    d.hrms = static_cast<float>(gpsTable_.GetDouble(10));
    d.vrms = static_cast<float>(gpsTable_.GetDouble(11));
    uint16_t* parts[] = {&d.year, &d.month, &d.day, &d.hour, &d.minute, &d.second, &d.millisecond};
    for (int k = 0; k < 7; ++k)
        *parts[k] = static_cast<uint16_t>(gpsTable_.GetInt(12 + k));
    // Read apart from the 16-bit parts: the field holds six digits, and 999999 would not fit in a
    // uint16_t.
    d.occupationTime = gpsTable_.GetInt(19);
    d.antennaHeight = gpsTable_.GetDouble(20);
    d.antennaSlant = gpsTable_.GetLogical(21) != 0;
    d.offsetDistance = gpsTable_.GetDouble(22);
    d.offsetBearing = gpsTable_.GetDouble(23);
    return 1;
}
