/*
 * Shows the maps, the position and the text panels, and turns stylus, key and button input into
 * panning, zooming and selection. A half-second timer runs the document's periodic checks and asks
 * for a repaint, but holds off while a paint is running, input is held or the document is not
 * ready. DrawBackground takes one copy of the current fix, and the overlay and its panels read
 * that copy, so it has to run before them. The map centre is either the live position or a fixed
 * point, shifted by the accumulated pan. The status and bottom panels record their inner edges, by
 * which other items place themselves.
 */
#include "app/frame/kvb_view.h"

#include "app/frame/coordinate_text.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/library_messages.h"
#include "app/frame/scale_bar.h"
#include "app/frame/static_tables.h"
#include "app/frame/ui_utils.h"
#include "app/map/vector_layer.h"
#include "app/map/view_transform.h"
#include "platform/gdi/colour.h"
#include "platform/text/format.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_dc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr gdi::ColorRef kGrey = gdi::Rgb(128, 128, 128);
constexpr gdi::ColorRef kPanelBackground = gdi::Rgb(192, 192, 192);

gdi::Font PanelFont() {
    gdi::Font font;
    font.face = L"Arial";
    // In GDI a negative height asks for the height of the characters themselves, without the
    // internal leading that a positive one includes.
    font.height = -FontPixelHeights.textHeight;
    font.weight = 700;
    return font;
}

// Layout sizes are given in points and converted for each axis, so the panels keep their
// proportions on screens of different resolution.
int X(float points) {
    return PointsToPixelsX(points);
}
int Y(float points) {
    return PointsToPixelsY(points);
}

} // namespace

// A base shows its own label whatever the solution. An autonomous solution is named only in the
// two-line panel; in the one-line panel it gives an empty string, as do values outside 1 to 5.
std::wstring SolutionLabel(const PanelStrings& texts, int configType, int solutionType, bool twoLines) {
    if (configType == 0)
        return texts[PanelText::Base];
    switch (solutionType) {
    case 1:
        return twoLines ? texts[PanelText::Autonomous] : std::wstring();
    case 2:
        return texts[PanelText::Sdgps];
    case 3:
        return texts[PanelText::Dgps];
    case 4:
        return texts[PanelText::Float];
    case 5:
        return texts[PanelText::Fixed];
    default:
        return {};
    }
}

// The ladder runs 1, 2, 5 per decade, so each step multiplies the scale by 2 or 2.5, and zooming
// in moves up it. The index, not the scale, is kept in the application settings, so inserting an
// entry changes what a stored index means.
const double CKVBView::kScales[kScaleCount] = {1e-7, 2e-7, 5e-7,  1e-6,  2e-6,  5e-6, 1e-5, 2e-5, 5e-5, 1e-4,
                                               2e-4, 5e-4, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1,  0.2};

CKVBView::CKVBView() : icons_(IsVgaScreen() ? 32 : 16, IsVgaScreen() ? 32 : 16) {
    // The icon size chosen above and the bitmap chosen here depend on the same screen test and
    // must stay matched. Magenta marks the transparent pixels.
    icons_.AddMasked(ui::LoadBitmapResource(IsVgaScreen() ? 333 : 135), gdi::Rgb(255, 0, 255));
    if (CKVBApp* app = GetKVBApp()) {
        const int stored = app->GetScaleSetting();
        // A stored index outside the table falls back to 0, the smallest scale, so later code can
        // index the table without checking.
        scaleIndex_ = stored >= 0 && stored < kScaleCount ? stored : 0;
    }
    OnCommand(kZoomInCommand, [this] { ZoomIn(); });
    OnCommand(kZoomOutCommand, [this] { ZoomOut(); });
    OnUpdateCommand(kZoomInCommand, [this](ui::CommandState& s) { s.Enable(scaleIndex_ < kScaleCount - 1); });
    OnUpdateCommand(kZoomOutCommand, [this](ui::CommandState& s) { s.Enable(scaleIndex_ > 0); });
    OnCommand(kViewModeOnCommand, [this] {
        viewMode_ = true;
        InvalidateAll(true);
    });
    OnCommand(kViewModeOffCommand, [this] {
        viewMode_ = false;
        InvalidateAll(true);
    });
    OnUpdateCommand(kViewModeOnCommand, [this](ui::CommandState& s) { s.SetCheck(viewMode_ ? 1 : 0); });
    OnUpdateCommand(kViewModeOffCommand, [this](ui::CommandState& s) { s.SetCheck(viewMode_ ? 0 : 1); });
    OnCommand(kIdleCommand, [] {});
    OnUpdateCommand(kIdleCommand, [](ui::CommandState&) {});
    // The on-screen buttons carry the ids of the zoom commands but report through a click
    // notification, so they need their own registration.
    OnNotify(kZoomInCommand, ui::Notify::Clicked, [this] { ZoomIn(); });
    OnNotify(kZoomOutCommand, ui::Notify::Clicked, [this] { ZoomOut(); });
}

// Stores the zoom step for the constructor of the next view to pick up.
CKVBView::~CKVBView() {
    if (CKVBApp* app = GetKVBApp())
        app->SetScaleSetting(scaleIndex_);
}

// Gives null when there is no document or it is of another class. Most callers test for that;
// DrawLoggingLines and DrawTargetLine rely on their own callers having done so.
CKVBDoc* CKVBView::GetKVBDoc() const {
    return dynamic_cast<CKVBDoc*>(GetDocument());
}

// The pan says how far the picture has been moved, so the centre goes the opposite way. With the
// position at x = 1000 and the picture dragged 50 to the east, the centre is at 950.
MapPoint CKVBView::Centre() const {
    const double bx = followPosition_ ? x_ : fixedCentre_.x;
    const double by = followPosition_ ? y_ : fixedCentre_.y;
    return {bx - panX_, by - panY_, 0};
}

