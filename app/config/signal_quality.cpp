/*
 * Paints satellite signal strengths as paired bars in up to two charts. Repaints and Refresh both
 * go through OnPaint, which has Paint draw into a memory buffer and then copies it. Paint takes
 * the rectangles from Layout and hands each chart that is not empty to DrawChart, which lets
 * TakeScale widen the scale and then draws what Bars laid out. The scale and the seen extremes are
 * members shared by both charts, so they carry over from one chart, and one paint, to the next.
 */
#include "app/config/signal_quality.h"

#include "app/config/gnss_status_resources.h"
#include "platform/text/format.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_dc.h"

#include <algorithm>

namespace {

constexpr int kChart0Mask = gnss_status::kMaskGps | gnss_status::kMaskSbas | gnss_status::kMaskQzss;

int Px(float points, int dpi) {
    return gdi::PointsToPixels(points, dpi);
}

// Sorts a copy, so the caller's data keeps its slot order. The sort is stable: entries with equal
// numbers, such as slots numbered 0, stay in their original order.
std::array<SignalEntry, gnss_status::kSlots> Sorted(const std::array<SignalEntry, gnss_status::kSlots>& entries) {
    std::array<SignalEntry, gnss_status::kSlots> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SignalEntry& a, const SignalEntry& b) { return a.number < b.number; });
    return sorted;
}

bool HasSignal(const SignalEntry& e) {
    return e.number != 0 && (e.signal1 != 0 || e.signal2 != 0);
}

struct BarColours {
    gdi::ColorRef first, second;
};

// The order of the tests decides: group 2 keeps its colours whether used or not, while an unused
// satellite of another group turns grey before its group matters.
BarColours ColoursOf(const SignalEntry& e) {
    const int group = gnss_status::GroupOf(e.number);
    if (group == 2)
        return {0x8080FF, 0xA0A0FF};
    if (!e.used)
        return {0xA0A0A0, 0xC8C8C8};
    if (group == 3)
        return {0x00C000, 0x00E600};
    return {gdi::GetSysColor(gdi::SysHighlight), 0xFFA0A0};
}

} // namespace

// At 96 dpi the margins are 5 pixels at the sides, 10 above and 30 below. In a window 340 high,
// top is 10, bottom 310 and between 300: together, chart 0 spans 50 to 160 and chart 1 200 to 310;
// a chart alone spans 50 to 210. A chart the mask leaves out keeps its default rectangle, which
// Paint tests with IsEmpty.
CSignalQuality::Areas CSignalQuality::Layout(int width, int height, int dpiX, int dpiY) const {
    Areas a;
    const int left = Px(3.75f, dpiX), right = width - Px(3.75f, dpiX);
    const int top = Px(7.5f, dpiY), bottom = height - Px(22.5f, dpiY);
    const int between = bottom - top;
    a.title = {left, top, right, top + Px(11.25f, dpiY)};
    const bool chart0 = (mask_ & kChart0Mask) != 0;
    const bool chart1 = (mask_ & gnss_status::kMaskGlonass) != 0;
    if (chart0) {
        a.legend0 = {left + Px(3.75f, dpiX), top + Px(18.75f, dpiY), right, top + Px(30, dpiY)};
        a.chart0 = {left, top + Px(30, dpiY), right, bottom - (chart1 ? between / 2 : between / 3)};
    }
    if (chart1) {
        const int half = chart0 ? top + between / 2 : top;
        a.legend1 = {left + Px(3.75f, dpiX), half + Px(18.75f, dpiY), right, half + Px(30, dpiY)};
        a.chart1 = {left, half + Px(30, dpiY), right, bottom - (chart0 ? 0 : between / 3)};
    }
    // In a short window (the status dialog's strip under its sky plot) the margins leave a chart no
    // height: its legend then moves up by the gap above it and the chart takes 22.5 points, reaching
    // into the bottom margin as far as the window goes.
    const auto squeezed = [&](gdi::Rect& legend, gdi::Rect& chart) {
        const int least = Px(22.5f, dpiY);
        if (chart.Height() >= least)
            return;
        // At 96 dpi the gap is 25 - 15 = 10 pixels. In a window 80 high with one chart, the chart
        // runs from 50 to 37 before this and from 40 to 70 after it.
        const int gap = Px(18.75f, dpiY) - Px(11.25f, dpiY);
        legend.top -= gap, legend.bottom -= gap;
        chart.top -= gap;
        chart.bottom = std::max(chart.bottom, std::min(chart.top + least, height));
    };
    if (chart0)
        squeezed(a.legend0, a.chart0);
    if (chart1)
        squeezed(a.legend1, a.chart1);
    return a;
}

