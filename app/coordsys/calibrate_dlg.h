// CCalibrateDlg ("Raster image calibration"): a raster without georeference is calibrated by
// reference points. The image shows in image pixels with zoom ("+", "-", F4/F14 in, F3/F13 out)
// and pan (arrows, a drag); a tap on a marker edits that point, a tap elsewhere adds one there.
// The points and the job system they are in are kept by the raster layer's plug-in; the dialog
// writes them back only on OK, so Cancel leaves the layer as it was. Points stored in another
// system are left out when the dialog opens.
#pragma once

#include "app/coordsys/calibration_document.h"
#include "app/coordsys/ref_point.h"
#include "app/frame/draw_buffer.h"
#include "platform/gdi/image_list.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialog.h"

#include <memory>
#include <string>
#include <vector>

class RasterLayer;
struct ImageViewport;

class CCalibrateDlg : public ui::Dialog, public IRefPointCtrl, public DrawHost {
public:
    static constexpr int kZoomIn = 32777;
    static constexpr int kZoomOut = 32779;
    static constexpr double kMinZoom = 1.0 / 65536.0;
    static constexpr double kMaxZoom = 65536.0;

    CCalibrateDlg(RasterLayer* layer, const std::wstring& wkt, ui::Window* parent = nullptr);
    ~CCalibrateDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    bool PreTranslateInput(const ui::InputEvent& event) override;
    // The image area's paint and stylus, in its client pixels (the dialog's client area).
    void PaintImage(gdi::DeviceContext& dc);
    bool OnStylusDown(ui::Point p) override;
    bool OnStylusMove(ui::Point p) override;
    bool OnStylusUp(ui::Point p) override;
    // Invalidates the image and paints it now.
    void Redraw();
    ui::Window& ImageArea() { return area_; }

    void ZoomIn();
    void ZoomOut();
    // Pans by the arrow key's step (left and up +, right and down -).
    void PanByKey(int vk);
    void SaveReferencePoints();
    // The first point within the tolerance of an image position, or null.
    RefPoint* PickPoint(int x, int y);
    int EditPointAt(int x, int y);
    void AddPointAt(int x, int y);
    void RemovePoint(const RefPoint* record) override;

    void DrawBackground(gdi::DeviceContext& dc) override;
    void DrawOverlay(gdi::DeviceContext& dc) override;
    int GetClientRect(gdi::Rect& rect) override;
    bool IsBackgroundIncomplete() override { return false; }

    RasterLayer* const layer;
    // Where new points take their coordinates from; without one they start at 0.
    CalibrationDocument* document = nullptr;
    std::wstring wkt; // normalised
    bool geographic = false;
    std::vector<RefPoint> points;
    double offsetX = 0, offsetY = 0;
    double zoom = 1.0;
    int tolerance = 0;
    const ImageViewport* Viewport() const { return viewport_.get(); }

private:
    // The custom-painted window that shows the image over the whole client area.
    class Area : public ui::Window {
    public:
        explicit Area(CCalibrateDlg& owner) : owner_(owner) {}
        void OnPaint(gdi::DeviceContext& dc) override { owner_.PaintImage(dc); }
        bool OnStylusDown(ui::Point p) override { return owner_.OnStylusDown(p); }
        bool OnStylusMove(ui::Point p) override { return owner_.OnStylusMove(p); }
        bool OnStylusUp(ui::Point p) override { return owner_.OnStylusUp(p); }

    private:
        CCalibrateDlg& owner_;
    };

    void CentreOf(const gdi::Rect& client, double& x, double& y) const;

    Area area_{*this};
    std::unique_ptr<ImageViewport> viewport_;
    std::unique_ptr<DrawBuffer> buffer_;
    ui::Button zoomIn_, zoomOut_;
    gdi::ImageList markers_;
    std::wstring hint_;
    int hintHeight_ = 0;
    ui::Point last_, press_;
    int pressImageX_ = 0, pressImageY_ = 0;
};
