// The storage of a plain CSV layer: any header, attribute columns of text (at most 250
// characters) and the three coordinate columns X, Y and Z, written with "%.6lf". A layer created
// with attribute fields gets X, Y and Z behind them with its first point. One record per line: a
// line with fewer fields than the header is dropped, never run on into the next line; the last
// column takes the rest of its line.
#pragma once

#include "app/storage/csv/csv_storage.h"

class CsvGisStorage : public CsvStorage {
public:
    explicit CsvGisStorage(const std::wstring& path);

    int AddPoint(const MapPoint& point, const AttributeValue* values, const GpsData* data) override;
    // Refuses a width above 250.
    int AddField(int type, const wchar_t* name, int width, int decimals) override;
    // Clears all 50 slots, then fills the slot of each attribute column; `data` is ignored.
    int ReadAttributes(int feature, AttributeValue* values, GpsData* data) override;

protected:
    const std::vector<CsvFieldDescriptor>& GetSchema() const override { return CsvGisFieldSchema; }
    bool LoadRecords() override;
    bool AppendRecord(const MapPoint& point, const AttributeValue* values, const GpsData* data) override;
    bool ReadForRewrite(int feature, AttributeValue* values, GpsData* data) override;

private:
    // Splits a record line into one field a column; false for a short line or a field longer
    // than 250 characters.
    bool SplitRecord(const std::string& line, std::vector<std::wstring>& fields) const;
};