// In degrees: the course when the map turns with the heading, 0 when north stays up. Without a
// valid fix the course of the last copied record remains in use.
double CKVBView::MapRotation() const {
    CKVBApp* app = GetKVBApp();
    return app != nullptr && app->MapOrientation != 0 ? record_.course : 0.0;
}

void CKVBView::OnInitialUpdate() {
    texts_.Load();
    // The flag lets this method run again without creating a second pair of buttons.
    if (!buttonsCreated_) {
        const ui::Rect r = ui::View::GetClientRect();
        const int left = r.right - X(16.5f);
        // This offset equals the height of the extended status panel, so the buttons start below
        // it.
        const int top = r.top + 2 * FontPixelHeights.textHeight + Y(7.5f);
        zoomIn_.Create(this, {left, top + Y(3.75f), left + X(13.5f), top + Y(3.75f) + Y(13.5f)}, kZoomInCommand, {},
                       L"+");
        zoomOut_.Create(this, {left, top + Y(20.25f), left + X(13.5f), top + Y(20.25f) + Y(13.5f)}, kZoomOutCommand, {},
                        L"-");
        zoomIn_.Show();
        zoomOut_.Show();
        buttonsCreated_ = true;
    }
    SetTimer(kTickTimer, 500);
}

void CKVBView::OnTimer(int) {
    CKVBDoc* doc = GetKVBDoc();
    // The document clears ready around its dialogs, and inputHeld_ stays set from stylus or arrow
    // key down until its release, so neither the checks nor the repaint disturbs them.
    if (painting_ || inputHeld_ || doc == nullptr || !doc->ready)
        return;
    ++ticks_;
    doc->ProcessLocatorRecords();
    doc->AnnounceFixChange();
    doc->CheckStatusAlerts();
    doc->CheckInitialisationEnd();
    // Zero means no return to the position is pending. Releasing the stylus or an arrow key sets
    // 1, and each accepted tick adds one; the thirtieth makes it 31, and the map follows the
    // position again. At 500 ms a tick that is about 15 seconds, and longer if ticks are held
    // back.
    if (recentreCountdown_ > 0 && ++recentreCountdown_ > 30) {
        recentreCountdown_ = 0;
        CenterOnPosition();
    }
    ShowQueuedLibraryMessages();
    Invalidate();
}

void CKVBView::OnPaint(gdi::DeviceContext& dc) {
    // While the flag is up OnTimer returns at once, so a tick that arrives during a slow drawing
    // cannot run the document's checks in the middle of it.
    painting_ = true;
    buffer_.Draw(dc);
    painting_ = false;
}

void CKVBView::OnDraw(gdi::DeviceContext& dc) {
    OnPaint(dc);
}

// Differs in signature from the base class method and hides it, which is why the rest of this
// class writes ui::View::GetClientRect in full.
int CKVBView::GetClientRect(gdi::Rect& rect) {
    rect = ui::View::GetClientRect();
    return 1;
}

// Copies the fix once per frame, so the map centre, the symbol and the panels agree even if a new
// epoch arrives meanwhile. When the position is not valid only valid_ changes: the old coordinates
// stay, and a following map keeps its last centre while the symbol disappears.
void CKVBView::DrawBackground(gdi::DeviceContext& dc) {
    CKVBDoc* doc = GetKVBDoc();
    if (doc != nullptr && doc->IsPositionValid()) {
        valid_ = doc->GetCurrentFix(x_, y_, z_, record_);
        filterPassed_ = doc->GetPositionFilterFlag();
    } else if (doc != nullptr) {
        valid_ = false;
    }
    DrawMaps(dc);
}

void CKVBView::DrawMaps(gdi::DeviceContext& dc) {
    CKVBDoc* doc = GetKVBDoc();
    if (doc == nullptr)
        return;
    const gdi::Rect client = ui::View::GetClientRect();
    const MapPoint centre = Centre();
    const double rotation = MapRotation();
    // The background goes first so that the job's features lie on top of it. Both maps get the
    // same centre, scale and rotation, without which they would not line up.
    doc->GetBackgroundMap().DrawWithView(dc, client, Scale(), centre.x, centre.y, rotation);
    const int took = doc->GetJobMap().DrawWithView(dc, client, Scale(), centre.x, centre.y, rotation);
    // A negative result marks the picture as incomplete and leaves the last drawing time as it
    // was. That time later decides whether a change of view wipes the window at once.
    if (took >= 0)
        lastDrawingTime_ = took;
    backgroundIncomplete_ = took < 0;
    DrawLoggingLines(dc);
    // The selected feature, and after it the selected logging line, are drawn again over
    // everything else so that nearby features do not hide them.
    if (doc->selectedLayer != nullptr && doc->selectedFeature >= 0)
        doc->selectedLayer->DrawFeature(dc, doc->selectedFeature);
    const int slot = doc->selectedLoggingSlot;
    if (slot >= 0 && slot < GPSProcess::kLoggingSlots && doc->slots[slot].layer != nullptr && doc->slots[slot].line)
        doc->slots[slot].layer->DrawLine(dc, *doc->slots[slot].line, nullptr);
}

