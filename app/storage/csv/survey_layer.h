// The one layer of a survey job: a vector layer over a SurveyStorage on the job file, made and
// destroyed with the layer. It labels its points with their Id (field 0) from the start; its
// other display settings are the vector layer's defaults. Its name and coordinate system are the
// storage's; the coordinate system is changed through the job, never through the layer.
#pragma once

#include "app/map/vector_layer.h"
#include "app/storage/csv/survey_storage.h"

class SurveyLayer : public VectorLayer {
public:
    explicit SurveyLayer(const std::wstring& path) : storage_(path) { labelField = 0; }

    std::wstring GetName() override { return storage_.GetTitle(); }
    std::wstring GetFileName() override { return storage_.GetFileName(); }
    std::wstring GetCoordinateSystem() override { return storage_.GetCoordinateSystem(); }
    int SetCoordinateSystem(const std::wstring&) override { return 0; }
    VectorStorage* GetStorage() override { return &storage_; }
    SurveyStorage& Storage() { return storage_; }

private:
    SurveyStorage storage_;
};
