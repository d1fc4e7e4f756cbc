// The map view: the job map over the background map, centred on the live position or on a point
// the user chose, at one of twenty scales, north up or turned with the course, with the position
// symbol, the target line, the north arrow, the scale bar and the status panels on top. It owns the
// program's 500 ms tick, which runs the document's per-tick work and repaints.
//
// Every frame goes through a DrawBuffer: the maps are the background, which is cached when its
// drawing was not interrupted; symbols and panels are the overlay. Dragging and the arrow keys
// show the cached maps shifted and redraw them at release.
#pragma once

#include "app/frame/draw_buffer.h"
#include "app/frame/panel_strings.h"
#include "app/map/map_point.h"
#include "app/receiver/gps_records.h"
#include "platform/gdi/image_list.h"
#include "platform/ui/buttons.h"
#include "platform/ui/document.h"

#include <memory>
#include <string>
#include <vector>

class CKVBDoc;

// The solution label of the status panel (empty when the type has none on that panel).
std::wstring SolutionLabel(const PanelStrings& texts, int configType, int solutionType, bool twoLines);

// The navigation panel's distance: in the long unit from 1000 m (no decimals from 100 km), else in
// the short unit without decimals.
std::wstring NavigationDistanceText(double metres, double longUnits, double shortUnits, const std::wstring& longName,
                                    const std::wstring& shortName);
// The turn from the course to the azimuth as one ">" (right) or "<" (left) per full 10 degrees.
std::wstring TurnArrows(double azimuth, double course);
// Azimuth minus course, brought into -180 to 180 degrees.
double TurnAngle(double azimuth, double course);

class CKVBView : public ui::View, public DrawHost {
public:
    static constexpr int kTickTimer = 1;
    static constexpr int kScaleCount = 20;
    static constexpr int kZoomInCommand = 32777;
    static constexpr int kZoomOutCommand = 32779;
    static constexpr int kViewModeOnCommand = 32837;
    static constexpr int kViewModeOffCommand = 32836;
    static constexpr int kIdleCommand = 32832;
    // The map scales (screen length over ground length) by scale index: 1:10,000,000 to 1:5.
    static const double kScales[kScaleCount];

    CKVBView();
    ~CKVBView() override;

    void OnInitialUpdate() override;
    void OnTimer(int id) override;
    void OnPaint(gdi::DeviceContext& dc) override;
    void OnDraw(gdi::DeviceContext& dc) override;
    bool OnStylusDown(ui::Point p) override;
    bool OnStylusMove(ui::Point p) override;
    bool OnStylusUp(ui::Point p) override;
    bool OnKeyDown(int vk, bool repeat) override;
    bool OnKeyUp(int vk) override;

    // DrawHost
    void DrawBackground(gdi::DeviceContext& dc) override;
    void DrawOverlay(gdi::DeviceContext& dc) override;
    int GetClientRect(gdi::Rect& rect) override;
    bool IsBackgroundIncomplete() override { return backgroundIncomplete_; }
    using ui::View::GetClientRect;

    CKVBDoc* GetKVBDoc() const;

    // Makes `point` the fixed centre and stops following the position.
    void CenterOn(const MapPoint& point);
    // Follows the position again and redraws.
    void CenterOnPosition();
    void ZoomIn();
    void ZoomOut();

    int ScaleIndex() const { return scaleIndex_; }
    double Scale() const { return kScales[scaleIndex_]; }
    bool FollowsPosition() const { return followPosition_; }
    MapPoint Centre() const;
    int RecentreCountdown() const { return recentreCountdown_; }
    int DragDistance() const { return dragDistance_; }
    bool InputHeld() const { return inputHeld_; }
    int LastDrawingTime() const { return lastDrawingTime_; }
    // The erase flag of the last whole-view invalidation (the last drawing took 1000 ms or more).
    bool LastInvalidateErased() const { return lastErase_; }
    int Ticks() const { return ticks_; }
    DrawBuffer& Buffer() { return buffer_; }

    const gdi::ImageList& Icons() const { return icons_; }
    // The view's copy of the fix, taken at the last background drawing.
    bool PositionValid() const { return valid_; }
    const GpsPositionRecord& Fix() const { return record_; }

    void DrawStatusPanel(gdi::DeviceContext& dc);
    void DrawPositionPanel(gdi::DeviceContext& dc);
    void DrawJobName(gdi::DeviceContext& dc);
    void DrawStakeoutPanel(gdi::DeviceContext& dc);
    void DrawNavigationPanel(gdi::DeviceContext& dc);
    void DrawLoggingState(gdi::DeviceContext& dc);
    void DrawScaleBar(gdi::DeviceContext& dc);
    int BottomPanelTop() const { return bottomPanelTop_; }
    // The panel texts, loaded at the initial update.
    const PanelStrings& Texts() const { return texts_; }
    void DrawPositionSymbol(gdi::DeviceContext& dc, double radians);
    void DrawNorthArrow(gdi::DeviceContext& dc, double radians);

private:
    void Tick();
    void DrawMaps(gdi::DeviceContext& dc);
    void DrawLoggingLines(gdi::DeviceContext& dc);
    void DrawTargetLine(gdi::DeviceContext& dc);
    void ScrollView(int dx, int dy);
    void PanStepX(int direction);
    void PanStepY(int direction);
    // Invalidates the whole view; `erase` clears the shown picture at once.
    void InvalidateAll(bool erase);
    // The map offset from `from` to the map point under `p`, and its addition to the pan offset.
    static MapPoint ScreenToMapDelta(ui::Point p, const MapPoint& from);
    void AddPan(const MapPoint& delta);
    // The two-line bottom panel's rectangle, filled; its top edge recorded and its grey line drawn.
    ui::Rect BeginTwoLinePanel(gdi::DeviceContext& dc);
    void EndPanel(gdi::DeviceContext& dc, const ui::Rect& panel);
    void ShowTappedPosition(ui::Point p);
    // The course-up rotation in degrees (0 for north up).
    double MapRotation() const;

    DrawBuffer buffer_{this};
    PanelStrings texts_;
    // Image 0 is the status panel's satellite.
    gdi::ImageList icons_;
    GpsPositionRecord record_{};
    double x_ = 0, y_ = 0, z_ = 0;
    bool valid_ = false;
    bool filterPassed_ = false;
    int scaleIndex_ = 10;
    bool followPosition_ = true;
    MapPoint fixedCentre_{};
    double panX_ = 0, panY_ = 0;
    int lastDrawingTime_ = 0;
    bool backgroundIncomplete_ = false;
    bool painting_ = false;
    bool inputHeld_ = false;
    bool stylusDown_ = false;
    ui::Point lastPointer_{};
    MapPoint stylusDownPoint_{};
    int dragDistance_ = 0;
    int recentreCountdown_ = 0;
    int statusBottom_ = 0;
    int bottomPanelTop_ = 0;
    bool viewMode_ = false;
    bool lastErase_ = false;
    int ticks_ = 0;
    ui::Button zoomIn_;
    ui::Button zoomOut_;
    bool buttonsCreated_ = false;
};
