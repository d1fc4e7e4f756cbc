/*
 * Calibrates a raster image by reference points: the constructor loads the layer's stored points,
 * keys and stylus change offsets, zoom and point list, and OK hands the list back to the layer. A
 * full redraw goes from Redraw through PaintImage and the draw buffer to DrawBackground, which
 * rebuilds viewport_ from zoom and offsets. Taps, drags and pans convert screen positions to image
 * positions with that viewport, so it must match the picture last drawn. The offsets are in image
 * pixels, so a zoom leaves them alone and keeps the same image point in the centre.
 */
#include "app/coordsys/calibrate_dlg.h"

#include "app/coordsys/ref_point_dialogs.h"
#include "app/map/raster_layer.h"
#include "app/receiver/position/job_coord_system.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/text/code_page.h"
#include "platform/text/format.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_dc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kTemplate = 161;
constexpr int kHint = 162;
constexpr int kVgaMarkers = 355, kMarkers = 160;
// Bounds the WKT: the job's text is cut to it, the layer's text is read into a buffer of this
// size, and the saved text is cut one shorter to leave room for the closing zero.
constexpr std::size_t kWktLength = 2048;

int PixelsX(float points) {
    return gdi::PointsToPixels(points, ui::ScreenDpiX());
}
int PixelsY(float points) {
    return gdi::PointsToPixels(points, ui::ScreenDpiY());
}

bool IsVgaScreen() {
    return ui::ScreenWidth() >= 480 && ui::ScreenHeight() >= 640;
}

// The number an ID reads as, -1 for one that is not a whole number.
long NumericId(const RefPoint& p) {
    // strtol has to stop exactly at the end of the ID for it to count: "12" gives 12 and "007"
    // gives 7, while "12a", "-3" and an empty ID give -1.
    const std::size_t length = strnlen(p.id, sizeof(p.id));
    if (length == 0)
        return -1;
    char* end = nullptr;
    const long value = std::strtol(p.id, &end, 10);
    return end == p.id + length && value >= 0 ? value : -1;
}

} // namespace

// The tolerance is half a marker: at 96 dpi 14.25 points are 19 pixels, halved in whole numbers to
// 9, so a marker drawn from s - 9 is centred on its point.
CCalibrateDlg::CCalibrateDlg(RasterLayer* l, const std::wstring& jobWkt, ui::Window* parent)
    : ui::Dialog(kTemplate, parent), layer(l), tolerance(PixelsX(14.25f) / 2),
      markers_(IsVgaScreen() ? 38 : 19, IsVgaScreen() ? 38 : 19), hintHeight_(PixelsY(15.0f)) {
    wkt = jobWkt.substr(0, kWktLength);
    NormalizePrjWkt(wkt);
    JobCoordSystem system;
    system.SetWkt(wkt, true);
    geographic = system.IsGeographic();
    markers_.AddMasked(ui::LoadBitmapResource(IsVgaScreen() ? kVgaMarkers : kMarkers), gdi::Rgb(255, 0, 255));
    const int count = layer != nullptr ? layer->GetCalibrationPointCount() : 0;
    if (count > 0) {
        points.resize(static_cast<std::size_t>(count));
        std::vector<char> stored(kWktLength, '\0');
        layer->GetCalibration(points.data(), count, stored.data(), static_cast<int>(stored.size()));
        stored.back() = '\0';
        const std::wstring storedWkt = text::AnsiToWide(stored.data());
        if (!storedWkt.empty() && !system.IsSameSystem(storedWkt))
            points.clear(); // in another system; the layer keeps them until OK
    }
    hint_ = ui::LoadString(kHint);
    OnCommand(kZoomIn, [this] { ZoomIn(); });
    OnCommand(kZoomOut, [this] { ZoomOut(); });
}

// Defined here because unique_ptr needs the complete ImageViewport to delete it, and the header
// only declares that type.
CCalibrateDlg::~CCalibrateDlg() = default;

bool CCalibrateDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    const gdi::Rect client = ui::Dialog::GetClientRect();
    area_.Create(this, client, 0);
    area_.Show();
    const int size = PixelsX(13.5f), height = PixelsY(13.5f);
    const int left = client.right - PixelsX(16.5f), top = client.top + PixelsY(7.5f);
    zoomIn_.Create(this, ui::Rect{left, top, left + size, top + height}, kZoomIn, {"PUSHBUTTON"}, L"+");
    const int below = top + height + PixelsY(3.0f);
    zoomOut_.Create(this, ui::Rect{left, below, left + size, below + height}, kZoomOut, {"PUSHBUTTON"}, L"-");
    zoomIn_.Show();
    zoomOut_.Show();
    buffer_ = std::make_unique<DrawBuffer>(this);
    return true;
}

