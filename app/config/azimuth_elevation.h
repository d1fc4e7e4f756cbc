// CAzimuthElevation: the sky plot, a polar chart of the satellites with one symbol and label each
// (elevation rings, azimuth spokes, an optional track of past positions). The parent feeds it the
// four groups of 28 slots on its timer; only symbols that changed are redrawn, by XOR of the same
// cell, so drawing a symbol again erases it exactly. The track is a ring of 3500 slots that keeps at
// most 3499 points (the slot after the newest is always free). Colours are COLORREF (0x00BBGGRR).
#pragma once

#include "app/config/satellite_groups.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/ui/window.h"

#include <map>
#include <string>

class CAzimuthElevation : public ui::Window {
public:
    static constexpr int kTrackSize = 3500;
    struct TrackPoint {
        int azimuth = -1; // -1 marks a free point
        int elevation = -1;
    };

    CAzimuthElevation();

    void SetConstellationMask(int mask) { mask_ = mask; }
    // Takes the 4 x 28 records; with `update` the changed symbols are drawn at once into `dc` (the
    // window's own context when null and the window exists).
    void SetSatellites(gdi::DeviceContext* dc, const SkySatellites& records, bool update);
    void ShowTrack(bool show);
    // The three symbol bitmap ids of two groups (used with first signal, used without, not used).
    void SetSymbolBitmaps(int groupA, const int (&idsA)[3], int groupB, const int (&idsB)[3]);

    // The plot's rectangle and radius for a client area; set on every size change.
    void Layout(int clientWidth, int clientHeight);
    // The sky position of (azimuth, elevation) in client pixels.
    gdi::Point SkyPosition(int azimuth, int elevation) const;
    // The whole plot: background, grid, track, satellites (what a repaint shows).
    void Paint(gdi::DeviceContext& dc);

    const std::array<TrackPoint, kTrackSize>& Track() const { return track_; }
    int TrackIndex() const { return trackIndex_; }
    const SkySatellites& LastDrawn() const { return drawn_; }

    // Set by the parent before the control is shown.
    int fontSize = 90;       // tenths of a point
    int labelElevation = 15; // where the azimuth labels stand
    int ringStep = 15;       // degrees of elevation
    int azimuthStep = 30;    // degrees
    std::wstring labelFormat = L"PRN:%d";

protected:
    void OnPaint(gdi::DeviceContext& dc) override;
    void OnSize(int width, int height) override;

private:
    void Derive(int group, SkySatellite& s) const;
    void DrawSymbol(gdi::DeviceContext& dc, const SkySatellite& s);
    void AddTrackPoint(gdi::DeviceContext* dc, int azimuth, int elevation);
    void XorTrackPixel(gdi::DeviceContext& dc, const TrackPoint& p) const;
    const gdi::Bitmap* Symbol(int id);
    gdi::Font PlotFont(const gdi::DeviceContext& dc) const;

    gdi::Rect plot_{};
    double radius_ = 0;
    gdi::Point centre_{};
    SkySatellites current_{};
    SkySatellites drawn_{};
    std::array<TrackPoint, kTrackSize> track_{};
    int trackIndex_ = 0;
    int mask_ = gnss_status::kMaskGps;
    gdi::ColorRef symbolPen_ = 0x00FF00, trackColour_ = 0x00FF00;
    std::array<gdi::ColorRef, 4> usedColour_{0x00FFFF, 0x3CF000, 0x00009C, 0x7B5EF0};
    std::array<gdi::ColorRef, 4> unusedColour_{0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0};
    gdi::ColorRef gridPen_ = 0xFF0080, gridBackground_ = 0x000000, gridText_ = 0xFFFFFF;
    std::array<std::array<int, 3>, 4> bitmapIds_{};
    std::map<int, gdi::Bitmap> bitmaps_;
    bool showTrack_ = false;
};