// Draws the line of each logging slot that has both a layer and a line, using the pen of that
// layer. The guard lasts to the end of each pass, so the work done under it should stay short.
void CKVBView::DrawLoggingLines(gdi::DeviceContext& dc) {
    CKVBDoc* doc = GetKVBDoc();
    for (int i = 0; i < GPSProcess::kLoggingSlots; ++i) {
        CKVBDoc::LoggingSlot& slot = doc->slots[i];
        if (slot.layer == nullptr || !slot.line)
            continue;
        gdi::Pen pen;
        pen.style = slot.layer->GetPenStyle() == 1 ? gdi::PenStyle::Dash : gdi::PenStyle::Solid;
        pen.width = slot.layer->penWidth;
        pen.color = slot.layer->GetColor();
        const gdi::Pen old = dc.SelectPen(pen);
        // One state of the line that the position thread extends meanwhile.
        Line::Guard guard(*slot.line);
        DrawPolylineParts(dc, *slot.line);
        const int count = slot.line->GetPointCount();
        // While logging is active, an extra segment joins the last stored point to the current
        // position, so the trail reaches the symbol between stored points. It is only drawn and is
        // not added to the line.
        if (count > 0 && doc->LoggingState(i).IsActive() && valid_) {
            MapPoint last;
            slot.line->GetPoint(count - 1, last);
            gdi::Point a, b;
            MapPointToScreen(last, a);
            MapPointToScreen({x_, y_, 0}, b);
            dc.MoveTo(a.x, a.y);
            dc.LineTo(b.x, b.y);
        }
        dc.SelectPen(old);
    }
}

// The order matters. DrawStatusPanel sets statusBottom_, which DrawJobName needs, and the bottom
// panel sets bottomPanelTop_, which DrawLoggingState needs. The north arrow and the scale bar come
// earlier and therefore use the edges recorded by the previous frame.
void CKVBView::DrawOverlay(gdi::DeviceContext& dc) {
    CKVBDoc* doc = GetKVBDoc();
    CKVBApp* app = GetKVBApp();
    const bool turned = app != nullptr && app->MapOrientation != 0;
    if (doc != nullptr && (doc->navigating || doc->stakeoutActive) && valid_)
        DrawTargetLine(dc);
    // On a turned map the course already points up, so the symbol stays upright; on a north-up map
    // the symbol itself is turned. The factor converts degrees to radians, so a course of 90
    // becomes about 1.571.
    if (valid_)
        DrawPositionSymbol(dc, turned ? 0.0 : record_.course * 0.01745327777777778);
    if (!inputHeld_) {
        // North turns against the course: when heading east at 90 degrees, the arrow points to the
        // left.
        if (turned)
            DrawNorthArrow(dc, -record_.course * 0.01745327777777778);
        DrawScaleBar(dc);
    }
    DrawStatusPanel(dc);
    DrawJobName(dc);
    // Stakeout is tested first because both flags can be set at once: the navigation panel
    // switches stakeout on near the target without ending the navigation.
    if (doc != nullptr && doc->stakeoutActive)
        DrawStakeoutPanel(dc);
    else if (doc != nullptr && doc->navigating)
        DrawNavigationPanel(dc);
    else
        DrawPositionPanel(dc);
    DrawLoggingState(dc);
}

// Draws the same segment twice, a narrow yellow line over a wider red one, which leaves a red edge
// on each side. A GDI colour keeps red in its lowest byte, so 0x0000FF is red. Only the first
// SelectPen result is kept, because the second returns the red pen and not the one to restore.
void CKVBView::DrawTargetLine(gdi::DeviceContext& dc) {
    CKVBDoc* doc = GetKVBDoc();
    gdi::Point position, target;
    MapPointToScreen({x_, y_, 0}, position);
    MapPointToScreen(doc->navigationTarget, target);
    const gdi::Pen old = dc.SelectPen({gdi::PenStyle::Solid, 4, 0x0000FF});
    dc.MoveTo(position.x, position.y);
    dc.LineTo(target.x, target.y);
    dc.SelectPen({gdi::PenStyle::Solid, 2, 0x00FFFF});
    dc.MoveTo(target.x, target.y);
    dc.LineTo(position.x, position.y);
    dc.SelectPen(old);
}