void CCalibrateDlg::OnOK() {
    SaveReferencePoints();
    ui::Dialog::OnOK();
}

void CCalibrateDlg::SaveReferencePoints() {
    if (layer == nullptr)
        return;
    const std::string ansi = text::WideToAnsi(wkt).substr(0, kWktLength - 1);
    layer->SetCalibration(points.empty() ? nullptr : points.data(), static_cast<int>(points.size()), ansi.c_str());
}

void CCalibrateDlg::CentreOf(const gdi::Rect& client, double& x, double& y) const {
    // Exact halves: in whole pixels an odd client size would put the image half a pixel off its
    // top-left corner, and a tap on row 50 would land on row 49.
    x = client.Width() / 2.0 + offsetX;
    y = client.Height() / 2.0 + offsetY;
}

void CCalibrateDlg::DrawBackground(gdi::DeviceContext& dc) {
    gdi::Rect client;
    GetClientRect(client);
    double cx = 0, cy = 0;
    CentreOf(client, cx, cy);
    // Uses the same zoom and centre as the image drawn below, so that hit tests agree with the
    // picture.
    viewport_ = std::make_unique<ImageViewport>(client, zoom, cx, cy);
    if (layer != nullptr)
        layer->DrawImage(dc, client, zoom, cx, cy);
    for (const RefPoint& p : points) {
        const gdi::Point s = viewport_->ImageToScreen(p.x, p.y);
        if (s.x >= 0 && s.x <= client.Width() && s.y >= 0 && s.y <= client.Height())
            markers_.Draw(dc, 0, s.x - tolerance, s.y - tolerance);
    }
}

void CCalibrateDlg::DrawOverlay(gdi::DeviceContext& dc) {
    gdi::Rect client;
    GetClientRect(client);
    const gdi::Rect strip{0, client.bottom - hintHeight_, client.right, client.bottom};
    dc.FillSolidRect(strip, gdi::GetSysColor(gdi::SysButtonFace));
    dc.SetBkMode(gdi::BkMode::Transparent);
    dc.TextOut(0, strip.top + 2, hint_);
}

int CCalibrateDlg::GetClientRect(gdi::Rect& rect) {
    rect = ui::Dialog::GetClientRect();
    return 1;
}

void CCalibrateDlg::PaintImage(gdi::DeviceContext& dc) {
    // The area can be painted before OnInitDialog has made the buffer; it is then plain white.
    dc.FillSolidRect(area_.GetClientRect(), gdi::Rgb(255, 255, 255));
    if (buffer_)
        buffer_->Draw(dc);
}

void CCalibrateDlg::Redraw() {
    if (buffer_)
        buffer_->Reset();
    // Painted at once through the window's context, as the device's update of the window does.
    if (area_.IsCreated()) {
        ui::WindowDC window(area_);
        PaintImage(window.Context());
    }
}

void CCalibrateDlg::ZoomIn() {
    // Sixteen doublings take 1.0 to the limit of 65536. The steps are powers of two, so within the
    // limits zooming in and out again gives exactly the same factor.
    zoom = std::min(zoom * 2.0, kMaxZoom);
    Redraw();
}

void CCalibrateDlg::ZoomOut() {
    zoom = std::max(zoom * 0.5, kMinZoom);
    Redraw();
}

void CCalibrateDlg::PanByKey(int vk) {
    const int stepX = PixelsX(7.5f), stepY = PixelsY(7.5f);
    int dx = 0, dy = 0;
    switch (vk) {
    case ui::VkLeft:
        dx = stepX;
        break;
    case ui::VkRight:
        dx = -stepX;
        break;
    case ui::VkUp:
        dy = stepY;
        break;
    case ui::VkDown:
        dy = -stepY;
        break;
    default:
        return;
    }
    if (!viewport_)
        return;
    int ax = 0, ay = 0, bx = 0, by = 0;
    viewport_->ScreenToImage({0, 0}, ax, ay);
    // Only the difference of the two positions counts, so the viewport's own offset cancels out.
    // At 96 dpi and zoom 2 the left arrow gives dx = 10, five image pixels, and offsetX drops by
    // 5: the view moves left, the picture right.
    viewport_->ScreenToImage({dx, dy}, bx, by);
    offsetX -= bx - ax;
    offsetY -= by - ay;
    if (buffer_) {
        ui::WindowDC window(area_);
        buffer_->Scroll(window.Context(), dx, dy);
    }
}

