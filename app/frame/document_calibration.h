// The job document as the calibration forms read it.
#pragma once

#include "app/coordsys/calibration_document.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"

// Passes each call straight on to the document or the application and caches nothing, so a changed
// unit or a new fix shows at the next call. The document is held by reference and must outlive
// this object.
class DocumentCalibration : public CalibrationDocument {
public:
    explicit DocumentCalibration(CKVBDoc& document) : document_(document) {}
    bool GetCurrentFix(double& x, double& y, double& z, GpsPositionRecord& record) override {
        return document_.GetCurrentFix(x, y, z, record);
    }
    double MetresToDistUnits(double metres) override { return document_.MetresToDistUnits(metres); }
    double DistUnitsToMetres(double value) override { return document_.DistUnitsToMetres(value); }
    double MetresToLinearUnit(double metres) override { return document_.CoordSystem().MetresToLinearUnit(metres); }
    std::wstring ShortUnitLabel() override {
        const CKVBApp* app = GetKVBApp();
        // Without an application object the label is that of metres.
        return app != nullptr ? app->ShortUnitName : L"m";
    }
    Map* JobMap() override { return &document_.GetJobMap(); }

private:
    CKVBDoc& document_;
};
