// A survey job stored as a shapefile: a map whose one vector layer is a SurveyShapeLayer over the
// job's ".shp" (with its ".gps" table for a point job). The job's coordinate system is kept in a
// one-line ".wkt" file beside it, the layer's in the usual ".prj".
#pragma once

#include "app/map/map.h"
#include "app/map/vector_layer.h"
#include "app/storage/shape/survey_shape_storage.h"

class SurveyShapeLayer : public VectorLayer {
public:
    explicit SurveyShapeLayer(const std::wstring& path) : storage_(path) {}

    std::wstring GetName() override { return storage_.GetTitle(); }
    std::wstring GetFileName() override { return storage_.GetFileName(); }
    std::wstring GetCoordinateSystem() override { return storage_.GetCoordinateSystem(); }
    VectorStorage* GetStorage() override { return &storage_; }
    SurveyShapeStorage& Storage() { return storage_; }

private:
    SurveyShapeStorage storage_;
};

class SurveyShapeFile : public Map {
public:
    // The geometry kind (1 point, 2 line, 3 area) a new job file gets; 0 for a job to open.
    explicit SurveyShapeFile(int geometryKind);

    // Opens the job's shapefile as the map's layer and reads the job's WKT from its ".wkt".
    int Open(const std::wstring& path) override;
    // The map's WKT, written to the job's ".wkt" and its layer's ".prj" once the job has its layer.
    int SetCoordinateSystem(const std::wstring& wkt) override;
    // Creates the job files (with heights) and writes the map's WKT to ".prj" and ".wkt". A job
    // that already holds its layer is not created again: 1 without touching its files.
    int Save(const std::wstring& path) override;
    int SaveAs(const std::wstring& newPath, Map& target, bool ownFolder) override {
        (void)newPath;
        (void)target;
        (void)ownFolder;
        return 0;
    }

    int GetGeometryKind() const { return geometryKind_; }

private:
    int geometryKind_;
};