// Both charts divide by the larger of their two signal counts, so charts of equal width get equal
// slots: with 15 and 8 signals, 300 pixels give 300 / 15 = 20. The 1 in the list prevents a
// division by zero when nothing has a signal.
int CSignalQuality::SlotWidth(const gdi::Rect& chartArea) const {
    const auto& c = data.counts;
    const int withSignal0 = c[SignalCharts::GpsSignal] + c[SignalCharts::SbasSignal] + c[SignalCharts::QzssSignal];
    const int slots = std::max({withSignal0, c[SignalCharts::GlonassSignal], 1});
    return std::max(1, chartArea.Width() / slots);
}

void CSignalQuality::TakeScale(int chart) {
    for (const SignalEntry& e : data.charts[static_cast<std::size_t>(chart)]) {
        for (int s : {e.signal1, e.signal2}) {
            if (s == 0)
                continue;
            // The extremes only widen here. They start at -999 and 999, so a first signal of 40
            // sets both to 40.
            largestSeen = std::max(largestSeen, s);
            smallestSeen = std::min(smallestSeen, s);
        }
    }
    if (autoScale) {
        scaleTop = largestSeen;
        scaleBottom = smallestSeen;
    }
}

// Reads the scale as it stands, so TakeScale has to have run for this chart. Each entry yields one
// Bar, even one without a signal.
std::vector<CSignalQuality::Bar> CSignalQuality::Bars(int chart, const gdi::Rect& area, int textHeight, int dpiX,
                                                      int dpiY) const {
    const auto sorted = Sorted(data.charts[static_cast<std::size_t>(chart)]);
    const int slot = SlotWidth(area);
    const int barBottom = area.bottom - textHeight;
    const int barTop = area.top + Px(0.75f, dpiY);
    const int least = Px(0.75f, dpiY);
    const auto heightOf = [&](int signal) {
        // std::clamp needs its lower limit first, and scaleTop can lie below scaleBottom, as it
        // does when autoScale has seen no signal yet.
        const int clamped = std::clamp(signal, std::min(scaleBottom, scaleTop), std::max(scaleBottom, scaleTop));
        const int span = scaleTop - scaleBottom;
        // With a scale of 30 to 50 and 100 pixels of room, a signal of 40 gives 10 * 100 / 20 =
        // 50. Multiplying first matters, as 10 / 20 is 0 in integers. A signal at the scale's
        // bottom, or a scale without span, gives 0 and is raised to least so that the bar stays
        // visible.
        const int h = span != 0 ? (clamped - scaleBottom) * (barBottom - barTop) / span : 0;
        return h == 0 ? least : h;
    };
    std::vector<Bar> bars;
    int position = 0;
    // Satellites with a signal first, in number order, then the others (which draw nothing).
    for (int pass = 0; pass < 2; ++pass) {
        for (const SignalEntry& e : sorted) {
            // Slots numbered 0 sort to the front but have no signal, so the second pass takes them
            // and they use up no position ahead of a visible bar.
            if (HasSignal(e) != (pass == 0))
                continue;
            Bar bar;
            bar.position = position;
            bar.entry = e;
            const int left = area.left + position * slot + Px(0.75f, dpiX);
            const int right = area.left + (position + 1) * slot - Px(0.75f, dpiX);
            // In a slot of 20 pixels at 96 dpi, left is 1, right 19 and middle 11, so the pair
            // covers 1 to 11 and 11 to 19. A signal without a partner takes the whole width.
            const int middle = (left + right) / 2 + 1;
            const bool both = e.signal1 != 0 && e.signal2 != 0;
            if (e.number != 0 && e.signal1 != 0)
                bar.first = {left, barBottom - heightOf(e.signal1), both ? middle : right, barBottom};
            if (e.number != 0 && e.signal2 != 0)
                bar.second = {both ? middle : left, barBottom - heightOf(e.signal2), right, barBottom};
            bars.push_back(bar);
            ++position;
        }
    }
    return bars;
}

