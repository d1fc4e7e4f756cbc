#include "app/frame/kvb_doc.h"

#include "app/frame/display_units.h"
#include "app/frame/kvb_app.h"
#include "app/frame/resource_ids.h"
#include "platform/files/device_root.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

#include <sys/stat.h>

int FirstNewDocument = 1;
unsigned char JobIsGeographic = 1;
double JobUnitMetres = 1.0;

CKVBDoc::CKVBDoc() : process_(nullptr, &jobSystem_, logStates_, &distanceAzimuth_, areas_, &compass_, &magnetic_) {
    ApplyJobCoordinateSystem();
}

CKVBDoc::~CKVBDoc() {
    process_.Stop();
    truPulse_.Close();
    markerLocator_.Close();
    rd8000_.Close();
    vlocPro_.Close();
}

void CKVBDoc::SetReceiver(std::unique_ptr<GpsCom> driver) {
    process_.Stop();
    receiver_ = std::move(driver);
    process_.Handler().SetReceiver(receiver_.get());
}

bool CKVBDoc::OnNewDocument() {
    if (FirstNewDocument) {
        FirstNewDocument = 0;
        return true;
    }
    // Creating jobs comes with the job storages; until then the empty job stays open.
    return true;
}

bool CKVBDoc::OnOpenDocument(const std::wstring& path) {
    FirstNewDocument = 0;
    ready = 0;
    std::wstring chosen = path;
    if (chosen.empty() && !ui::ChooseFile(false, L"", ui::LoadString(IDS_OPEN_FILTER), L"csv", L"", chosen)) {
        ready = 1;
        return false;
    }
    std::string host;
    struct stat st {};
    if (!files::ToHostPath(chosen, host) || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        ui::MessageBox(ui::FormatMessageText(ui::LoadString(ui::IdsFileOpenFailed), {chosen}));
    } else {
        // No job storage reads this file yet: the empty job stays, as after a failed open.
        ui::MessageBox(ui::FormatMessageText(ui::LoadString(IDS_CANNOT_OPEN_FILE), {chosen}));
    }
    ApplyJobCoordinateSystem();
    ready = 1;
    return true;
}

bool CKVBDoc::ConfirmStopLogging() {
    if (!logStates_[currentSlot].IsActive())
        return true;
    if (ui::MessageBoxById(IDS_STOP_LOGGING, ui::MbYesNo | ui::MbIconQuestion) != ui::IdYes)
        return false;
    StopLogging(1);
    if (logStates_[0].IsActive())
        StopLogging(0);
    return true;
}

void CKVBDoc::StopLogging(int slot) {
    if (slot >= 0 && slot < GPSProcess::kLoggingSlots)
        logStates_[slot].Stop(false);
}

void CKVBDoc::ApplyJobCoordinateSystem() {
    JobIsGeographic = jobSystem_.IsGeographic() ? 1 : 0;
    const double units = jobSystem_.MetresToLinearUnit(1.0);
    JobUnitMetres = units != 0 ? 1.0 / units : 1.0;
}

namespace {
int DistUnitsSetting() {
    const CKVBApp* app = GetKVBApp();
    return units::DistanceIndex(app != nullptr ? app->DistUnits : 0);
}
} // namespace

double CKVBDoc::DistUnitsToMetres(double value) const {
    return value * units::kUnitToMetres[DistUnitsSetting()];
}

double CKVBDoc::MetresToDistUnits(double metres) const {
    return metres * units::kMetresToUnit[DistUnitsSetting()];
}

double CKVBDoc::LongDistUnitsToMetres(double value) const {
    return value * units::kUnitToMetres[units::LongDistanceUnit(DistUnitsSetting())];
}

double CKVBDoc::MetresToLongDistUnits(double metres) const {
    return metres * units::kMetresToUnit[units::LongDistanceUnit(DistUnitsSetting())];
}

double CKVBDoc::MetresToAreaUnits(double squareMetres) const {
    const CKVBApp* app = GetKVBApp();
    return squareMetres * units::kSquareMetresToAreaUnit[units::AreaIndex(app != nullptr ? app->AreaUnits : 0)];
}
