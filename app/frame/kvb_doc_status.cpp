// The status commands: the GNSS status sheet (local position, sky plot, signal bars) and the
// receiver's satellite tracking dialog, during which the view's tick waits.
#include "app/config/gps_status_sheet.h"
#include "app/frame/coordinate_text.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/resource_ids.h"

namespace {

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

} // namespace

void CKVBDoc::RegisterStatusCommands() {
    OnCommand(ID_STATUS, [this] { OnStatus(); });
    OnCommand(ID_GPS_STATUS, [this] { OnGpsStatus(); });
}

void CKVBDoc::OnStatus() {
    DocumentPosition position(*this);
    CGpsStatusSheet sheet(position, Receiver(), L"");
    sheet.DoModal();
}

void CKVBDoc::OnGpsStatus() {
    ready = 0;
    CGpsStatusDlg dialog(Receiver());
    dialog.DoModal();
    ready = 1;
}