void CSignalQuality::DrawChart(gdi::DeviceContext& dc, int chart, const gdi::Rect& area) {
    const int dpiX = dc.GetDeviceCaps(gdi::LogPixelsX), dpiY = dc.GetDeviceCaps(gdi::LogPixelsY);
    const int slot = SlotWidth(area);
    // The largest of 8, 7.5, 7, 6.5 and 6 points in which "100" fits a slot.
    gdi::Font font;
    // If no size fits, the loop ends with the 6-point font selected. The font must be settled
    // before the metrics are read, because the text height sets the baseline.
    for (int tenths : {80, 75, 70, 65, 60}) {
        font = gdi::Font::FromTenthPoints(tenths, L"Arial", dpiY);
        dc.SelectFont(font);
        if (dc.GetTextExtent(L"100").cx < slot)
            break;
    }
    const int textHeight = dc.GetTextMetrics().height;
    const int baseline = area.bottom - textHeight + 1;
    dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 1, 0x808080});
    dc.SelectBrush(gdi::Brush::HollowBrush());
    dc.Rectangle(area.left, area.top, area.right, baseline);
    // The lines split the plot into fifths: with a baseline of 100 and a top of 0 they lie at 100,
    // 80, 60, 40 and 20.
    for (int k = 0; k < 5; ++k) {
        const int y = baseline - k * (baseline - area.top) / 5;
        dc.MoveTo(area.left, y);
        dc.LineTo(area.right, y);
    }
    TakeScale(chart);
    for (const Bar& bar : Bars(chart, area, textHeight, dpiX, dpiY)) {
        const SignalEntry& e = bar.entry;
        if (e.number == 0 || (e.signal1 == 0 && e.signal2 == 0))
            continue;
        const BarColours colours = ColoursOf(e);
        if (!bar.first.IsEmpty())
            dc.FillSolidRect(bar.first, colours.first);
        if (!bar.second.IsEmpty())
            dc.FillSolidRect(bar.second, colours.second);
        const int left = bar.first.IsEmpty() ? bar.second.left : bar.first.left;
        const int right = bar.second.IsEmpty() ? bar.first.right : bar.second.right;
        const int barBottom = area.bottom - textHeight;
        // The first signal's value from the top of its bar (of the second when it has none).
        gdi::Rect value{left, bar.first.IsEmpty() ? bar.second.top : bar.first.top, right, barBottom};
        // Text starts at the top of its box unless DtBottom is set. When the first bar is at least
        // as tall as the second, the box is lowered to the second bar's top, so that both bars lie
        // behind the text; if the second is shorter than a line, the text goes to the bottom
        // instead.
        int flags = gdi::DtCenter | gdi::DtSingleLine | gdi::DtNoPrefix;
        if (!bar.first.IsEmpty() && !bar.second.IsEmpty() && bar.first.Height() >= bar.second.Height()) {
            if (bar.second.Height() >= textHeight)
                value.top = bar.second.top;
            else
                flags |= gdi::DtBottom;
        }
        dc.SetBkMode(gdi::BkMode::Transparent);
        dc.SetTextColor(gdi::GetSysColor(gdi::SysHighlightText));
        dc.DrawText(text::Format(L"%02d", e.signal1), value, flags);
        // The number in a white box under the baseline.
        gdi::Rect label{left, barBottom, right, barBottom + textHeight};
        dc.FillSolidRect(label, gdi::Rgb(255, 255, 255));
        if (e.signal1 != 0) {
            dc.SetTextColor(gdi::GetSysColor(gdi::SysWindowText));
            dc.DrawText(text::Format(L"%d", e.number), label, gdi::DtCenter | gdi::DtSingleLine | gdi::DtNoPrefix);
        }
    }
}