bool CCalibrateDlg::PreTranslateInput(const ui::InputEvent& event) {
    const int key = event.key;
    const bool zoomKey = key == ui::VkF3 || key == ui::VkF13 || key == ui::VkF4 || key == ui::VkF14;
    // Every key press ends here and none reaches the base class. Arrows pan on the press, so they
    // repeat while held; zoom waits for the release, so one press is one step.
    if (event.kind == ui::InputEvent::KeyDown) {
        if (key == ui::VkReturn)
            OnOK();
        else if (key == ui::VkEscape)
            OnCancel();
        else if (!zoomKey)
            PanByKey(key);
        return true;
    }
    if (event.kind == ui::InputEvent::KeyUp) {
        if (key == ui::VkF3 || key == ui::VkF13)
            ZoomOut();
        else if (key == ui::VkF4 || key == ui::VkF14)
            ZoomIn();
        else if (key >= ui::VkLeft && key <= ui::VkDown)
            Redraw();
        return zoomKey || (key >= ui::VkLeft && key <= ui::VkDown);
    }
    return ui::Dialog::PreTranslateInput(event);
}

bool CCalibrateDlg::OnStylusDown(ui::Point p) {
    last_ = press_ = p;
    if (viewport_)
        viewport_->ScreenToImage(p, pressImageX_, pressImageY_);
    return true;
}

bool CCalibrateDlg::OnStylusMove(ui::Point p) {
    if (buffer_) {
        ui::WindowDC window(area_);
        buffer_->Scroll(window.Context(), p.x - last_.x, p.y - last_.y);
    }
    last_ = p;
    return true;
}

bool CCalibrateDlg::OnStylusUp(ui::Point p) {
    // A movement below the tolerance in both directions is a tap, and it counts where the stylus
    // went down. The Redraw at the end also takes back the small shift OnStylusMove gave the
    // buffer.
    if (std::abs(p.x - press_.x) < tolerance && std::abs(p.y - press_.y) < tolerance) {
        int x = press_.x, y = press_.y;
        if (viewport_)
            viewport_->ScreenToImage(press_, x, y);
        if (EditPointAt(x, y) == 0)
            AddPointAt(x, y);
    } else if (viewport_) {
        int qx = 0, qy = 0;
        viewport_->ScreenToImage(p, qx, qy);
        // Brings the pressed image point under the release point: pressed over image column 50 and
        // released over 70, offsetX drops by 20. OnStylusMove leaves the offsets alone, so both
        // positions come from the same mapping.
        offsetX += pressImageX_ - qx;
        offsetY += pressImageY_ - qy;
    }
    Redraw();
    return true;
}

// Compares in image pixels: with a tolerance of 9, a point at column 100 is hit from 92 to 108.
// The result points into the vector and goes stale once a point is added or removed.
RefPoint* CCalibrateDlg::PickPoint(int x, int y) {
    for (RefPoint& p : points)
        if (std::abs(p.x - x) < tolerance && std::abs(p.y - y) < tolerance)
            return &p;
    return nullptr;
}

int CCalibrateDlg::EditPointAt(int x, int y) {
    RefPoint* point = PickPoint(x, y);
    if (point == nullptr)
        return 0;
    // RemovePoint can erase the record while the dialog is open, so point is not used after
    // DoModal. The 1 is returned whatever the user chose, which keeps a tap on a marker from
    // adding a point.
    CExistRefPointPropertyDlg dialog(point, geographic, this);
    dialog.DoModal();
    return 1;
}

void CCalibrateDlg::AddPointAt(int x, int y) {
    RefPoint point{};
    // One more than the largest numeric ID: counting the points would repeat an ID after a removal.
    long next = 0;
    // A non-numeric ID counts as -1 and so raises nothing: "0", "2" and "A" give 3, and an empty
    // list gives 0.
    for (const RefPoint& p : points)
        next = std::max(next, NumericId(p) + 1);
    const std::string id = text::Format("%ld", next).substr(0, sizeof(point.id) - 1);
    std::memcpy(point.id, id.data(), id.size());
    point.x = x;
    point.y = y;
    if (document != nullptr) {
        GpsPositionRecord fix;
        document->GetCurrentFix(point.X, point.Y, point.height, fix); // with or without a fix
    }
    CNewRefPointPropertyDlg dialog(&point, geographic);
    if (dialog.DoModal() == ui::IdOk)
        points.push_back(point);
}

// Matches by address, not by content, so the record must be one inside the vector. The loop ends
// right after the erase because the iterator is no longer valid.
void CCalibrateDlg::RemovePoint(const RefPoint* record) {
    for (auto it = points.begin(); it != points.end(); ++it)
        if (&*it == record) {
            points.erase(it);
            return;
        }
}