void CKVBView::DrawPositionSymbol(gdi::DeviceContext& dc, double radians) {
    gdi::Point tip;
    MapPointToScreen({x_, y_, 0}, tip);
    // The corners are offsets from the tip, which marks the position itself. Screen y grows
    // downwards, so the body hangs below the tip and the symbol points up at 0 radians. The notch
    // at n, shorter than h, makes the tail of the arrow.
    const int h = Y(15.0f), n = Y(11.25f), w = X(7.5f);
    IntPoint corners[4] = {{0, 0}, {-w, h}, {0, n}, {w, h}};
    RotatePoints(corners, 4, {tip.x, tip.y}, radians);
    std::vector<gdi::Point> polygon;
    for (const IntPoint& c : corners)
        polygon.push_back({c.x, c.y});
    const gdi::Pen oldPen = dc.SelectPen({gdi::PenStyle::Solid, 1, gdi::Rgb(255, 255, 255)});
    const gdi::Brush oldBrush = dc.SelectBrush(gdi::Brush::SolidColor(gdi::Rgb(0, 0, 0)));
    dc.Polygon(polygon);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

void CKVBView::DrawNorthArrow(gdi::DeviceContext& dc, double radians) {
    const int h = Y(18.75f), n = Y(15.75f), w = X(10.5f);
    // Here the offsets are taken from the middle of the arrow, so it turns in place and not around
    // its tip.
    const int half = h / 2;
    const IntPoint centre{2 * w, statusBottom_ + Y(12.0f) + h};
    IntPoint corners[4] = {{0, -half}, {-w, h - half}, {0, n - half}, {w, h - half}};
    RotatePoints(corners, 4, centre, radians);
    std::vector<gdi::Point> polygon;
    for (const IntPoint& c : corners)
        polygon.push_back({c.x, c.y});
    const gdi::Pen oldPen = dc.SelectPen({gdi::PenStyle::Solid, 1, gdi::Rgb(0, 0, 0)});
    dc.Polygon(polygon);
    dc.SelectPen(oldPen);
    // Font escapement is in tenths of a degree, counter-clockwise. A course of 200 arrives here as
    // -200 degrees, which gives 180 + 200 = 380 degrees or 3800 tenths, and the remainder brings
    // that to 200. A negative remainder is lifted into 0 to 3599.
    int e = static_cast<int>((180 - radians * 57.29582790879778) * 10);
    e %= 3600;
    if (e < 0)
        e += 3600;
    gdi::Font font = gdi::Font::FromTenthPoints(60, L"Arial", ui::ScreenDpiY());
    font.escapement = e;
    // With the arrow upright the letter is written turned by 180 degrees, so it extends left and
    // up from its reference point. That is why the point lies right of and below the centre. An N
    // looks the same after a half turn.
    IntPoint reference{X(1.5f), X(4.5f)};
    RotatePoints(&reference, 1, centre, radians);
    const gdi::Font oldFont = dc.SelectFont(font);
    const gdi::BkMode oldMode = dc.SetBkMode(gdi::BkMode::Transparent);
    dc.TextOut(reference.x + X(1.5f), reference.y + Y(0.75f), L"N");
    dc.SetBkMode(oldMode);
    dc.SelectFont(oldFont);
}

// Callers that move or rescale the map pass true only when the last drawing took 1000 or more, so
// a quickly drawn map does not flash white on each change.
void CKVBView::InvalidateAll(bool erase) {
    lastErase_ = erase;
    if (erase && IsCreated()) {
        // The old picture goes at once; the new one follows when the slow maps are drawn.
        ui::WindowDC window(*this);
        window.Context().FillSolidRect(ui::View::GetClientRect(), gdi::Rgb(255, 255, 255));
    }
    Invalidate();
}

// Fixes the map on a point and drops the buffered picture and the pan, which belonged to the old
// centre. It does not ask for a repaint, so that comes from the caller or from the next tick.
void CKVBView::CenterOn(const MapPoint& point) {
    fixedCentre_ = point;
    buffer_.Reset();
    panX_ = panY_ = 0;
    followPosition_ = false;
}

void CKVBView::CenterOnPosition() {
    buffer_.Reset();
    panX_ = panY_ = 0;
    followPosition_ = true;
    InvalidateAll(lastDrawingTime_ >= 1000);
}

void CKVBView::ZoomIn() {
    // A pending return to the position starts its wait again, but none is started if none was
    // pending.
    if (recentreCountdown_ > 0)
        recentreCountdown_ = 1;
    if (scaleIndex_ < kScaleCount - 1) {
        ++scaleIndex_;
        InvalidateAll(lastDrawingTime_ >= 1000);
    }
    // Takes the keyboard focus back from a tapped button, so that the arrow keys go on reaching
    // this view.
    SetFocus();
}

void CKVBView::ZoomOut() {
    if (recentreCountdown_ > 0)
        recentreCountdown_ = 1;
    if (scaleIndex_ > 0) {
        --scaleIndex_;
        InvalidateAll(lastDrawingTime_ >= 1000);
    }
    SetFocus();
}

bool CKVBView::OnStylusDown(ui::Point p) {
    inputHeld_ = true;
    stylusDown_ = true;
    recentreCountdown_ = 0;
    CKVBDoc* doc = GetKVBDoc();
    // A map that follows the position would move under the stylus, so it is first pinned where it
    // is. The last drawn position serves as the starting value for x and y.
    if (followPosition_ && doc != nullptr) {
        double x = x_, y = y_;
        doc->GetCurrentPositionXY(x, y);
        CenterOn({x, y, 0});
    }
    lastPointer_ = p;
    dragDistance_ = 0;
    // Kept in map coordinates; OnStylusUp measures the whole drag from this point.
    ScreenPointToMap({p.x, p.y}, stylusDownPoint_);
    if (doc != nullptr) {
        doc->HitTest({p.x, p.y});
        if (doc->selectedLayer != nullptr && doc->selectedFeature >= 0) {
            Invalidate();
            // Ticks are held back while the stylus is down, so the highlight of a feature just hit
            // has to be painted now.
            UpdateWindow();
        }
    }
    return false; // the framework still sees the press for a tap-and-hold
}

bool CKVBView::OnStylusMove(ui::Point p) {
    if (!stylusDown_)
        return false;
    const int dx = p.x - lastPointer_.x;
    const int dy = p.y - lastPointer_.y;
    dragDistance_ += std::max(std::abs(dx), std::abs(dy));
    // Small moves are not scrolled, but lastPointer_ stays put so they add up. Two moves of 3
    // pixels give dx = 3, which is ignored, then dx = 6, which scrolls by 6. The drag distance has
    // by then grown by 3 + 6 = 9, since it counts the waiting part again.
    if (std::abs(dx) <= 4 && std::abs(dy) <= 4)
        return true;
    ScrollView(dx, dy);
    lastPointer_ = p;
    return false;
}

// Shifts the buffered picture only; the matching change of the map centre is made through AddPan.
// Moving the picture also drops the selection, so releasing the stylus after a drag does not open
// the properties of the feature it started on.
void CKVBView::ScrollView(int dx, int dy) {
    if (CKVBDoc* doc = GetKVBDoc()) {
        doc->selectedLayer = nullptr;
        doc->selectedFeature = -1;
    }
    if (!IsCreated()) {
        // Without a window there is no screen to draw to, so a one-pixel context lets the buffer
        // still take the shift.
        gdi::MemoryContext scratch(1, 1);
        buffer_.Scroll(scratch, dx, dy);
        return;
    }
    ui::WindowDC window(*this);
    buffer_.Scroll(window.Context(), dx, dy);
}

void CKVBView::ShowTappedPosition(ui::Point p) {
    CKVBDoc* doc = GetKVBDoc();
    if (doc == nullptr)
        return;
    MapPoint m;
    ScreenPointToMap({p.x, p.y}, m);
    std::wstring first, second;
    // A geographic job keeps latitude in y and longitude in x, and latitude is shown first; a
    // projected job shows x and then y.
    if (doc->CoordSystem().IsGeographic()) {
        first = FormatGeoAngle(m.y, L'N', L'S');
        second = FormatGeoAngle(m.x, L'E', L'W');
    } else {
        first = FormatLocalDistance(*doc, m.x, L' ', L' ');
        second = FormatLocalDistance(*doc, m.y, L' ', L' ');
    }
    ui::MessageBox(text::Format(L"%ls\n%ls", first.c_str(), second.c_str()), ui::MbOk, ui::LoadString(273));
}

// The selected feature's properties take precedence, and the tapped position is shown only when
// they were not handled and the stylus barely moved. inputHeld_ is cleared after both, so ticks
// stay held back while their messages are open. The pan is the distance in map units from press to
// release, added once for the whole drag.
bool CKVBView::OnStylusUp(ui::Point p) {
    stylusDown_ = false;
    CKVBDoc* doc = GetKVBDoc();
    const bool handled = doc != nullptr && doc->ShowSelectedFeatureProperties() != 0;
    if (!handled && dragDistance_ < 4)
        ShowTappedPosition(p);
    dragDistance_ = 0;
    AddPan(ScreenToMapDelta(p, stylusDownPoint_));
    inputHeld_ = false;
    InvalidateAll(lastDrawingTime_ >= 1000);
    recentreCountdown_ = 1;
    return false;
}

MapPoint CKVBView::ScreenToMapDelta(ui::Point p, const MapPoint& from) {
    MapPoint to;
    ScreenPointToMap({p.x, p.y}, to);
    return {to.x - from.x, to.y - from.y, 0};
}

void CKVBView::AddPan(const MapPoint& delta) {
    // Before the first frame there is no transform to convert with: the pan stays as it was.
    if (std::isfinite(delta.x) && std::isfinite(delta.y))
        panX_ += delta.x, panY_ += delta.y;
}

// Direction 0 moves the picture to the right, which brings the area on the left into view. The
// step is converted by mapping two screen points and not just scaled, because on a turned map a
// horizontal step changes both x and y.
void CKVBView::PanStepX(int direction) {
    CKVBDoc* doc = GetKVBDoc();
    if (followPosition_ && doc != nullptr) {
        double x = x_, y = y_;
        doc->GetCurrentPositionXY(x, y);
        CenterOn({x, y, 0});
    }
    const int s = X(7.5f);
    const int offset = direction == 0 ? s : -s;
    MapPoint origin;
    ScreenPointToMap({0, 0}, origin);
    AddPan(ScreenToMapDelta({offset, 0}, origin));
    ScrollView(offset, 0);
}

void CKVBView::PanStepY(int direction) {
    CKVBDoc* doc = GetKVBDoc();
    if (followPosition_ && doc != nullptr) {
        double x = x_, y = y_;
        doc->GetCurrentPositionXY(x, y);
        CenterOn({x, y, 0});
    }
    const int s = Y(7.5f);
    const int offset = direction == 0 ? s : -s;
    MapPoint origin;
    ScreenPointToMap({0, 0}, origin);
    AddPan(ScreenToMapDelta({0, offset}, origin));
    ScrollView(0, offset);
}

// Any key cancels the pending return to the position. An arrow key also holds back ticks until
// OnKeyUp clears the flag, so a new arrow case here needs its match there.
bool CKVBView::OnKeyDown(int vk, bool) {
    recentreCountdown_ = 0;
    switch (vk) {
    case ui::VkLeft:
        inputHeld_ = true;
        PanStepX(0);
        return true;
    case ui::VkRight:
        inputHeld_ = true;
        PanStepX(1);
        return true;
    case ui::VkUp:
        inputHeld_ = true;
        PanStepY(0);
        return true;
    case ui::VkDown:
        inputHeld_ = true;
        PanStepY(1);
        return true;
    default:
        return false;
    }
}

bool CKVBView::OnKeyUp(int vk) {
    switch (vk) {
    case ui::VkEscape:
        CenterOnPosition();
        return true;
    case ui::VkLeft:
    case ui::VkUp:
    case ui::VkRight:
    case ui::VkDown:
        recentreCountdown_ = 1;
        inputHeld_ = false;
        InvalidateAll(lastDrawingTime_ >= 1000);
        return true;
    case ui::VkF3:
    case ui::VkF13:
        ZoomOut();
        return true;
    case ui::VkF4:
    case ui::VkF14:
        ZoomIn();
        return true;
    default:
        return false;
    }
}

void CKVBView::DrawScaleBar(gdi::DeviceContext& dc) {
    CKVBDoc* doc = GetKVBDoc();
    CKVBApp* app = GetKVBApp();
    ScaleBarUnits units;
    if (doc != nullptr) {
        units.metresPerUnit[0] = doc->DistUnitsToMetres(1.0);
        units.metresPerUnit[1] = doc->LongDistUnitsToMetres(1.0);
    }
    if (app != nullptr) {
        units.name[0] = app->ShortUnitName;
        units.name[1] = app->LongUnitName;
    }
    double length = 0, value = 0;
    std::wstring unit;
    ChooseScaleBarLength(units, ScaleBarGroundLength(Scale()), kScaleBarReference, length, value, unit);
    const gdi::DisplayMetrics& display = gdi::Display();
    // Screen metres per pixel, from the physical width of the display. A display 60 mm wide with
    // 240 pixels has 0.00025 m per pixel, so a bar of 0.02 m takes about 80 pixels.
    const double metresPerPixel = display.widthMillimetres * 0.001 / display.widthPixels;
    const int b = static_cast<int>(length / metresPerPixel);
    const gdi::Rect client = ui::View::GetClientRect();
    const gdi::Font oldFont = dc.SelectFont(PanelFont());
    const gdi::BkMode oldMode = dc.SetBkMode(gdi::BkMode::Opaque);
    const gdi::ColorRef oldBk = dc.SetBkColor(gdi::Rgb(255, 255, 255));
    // During stakeout the bar becomes a circle around the position, with a cross whose lines stop
    // a quarter of the bar length short of the centre. The bar length is the diameter, so the
    // label gives half the value: a 10 m bar makes a circle marked 5 m.
    if (doc != nullptr && doc->stakeoutActive) {
        gdi::Point p;
        MapPointToScreen({x_, y_, 0}, p);
        const int quarter = b / 4;
        dc.MoveTo(0, p.y);
        dc.LineTo(p.x - quarter, p.y);
        dc.MoveTo(p.x + quarter, p.y);
        dc.LineTo(client.right, p.y);
        dc.MoveTo(p.x, 0);
        dc.LineTo(p.x, p.y - quarter);
        dc.MoveTo(p.x, p.y + quarter);
        dc.LineTo(p.x, client.bottom);
        const gdi::Brush oldBrush = dc.SelectBrush(gdi::Brush::HollowBrush());
        dc.Ellipse(p.x - b / 2, p.y - b / 2, p.x + b / 2, p.y + b / 2);
        dc.SelectBrush(oldBrush);
        const std::wstring label = text::Format(L"%g %ls", value * 0.5, unit.c_str());
        const gdi::Size size = dc.GetTextExtent(label);
        dc.TextOut(p.x + b / 2 + X(3.0f), p.y - Y(1.5f) - size.cy, label);
    } else {
        const int yb = bottomPanelTop_ - FontPixelHeights.textOffset;
        const int xl = client.right - X(3.75f) - b;
        const std::vector<gdi::Point> bar = {
            {xl, yb - Y(7.5f)}, {xl, yb - Y(3.75f)}, {xl + b, yb - Y(3.75f)}, {xl + b, yb - Y(7.5f)}};
        // A wide white stroke goes under the bar in the previous pen, so the bar stays visible
        // over dark map features.
        const gdi::Pen previous = dc.SelectPen({gdi::PenStyle::Solid, 3, gdi::Rgb(255, 255, 255)});
        dc.Polyline(bar);
        dc.SelectPen(previous);
        dc.Polyline(bar);
        const std::wstring label = text::Format(L"%g %ls", value, unit.c_str());
        const gdi::Size size = dc.GetTextExtent(label);
        dc.TextOut(xl + (b - size.cx) / 2, yb - Y(3.75f) - size.cy, label);
    }
    dc.SetBkColor(oldBk);
    dc.SetBkMode(oldMode);
    dc.SelectFont(oldFont);
}

void CKVBView::DrawStatusPanel(gdi::DeviceContext& dc) {
    CKVBApp* app = GetKVBApp();
    const bool extended = app == nullptr || app->ExtendedGpsStatus;
    ui::Rect panel = ui::View::GetClientRect();
    panel.bottom = panel.top + (extended ? Y(7.5f) + 2 * FontPixelHeights.textHeight : FontPixelHeights.lineHeight);
    const gdi::Font oldFont = dc.SelectFont(PanelFont());
    const gdi::ColorRef oldBk = dc.SetBkColor(kPanelBackground);
    dc.FillSolidRect(panel, kPanelBackground);
    if (valid_) {
        const int configType = app != nullptr ? app->ConfigType : 1;
        const std::wstring sats = text::Format(L"%d", record_.satellitesUsed);
        const std::wstring pdop = text::Format(L"%ls: %.1lf", L"PDOP", static_cast<double>(record_.pdop));
        const std::wstring label = SolutionLabel(texts_, configType, record_.fixStatus, extended);
        // The correction age is left out for a base and when it is not positive. The one-line
        // panel needs a solution of at least 3, the two-line panel at least 2, so a solution of 2
        // with an age of 8 shows the age only in the latter.
        const bool showAge = configType != 0 && record_.correctionAge > 0 && record_.fixStatus >= (extended ? 2 : 3) &&
                             record_.fixStatus <= 5;
        const std::wstring age = text::Format(L"%ls: %d %ls", texts_[PanelText::Age].c_str(), record_.correctionAge,
                                              texts_[PanelText::Seconds].c_str());
        const std::wstring unit = app != nullptr ? app->ShortUnitName : L"m";
        CKVBDoc* doc = GetKVBDoc();
        auto toUnits = [doc](float metres) { return doc ? doc->MetresToDistUnits(metres) : metres; };
        if (extended) {
            const int y1 = panel.top + Y(3.0f);
            const int y2 = y1 + Y(1.5f) + FontPixelHeights.textHeight;
            dc.TextOut(X(15.0f), y1, sats);
            icons_.Draw(dc, 0, X(3.0f), panel.top + FontPixelHeights.iconOffset);
            if (record_.pdop > 0)
                dc.TextOut(X(33.0f), y1, pdop);
            dc.TextOut(X(3.0f), y2, label);
            if (showAge)
                dc.TextOut(X(33.0f), y2, age);
            dc.TextOut(
                X(82.5f), y1,
                text::Format(L"%ls: %.3lf %ls", texts_[PanelText::Hrms].c_str(), toUnits(record_.hrms), unit.c_str()));
            dc.TextOut(
                X(82.5f), y2,
                text::Format(L"%ls: %.3lf %ls", texts_[PanelText::Vrms].c_str(), toUnits(record_.vrms), unit.c_str()));
            if (app != nullptr && app->RecRawData)
                dc.TextOut(X(161.25f), y1, L"REC");
        } else {
            const int y = panel.top + FontPixelHeights.textOffset;
            dc.TextOut(X(15.0f), y, sats);
            icons_.Draw(dc, 0, X(3.0f), panel.top + FontPixelHeights.iconOffset);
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
        dc.TextOut(X(3.0f), y, texts_[PanelText::NoPositionFix]);
    }
    dc.SelectFont(oldFont);
    dc.SetBkColor(oldBk);
    // Recorded with or without a fix, because the job name and the north arrow are placed below
    // this edge.
    statusBottom_ = panel.bottom;
    dc.FillSolidRect(ui::Rect{panel.left, panel.bottom - 1, panel.right, panel.bottom}, kGrey);
}

void CKVBView::DrawJobName(gdi::DeviceContext& dc) {
    CKVBDoc* doc = GetKVBDoc();
    if (doc == nullptr || !doc->jobReady)
        return;
    const std::wstring& path = doc->GetPathName();
    // Without a backslash rfind gives npos, and adding 1 wraps it to 0, so the whole path is
    // taken. The extension is then cut off: \Jobs\north.job shows as north, while a name without a
    // dot shows as empty.
    std::wstring name = path.substr(path.rfind(L'\\') + 1);
    const std::size_t dot = name.rfind(L'.');
    name = dot == std::wstring::npos ? std::wstring() : name.substr(0, dot);
    dc.TextOut(X(3.0f), statusBottom_ + Y(3.0f), name);
}

void CKVBView::DrawPositionPanel(gdi::DeviceContext& dc) {
    CKVBApp* app = GetKVBApp();
    const bool twoLines = app == nullptr || app->ShowAltitude;
    const int angleFormat = app != nullptr ? app->AngleFormat : 1;
    const ui::Rect client = ui::View::GetClientRect();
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
            // Job coordinates go through metres to the display unit. With JobUnitMetres at 0.3048,
            // an x of 1000 is 304.8 metres before the display conversion. The sign becomes the
            // letter, so the number is shown without it.
            auto d = [&](double v) { return doc->MetresToDistUnits(v * JobUnitMetres); };
            first = text::Format(L"%lc %.3lf %ls", x_ >= 0 ? L'E' : L'W', std::fabs(d(x_)), unit.c_str());
            second = text::Format(L"%lc %.3lf %ls", y_ >= 0 ? L'N' : L'S', std::fabs(d(y_)), unit.c_str());
        }
        // A position that did not pass the filter is still shown, but in grey; the two-line form
        // adds a red label as well.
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
                const std::wstring& filter = texts_[PanelText::Filter];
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
    bottomPanelTop_ = panel.top;
}

// The caller selects the font and background colour first, draws its text, then calls EndPanel
// with the returned rectangle. EndPanel adds the top border and records the edge that the scale
// bar and the logging state use.
ui::Rect CKVBView::BeginTwoLinePanel(gdi::DeviceContext& dc) {
    const ui::Rect client = ui::View::GetClientRect();
    ui::Rect panel = client;
    panel.top = client.bottom - 2 * FontPixelHeights.textHeight - Y(7.5f);
    dc.FillSolidRect(panel, kPanelBackground);
    return panel;
}

void CKVBView::EndPanel(gdi::DeviceContext& dc, const ui::Rect& panel) {
    bottomPanelTop_ = panel.top;
    dc.FillSolidRect(ui::Rect{panel.left, panel.top, panel.right, panel.top + 1}, kGrey);
}

void CKVBView::DrawStakeoutPanel(gdi::DeviceContext& dc) {
    const gdi::Font oldFont = dc.SelectFont(PanelFont());
    const gdi::ColorRef oldBk = dc.SetBkColor(kPanelBackground);
    const ui::Rect panel = BeginTwoLinePanel(dc);
    CKVBDoc* doc = GetKVBDoc();
    CKVBApp* app = GetKVBApp();
    if (valid_ && doc != nullptr) {
        double de = 0, dn = 0, dh = 0;
        // A geographic job compares the longitude, latitude and ellipsoid height of the receiver
        // record; other jobs compare their own job coordinates.
        if (doc->CoordSystem().IsGeographic())
            doc->GetStakeoutDeviation(record_.longitude, record_.latitude, record_.ellipsoidHeight, de, dn, dh);
        else
            doc->GetStakeoutDeviation(x_, y_, z_, de, dn, dh);
        const bool headingUp = app != nullptr && app->MapOrientation != 0;
        // When the map follows the heading, the offsets are turned by the course before they are
        // labelled, so words, numbers and voice all use the user's own directions. An offset of
        // exactly 0 takes the second label of its pair.
        if (headingUp)
            RotateOffset(de, dn, record_.course);
        const std::wstring first = text::Format(L"%ls %.3lf",
                                                texts_[headingUp ? (de > 0 ? PanelText::Right : PanelText::Left)
                                                                 : (de > 0 ? PanelText::East : PanelText::West)]
                                                    .c_str(),
                                                std::fabs(de));
        const std::wstring second = text::Format(L"%ls %.3lf",
                                                 texts_[headingUp ? (dn > 0 ? PanelText::In : PanelText::Out)
                                                                  : (dn > 0 ? PanelText::North : PanelText::South)]
                                                     .c_str(),
                                                 std::fabs(dn));
        const std::wstring height =
            text::Format(L"%ls %.3lf", texts_[dh > 0 ? PanelText::Fill : PanelText::Cut].c_str(), std::fabs(dh));
        dc.TextOut(X(6.0f), panel.top + Y(3.0f), first);
        dc.TextOut(X(6.0f), panel.top + Y(1.5f) + Y(3.0f) + FontPixelHeights.textHeight, second);
        dc.TextOut(panel.right - 8 - dc.GetTextExtent(height).cx, panel.top + 4, height);
        if (app != nullptr && app->EnableVoiceGuidance)
            doc->SpeakStakeoutOffsets(de, dn, headingUp);
    }
    EndPanel(dc, panel);
    dc.SelectFont(oldFont);
    dc.SetBkColor(oldBk);
}

// The limits are tested in metres whatever unit is displayed. With kilometres and metres, 250000
// gives 250 km, 1534 gives 1.5 km and 999.6 gives 1000 m.
std::wstring NavigationDistanceText(double metres, double longUnits, double shortUnits, const std::wstring& longName,
                                    const std::wstring& shortName) {
    if (metres >= 1000)
        return text::Format(metres >= 100000 ? L"%.0lf %ls" : L"%.1lf %ls", longUnits, longName.c_str());
    return text::Format(L"%.0lf %ls", shortUnits, shortName.c_str());
}

// Gives the shorter way round, positive to the right. An azimuth of 10 with a course of 350 makes
// -340, which becomes 20 to the right. One correction is enough while both angles lie within 0 to
// 360.
double TurnAngle(double azimuth, double course) {
    double t = azimuth - course;
    if (t > 180)
        t -= 360;
    if (t < -180)
        t += 360;
    return t;
}

// One arrow for each full ten degrees: a turn of 47 gives four, and one below 10 gives none.
// SpeakNavigation uses the same limit for its turn phrases, so a change here should be matched
// there.
std::wstring TurnArrows(double azimuth, double course) {
    const double t = TurnAngle(azimuth, course);
    const int count = static_cast<int>(std::fabs(t) * 0.1);
    return std::wstring(static_cast<size_t>(std::max(count, 0)), t > 0 ? L'>' : L'<');
}

void CKVBView::DrawNavigationPanel(gdi::DeviceContext& dc) {
    const gdi::Font oldFont = dc.SelectFont(PanelFont());
    const gdi::ColorRef oldBk = dc.SetBkColor(kPanelBackground);
    const ui::Rect panel = BeginTwoLinePanel(dc);
    CKVBDoc* doc = GetKVBDoc();
    CKVBApp* app = GetKVBApp();
    if (valid_ && doc != nullptr) {
        double azimuth = 0, distance = 0;
        doc->Target().Get(azimuth, distance);
        const std::wstring shortName = app != nullptr ? app->ShortUnitName : L"m";
        const std::wstring longName = app != nullptr ? app->LongUnitName : L"km";
        const std::wstring d = NavigationDistanceText(distance, doc->MetresToLongDistUnits(distance),
                                                      doc->MetresToDistUnits(distance), longName, shortName);
        const int y = panel.top + FontPixelHeights.textOffset;
        dc.TextOut(X(6.0f), y, ui::LoadString(447) + L": " + d);
        // Under a metre the target is staked out from the next frame on.
        if (distance < 1.0)
            doc->stakeoutActive = 1;
        // Pads the azimuth to three digits, so 7 reads as 007.
        dc.TextOut(X(117.0f), y, ui::LoadString(448) + L": " + text::Format(L"%03.0lf\u00B0", azimuth));
        const std::wstring arrows = TurnArrows(azimuth, record_.course);
        // Centred alignment makes the row of arrows grow evenly from the middle of the panel; the
        // old alignment is put back because later text is placed by its left edge.
        const int oldAlign = dc.SetTextAlign(gdi::AlignCenter | gdi::AlignTop);
        dc.TextOut(panel.right / 2, panel.top + Y(1.5f) + Y(3.0f) + FontPixelHeights.textHeight, arrows);
        dc.SetTextAlign(oldAlign);
        if (app != nullptr && app->EnableVoiceGuidance)
            doc->SpeakNavigation(distance, TurnAngle(azimuth, record_.course));
    }
    EndPanel(dc, panel);
    dc.SelectFont(oldFont);
    dc.SetBkColor(oldBk);
}

void CKVBView::DrawLoggingState(gdi::DeviceContext& dc) {
    CKVBDoc* doc = GetKVBDoc();
    if (doc == nullptr)
        return;
    const int slot = doc->currentSlot;
    PanelText state;
    // Active logging is tested first, because an active slot may have a layer too and would
    // otherwise read as paused. Loading is reported only if the current slot shows neither state,
    // and with nothing to report no text is drawn.
    if (slot >= 0 && slot < GPSProcess::kLoggingSlots && doc->LoggingState(slot).IsActive())
        state = PanelText::Logging;
    else if (slot >= 0 && slot < GPSProcess::kLoggingSlots && doc->slots[slot].layer != nullptr)
        state = PanelText::Pause;
    else if (doc->IsBackgroundBusy())
        state = PanelText::LoadingData;
    else
        return;
    const gdi::BkMode oldMode = dc.SetBkMode(gdi::BkMode::Opaque);
    dc.TextOut(X(1.5f), bottomPanelTop_ - Y(3.0f) - FontPixelHeights.textHeight, texts_[state]);
    dc.SetBkMode(oldMode);
}