void CSignalQuality::Paint(gdi::DeviceContext& dc) {
    const int width = dc.Target().Width(), height = dc.Target().Height();
    const int dpiX = dc.GetDeviceCaps(gdi::LogPixelsX), dpiY = dc.GetDeviceCaps(gdi::LogPixelsY);
    dc.FillSolidRect({0, 0, width, height}, gdi::Rgb(255, 255, 255));
    const Areas a = Layout(width, height, dpiX, dpiY);
    dc.SelectFont(gdi::Font::FromTenthPoints(86, L"Arial", dpiY, 600));
    dc.SetBkMode(gdi::BkMode::Transparent);
    dc.SetTextColor(gdi::GetSysColor(gdi::SysWindowText));
    gdi::Rect title = a.title;
    dc.FillSolidRect(title, gdi::Rgb(255, 255, 255));
    dc.DrawText(ui::LoadString(IDS_SATELLITES_TRACKED), title, gdi::DtCenter | gdi::DtSingleLine | gdi::DtNoPrefix);
    const auto& c = data.counts;
    if (!a.chart0.IsEmpty()) {
        std::vector<std::wstring> texts;
        if (mask_ & gnss_status::kMaskGps)
            texts.push_back(text::Format(L"GPS: %d", c[SignalCharts::GpsSignal]));
        if (mask_ & gnss_status::kMaskSbas)
            texts.push_back(text::Format(L"SBAS: %d", c[SignalCharts::SbasSignal]));
        if (mask_ & gnss_status::kMaskQzss)
            texts.push_back(text::Format(L"QZSS: %d", c[SignalCharts::QzssSignal]));
        // Boxes go by position in texts, not by system: with SBAS masked out, QZSS takes the
        // second box and is centred. A chart 310 wide gives boxes of (310 - 10) / 3 = 100.
        const int third = (a.chart0.Width() - 10) / 3;
        static const int kAlign[3] = {gdi::DtLeft, gdi::DtCenter, gdi::DtRight};
        for (std::size_t i = 0; i < texts.size(); ++i) {
            gdi::Rect box{a.legend0.left + static_cast<int>(i) * third, a.legend0.top,
                          a.legend0.left + static_cast<int>(i + 1) * third, a.legend0.bottom};
            dc.SelectFont(gdi::Font::FromTenthPoints(86, L"Arial", dpiY, 600));
            dc.DrawText(texts[i], box, kAlign[i] | gdi::DtSingleLine | gdi::DtNoPrefix);
        }
        DrawChart(dc, 0, a.chart0);
    }
    if (!a.chart1.IsEmpty()) {
        // DrawChart leaves its own font and text colour selected, so the legend's are set again.
        dc.SelectFont(gdi::Font::FromTenthPoints(86, L"Arial", dpiY, 600));
        dc.SetBkMode(gdi::BkMode::Transparent);
        dc.SetTextColor(gdi::GetSysColor(gdi::SysWindowText));
        gdi::Rect box = a.legend1;
        box.bottom = box.top + dc.GetTextMetrics().height;
        dc.FillSolidRect(box, gdi::Rgb(255, 255, 255));
        dc.DrawText(text::Format(L"GLONASS: %d", c[SignalCharts::GlonassSignal]), box,
                    gdi::DtLeft | gdi::DtSingleLine | gdi::DtNoPrefix);
        DrawChart(dc, 1, a.chart1);
    }
}

void CSignalQuality::OnPaint(gdi::DeviceContext& dc) {
    // The buffer is given the target's resolution because Paint asks the context it draws on for
    // its dpi.
    gdi::MemoryContext buffer(dc.Target().Width(), dc.Target().Height(), gdi::Rgb(255, 255, 255),
                              dc.GetDeviceCaps(gdi::LogPixelsY));
    Paint(buffer);
    dc.BitBlt(0, 0, buffer.Target().Width(), buffer.Target().Height(), buffer, 0, 0, gdi::Rop::SrcCopy);
}

// Paints at once instead of waiting for a repaint. Before the window is created a call does
// nothing, and the data shows with the first repaint.
void CSignalQuality::Refresh() {
    if (!IsCreated())
        return;
    ui::WindowDC window(*this);
    gdi::DeviceContext& dc = window.Context();
    OnPaint(dc);
}
