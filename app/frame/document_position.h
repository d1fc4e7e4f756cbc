// The job document as the forms read positions and distances: the current fix, the job's
// coordinate system, the display unit and the user's angle format.
#pragma once

#include "app/forms/local_pos_page.h"
#include "app/frame/coordinate_text.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"

// The document as the local position page reads it.
class DocumentPosition : public LocalPositionSource {
public:
    explicit DocumentPosition(CKVBDoc& document) : document_(document) {}
    bool IsPositionValid() override { return document_.IsPositionValid(); }
    bool GetCurrentFix(double& x, double& y, double& z, GpsPositionRecord& record) override {
        return document_.GetCurrentFix(x, y, z, record);
    }
    bool IsGeographic() override { return document_.CoordSystem().IsGeographic(); }
    double MetresToLinearUnit(double metres) override { return document_.CoordSystem().MetresToLinearUnit(metres); }
    double MetresToDistUnits(double metres) override { return document_.MetresToDistUnits(metres); }
    std::wstring FormatGeoAngle(double degrees, wchar_t positive, wchar_t negative) override {
        return ::FormatGeoAngle(degrees, positive, negative);
    }
    std::wstring FormatDirectedDistance(double value, wchar_t positive, wchar_t negative) override {
        return ::FormatDirectedDistance(value, positive, negative);
    }
    std::wstring ShortUnitLabel() override {
        const CKVBApp* app = GetKVBApp();
        return app != nullptr ? app->ShortUnitName : L"m";
    }

private:
    CKVBDoc& document_;
};
