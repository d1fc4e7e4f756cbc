// The storage of a survey job kept as a shapefile: a shapefile storage that keeps, for a point
// layer, the GPS data of every point in a second dBASE table beside it (".gps", 24 fields, row i
// for feature i). The ".gps" row is part of each change: when it cannot be written the point is
// not added, a point without GPS data gets a blank row, and a value too wide for its field is left
// blank rather than refusing the point.
#pragma once

#include "app/storage/shape/shape_storage.h"

class SurveyShapeStorage : public ShapeStorage {
public:
    static constexpr int kGpsFieldCount = 24;

    explicit SurveyShapeStorage(const std::wstring& path);
    ~SurveyShapeStorage() override;

    int Create(int geometryKind, int hasZ) override;
    int Open() override;
    int ReadAttributes(int feature, AttributeValue* values, GpsData* data) override;

    const std::wstring& GetGpsPath() const { return gpsTable_.GetPath(); }
    bool HasGpsTable() const { return hasGpsTable_; }

protected:
    void SideFiles(std::vector<std::wstring>& paths) override;
    int AppendSideRecord(const GpsData* data) override;
    int DeleteSideRecords(const std::vector<int>& features, ReplaceSet& packs) override;
    int CutSideFilesTo(int count) override;
    void CloseSideFiles() override;

private:
    bool KeepsGps();

    CDbfFile gpsTable_;
    bool hasGpsTable_ = false;
};
