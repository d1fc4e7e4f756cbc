#include "app/frame/kvb_view.h"

#include "app/frame/coordinate_text.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/library_messages.h"
#include "app/frame/static_tables.h"
#include "app/frame/ui_utils.h"
#include "platform/gdi/colour.h"
#include "platform/text/format.h"
#include "platform/ui/resources.h"

#include <cmath>

namespace {

constexpr gdi::ColorRef kGrey = gdi::Rgb(128, 128, 128);
constexpr gdi::ColorRef kPanelBackground = gdi::Rgb(192, 192, 192);

gdi::Font PanelFont() {
    gdi::Font font;
    font.face = L"Arial";
    font.height = -FontPixelHeights.textHeight;
    // Bold DejaVu Sans (every face is drawn with it) runs the fixed columns into each other.
    font.weight = 400;
    return font;
}

int X(float points) {
    return PointsToPixelsX(points);
}
int Y(float points) {
    return PointsToPixelsY(points);
}

} // namespace

std::wstring SolutionLabel(int configType, int solutionType, bool twoLines) {
    if (configType == 0)
        return ui::LoadString(561);
    switch (solutionType) {
    case 1:
        return twoLines ? ui::LoadString(837) : std::wstring();
    case 2:
        return ui::LoadString(133);
    case 3:
        return ui::LoadString(551);
    case 4:
        return ui::LoadString(552);
    case 5:
        return ui::LoadString(553);
    default:
        return {};
    }
}

CKVBView::CKVBView() = default;
CKVBView::~CKVBView() = default;

CKVBDoc* CKVBView::GetKVBDoc() const {
    return dynamic_cast<CKVBDoc*>(GetDocument());
}

void CKVBView::OnInitialUpdate() {
    SetTimer(kTickTimer, 500);
    Tick();
}

void CKVBView::OnTimer(int id) {
    if (id != kTickTimer)
        return;
    CKVBDoc* doc = GetKVBDoc();
    if (doc == nullptr || !doc->ready)
        return;
    Tick();
    Invalidate();
}

void CKVBView::Tick() {
    ++ticks_;
    if (CKVBDoc* doc = GetKVBDoc()) {
        GPSProcess::ThreadHandler& h = doc->Process().Handler();
        valid_ = h.GetPosition(x_, y_, z_, record_);
        filterPassed_ = h.pdopWithinMask.load();
    }
    ShowQueuedLibraryMessages();
}

void CKVBView::OnDraw(gdi::DeviceContext& dc) {
    const ui::Rect client = GetClientRect();
    dc.FillSolidRect(client, gdi::Rgb(255, 255, 255));
    DrawStatusPanel(dc);
    DrawJobName(dc);
    DrawPositionPanel(dc);
}

void CKVBView::DrawStatusPanel(gdi::DeviceContext& dc) {
    CKVBApp* app = GetKVBApp();
    const bool extended = app == nullptr || app->ExtendedGpsStatus;
    ui::Rect panel = GetClientRect();
    panel.bottom = panel.top + (extended ? Y(7.5f) + 2 * FontPixelHeights.textHeight : FontPixelHeights.lineHeight);
    const gdi::Font oldFont = dc.SelectFont(PanelFont());
    const gdi::ColorRef oldBk = dc.SetBkColor(kPanelBackground);
    dc.FillSolidRect(panel, kPanelBackground);
    if (valid_) {
        const int configType = app != nullptr ? app->ConfigType : 1;
        const std::wstring sats = text::Format(L"%d", record_.satellitesUsed);
        const std::wstring pdop = text::Format(L"%ls: %.1lf", L"PDOP", static_cast<double>(record_.pdop));
        const std::wstring label = SolutionLabel(configType, record_.fixStatus, extended);
        const bool showAge = configType != 0 && record_.correctionAge > 0 && record_.fixStatus >= (extended ? 2 : 3) &&
                             record_.fixStatus <= 5;
        const std::wstring age = text::Format(L"%ls: %d %ls", ui::LoadString(534).c_str(), record_.correctionAge,
                                              ui::LoadString(535).c_str());
        const std::wstring unit = app != nullptr ? app->ShortUnitName : L"m";
        CKVBDoc* doc = GetKVBDoc();
        auto toUnits = [doc](float metres) { return doc ? doc->MetresToDistUnits(metres) : metres; };
        if (extended) {
            const int y1 = panel.top + Y(3.0f);
            const int y2 = y1 + Y(1.5f) + FontPixelHeights.textHeight;
            dc.TextOut(X(15.0f), y1, sats);
            if (record_.pdop > 0)
                dc.TextOut(X(33.0f), y1, pdop);
            dc.TextOut(X(3.0f), y2, label);
            if (showAge)
                dc.TextOut(X(33.0f), y2, age);
            dc.TextOut(
                X(82.5f), y1,
                text::Format(L"%ls: %.3lf %ls", ui::LoadString(532).c_str(), toUnits(record_.hrms), unit.c_str()));
            dc.TextOut(
                X(82.5f), y2,
                text::Format(L"%ls: %.3lf %ls", ui::LoadString(533).c_str(), toUnits(record_.vrms), unit.c_str()));
            if (app != nullptr && app->RecRawData)
                dc.TextOut(X(161.25f), y1, L"REC");
        } else {
            const int y = panel.top + FontPixelHeights.textOffset;
            dc.TextOut(X(15.0f), y, sats);
            if (record_.pdop > 0)
                dc.TextOut(X(33.0f), y, pdop);
            dc.TextOut(X(82.5f), y, label);
            if (showAge)
                dc.TextOut(X(117.0f), y, age);
            if (app != nullptr && app->RecRawData)
                dc.TextOut(X(161.25f), y, L"REC");
        }
    } else {
        // No receiver, or one without a fix: say so rather than leave the panel blank.
        const int y = extended ? panel.top + Y(3.0f) : panel.top + FontPixelHeights.textOffset;
        dc.TextOut(X(3.0f), y, ui::LoadString(544));
    }
    dc.SelectFont(oldFont);
    dc.SetBkColor(oldBk);
    statusBottom_ = panel.bottom;
    dc.FillSolidRect(ui::Rect{panel.left, panel.bottom - 1, panel.right, panel.bottom}, kGrey);
}

