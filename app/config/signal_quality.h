// CSignalQuality: bar charts of each satellite's two signal strengths, chart 0 for GPS, SBAS and QZSS
// and chart 1 for GLONASS, with a title and legends of the satellites with a signal. The parent
// writes `data` and calls Refresh (or invalidates the window). The scale keeps the widest range of
// signals ever seen while the control exists. Every size is given in points and turned into pixels
// of the screen; the chart is drawn off-screen and copied in one transfer.
#pragma once

#include "app/config/satellite_groups.h"
#include "platform/gdi/device_context.h"
#include "platform/ui/window.h"

#include <vector>

class CSignalQuality : public ui::Window {
public:
    // One bar pair as laid out: slot position, the two bars (empty when that signal is 0).
    struct Bar {
        int position = 0;
        SignalEntry entry;
        gdi::Rect first, second;
    };
    // The areas of the title, the legends and the two charts (empty when not shown).
    struct Areas {
        gdi::Rect title, legend0, chart0, legend1, chart1;
    };

    void SetConstellationMask(int mask) { mask_ = mask; }
    void Refresh();

    // The layout of a client area, and of one chart's bars (after the scale took the chart in).
    Areas Layout(int width, int height, int dpiX, int dpiY) const;
    int SlotWidth(const gdi::Rect& chartArea) const;
    std::vector<Bar> Bars(int chart, const gdi::Rect& area, int textHeight, int dpiX, int dpiY) const;
    // Widens the scale with the chart's non-zero signals.
    void TakeScale(int chart);
    // The whole control, as a repaint shows it.
    void Paint(gdi::DeviceContext& dc);

    SignalCharts data;
    int scaleTop = 0, scaleBottom = 0;
    int largestSeen = -999, smallestSeen = 999;
    int autoScale = 1;

protected:
    void OnPaint(gdi::DeviceContext& dc) override;

private:
    void DrawChart(gdi::DeviceContext& dc, int chart, const gdi::Rect& area);
    int mask_ = gnss_status::kMaskGps;
};