void CKVBView::DrawJobName(gdi::DeviceContext& dc) {
    CKVBDoc* doc = GetKVBDoc();
    if (doc == nullptr || !doc->jobReady)
        return;
    const std::wstring& path = doc->GetPathName();
    std::wstring name = path.substr(path.rfind(L'\\') + 1);
    const std::size_t dot = name.rfind(L'.');
    name = dot == std::wstring::npos ? std::wstring() : name.substr(0, dot);
    dc.TextOut(X(3.0f), statusBottom_ + Y(3.0f), name);
}

void CKVBView::DrawPositionPanel(gdi::DeviceContext& dc) {
    CKVBApp* app = GetKVBApp();
    const bool twoLines = app == nullptr || app->ShowAltitude;
    const int angleFormat = app != nullptr ? app->AngleFormat : 1;
    const ui::Rect client = GetClientRect();
    ui::Rect panel = client;
    panel.top = twoLines ? client.bottom - 2 * FontPixelHeights.textHeight - Y(7.5f)
                         : client.bottom - FontPixelHeights.lineHeight;
    const gdi::Font oldFont = dc.SelectFont(PanelFont());
    const gdi::ColorRef oldBk = dc.SetBkColor(kPanelBackground);
    dc.FillSolidRect(panel, kPanelBackground);
    CKVBDoc* doc = GetKVBDoc();
    if (valid_ && doc != nullptr) {
        const bool geographic = JobIsGeographic != 0;
        const std::wstring unit = app != nullptr ? app->ShortUnitName : L"m";
        std::wstring first, second;
        if (geographic) {
            first = FormatGeoAngle(y_, L'N', L'S', angleFormat);
            second = FormatGeoAngle(x_, L'E', L'W', angleFormat);
        } else {
            auto d = [&](double v) { return doc->MetresToDistUnits(v * JobUnitMetres); };
            first = text::Format(L"%lc %.3lf %ls", x_ >= 0 ? L'E' : L'W', std::fabs(d(x_)), unit.c_str());
            second = text::Format(L"%lc %.3lf %ls", y_ >= 0 ? L'N' : L'S', std::fabs(d(y_)), unit.c_str());
        }
        const gdi::ColorRef oldText = dc.SetTextColor(filterPassed_ ? gdi::Rgb(0, 0, 0) : kGrey);
        if (twoLines) {
            const int y1 = panel.top + Y(3.0f);
            const int y2 = y1 + Y(1.5f) + FontPixelHeights.textHeight;
            dc.TextOut(X(6.0f), y1, first);
            dc.TextOut(X(6.0f), y2, second);
            const std::wstring height =
                text::Format(L"%.3lf %ls", doc->MetresToDistUnits(z_ * JobUnitMetres), unit.c_str());
            const gdi::Size extent = dc.GetTextExtent(height);
            dc.TextOut(panel.right - X(6.0f) - extent.cx, y1, height);
            if (!filterPassed_) {
                dc.SetTextColor(gdi::Rgb(255, 0, 0));
                const std::wstring filter = ui::LoadString(966);
                dc.TextOut(panel.right - X(6.0f) - dc.GetTextExtent(filter).cx, y2, filter);
            }
        } else {
            const int y = panel.top + FontPixelHeights.textOffset;
            dc.TextOut(X(6.0f), y, first);
            dc.TextOut(X(90.0f), y, second);
        }
        dc.SetTextColor(oldText);
    }
    dc.SelectFont(oldFont);
    dc.SetBkColor(oldBk);
    dc.FillSolidRect(ui::Rect{panel.left, panel.top, panel.right, panel.top + 1}, kGrey);
}
