// The sky plot, the signal chart and the status pages, offscreen, over a receiver that hands out a
// scripted satellite table.
#include "app/config/azimuth_elevation.h"
#include "app/config/gnss_status_resources.h"
#include "app/config/gps_status_sheet.h"
#include "app/config/signal_quality.h"
#include "app/receiver/gps_com.h"
#include "platform/text/format.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"
#include "platform/ui/static_controls.h"

#include <gtest/gtest.h>

namespace {

// The program's strings, templates and symbol bitmaps.
class ProgramResources : public ::testing::Environment {
    // Runs once before the first test, so dialogs and bitmaps can be loaded in all of them.
    void SetUp() override { ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv")); }
};
// The variable exists for its initializer, which registers the environment before main runs the
// tests. GoogleTest takes ownership of the object, so it must not be deleted here.
const auto* const kResources = ::testing::AddGlobalTestEnvironment(new ProgramResources);

// Sizes are compared first, so the loop never reads outside the second bitmap.
bool SamePixels(const gdi::Bitmap& a, const gdi::Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
    return true;
}

// The defaults describe a used satellite with a signal. Pass 0 for either to get another look of
// the symbol. The azimuth comes before the elevation here, the reverse of Sky::Add.
SkySatellite Sat(int number, int azimuth, int elevation, int used = 1, int signal1 = 40) {
    SkySatellite s;
    s.number = number, s.azimuth = azimuth, s.elevation = elevation, s.used = used, s.signal1 = signal1;
    return s;
}

// A plot of 240 x 260 pixels with the four groups shown and the symbol bitmaps of normal screens.
struct Plot : CAzimuthElevation {
    Plot() {
        Layout(240, 260);
        // 240 is 16 + 32 + 64 + 128, one bit for each of the four groups.
        SetConstellationMask(240);
        fontSize = 80;
        azimuthStep = 45;
        labelFormat = L"%d";
        SetSymbolBitmaps(0, kSymbolBitmaps[0], 1, kSymbolBitmaps[1]);
        SetSymbolBitmaps(2, kSymbolBitmaps[2], 3, kSymbolBitmaps[3]);
    }
};

// The distance from the centre falls linearly from the full radius at the horizon to 0 at the
// zenith, and both offsets are cut toward zero. For azimuth 45 and elevation 45 the distance is
// 113 * 45 / 90 = 56.5 and each offset 39.95, cut to 39, which gives (159, 81). Rounding would
// give (160, 80).
TEST(AzimuthElevation, sky_positions_follow_the_truncated_polar_terms) {
    Plot plot; // drawing rectangle (7, 2)-(233, 238): radius 113 about (120, 120)
    struct Case {
        int azimuth, elevation, x, y;
    } cases[] = {
        {0, 90, 120, 120}, {0, 0, 120, 7},     {90, 0, 233, 120},  {180, 0, 120, 233}, {270, 0, 7, 120},
        {45, 45, 159, 81}, {200, 30, 95, 190}, {359, 10, 119, 20}, // -25.8 and -70.8 truncate to -25, -70
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plot.SkyPosition(c.azimuth, c.elevation), (gdi::Point{c.x, c.y})) << c.azimuth << " " << c.elevation;
    }
}

// XOR drawing the same symbol twice restores the background, so an update must erase precisely
// what was drawn before and then draw the new state. The test updates one context from the first
// table to the second and compares it with a full paint of the second.
TEST(AzimuthElevation, xor_updates_leave_exactly_what_a_fresh_paint_shows) {
    for (bool track : {false, true}) {
        Plot plot;
        plot.ShowTrack(track);
        SkySatellites first{};
        first[0][0] = Sat(5, 30, 40);
        first[0][1] = Sat(12, 200, 10, 0);
        first[1][0] = Sat(70, 100, 60, 1, 0);
        first[2][0] = Sat(125, 250, 35);
        first[3][0] = Sat(195, 300, 75, 1, 0);
        first[0][2] = Sat(7, 0, 0);   // at (0, 0): never drawn
        first[0][3] = Sat(8, 10, 95); // above the zenith: never drawn
        // Without a context the table is only stored; the Paint below puts it on the screen.
        plot.SetSatellites(nullptr, first, false);
        gdi::MemoryContext screen(240, 260);
        plot.Paint(screen);

        SkySatellites second = first;
        second[0][0] = Sat(5, 33, 41);      // moved
        second[0][1] = Sat(12, 200, 10, 1); // now used: another colour and bitmap
        second[1][0] = SkySatellite{};      // gone
        second[2][1] = Sat(131, 80, 20);    // new
        second[3][0].signal1 = 30;          // a signal now: the bitmap changes
        // Moved, yet still above the zenith. Erasing or drawing it would leave marks, because it
        // was not on the screen before either.
        second[0][3] = Sat(8, 12, 96);
        plot.SetSatellites(&screen, second, true);

        gdi::MemoryContext fresh(240, 260);
        // The plot already holds the second table, so this paint shows the state the updated
        // screen must have reached.
        plot.Paint(fresh);
        EXPECT_TRUE(SamePixels(screen.GetBitmap(), fresh.GetBitmap())) << "track shown: " << track;

        // Only the two satellites that are never drawn remain, so this update has to erase all
        // visible symbols and add none.
        SkySatellites none{};
        none[0][2] = Sat(7, 0, 0);
        none[0][3] = Sat(8, 10, 95);
        plot.SetSatellites(&screen, none, true);
        // Empties the stored table before the reference is painted. The same plot paints it, so
        // the track it holds belongs to the reference as well.
        plot.SetSatellites(nullptr, SkySatellites{}, false);
        gdi::MemoryContext empty(240, 260);
        plot.Paint(empty);
        EXPECT_TRUE(SamePixels(screen.GetBitmap(), empty.GetBitmap())) << "every symbol erased, track " << track;
    }
}

TEST(AzimuthElevation, the_track_ring_keeps_3499_points_and_the_3500th_erases_the_oldest) {
    Plot plot;
    // Counts the filled slots; an azimuth of -1 marks an empty one.
    const auto held = [&] {
        int n = 0;
        for (const auto& p : plot.Track())
            n += p.azimuth != -1;
        return n;
    };
    const auto holds = [&](int azimuth, int elevation) {
        for (const auto& p : plot.Track())
            if (p.azimuth == azimuth && p.elevation == elevation)
                return true;
        return false;
    };
    SkySatellites sky{};
    const auto move = [&](int i) {
        // Gives each step its own position: 0 is (0, 1), 3499 is (259, 10) and 3500 is (260, 10).
        // Elevations start at 1, which avoids (0, 0), a position that counts as no place in the
        // sky.
        sky[0][0] = Sat(3, i % 360, 1 + i / 360);
        plot.SetSatellites(nullptr, sky, true);
    };
    for (int i = 0; i < 3499; ++i)
        move(i);
    EXPECT_EQ(held(), 3499);
    EXPECT_TRUE(holds(0, 1));
    // Counting from 0, this is the 3500th position. The number held stays the same, because one
    // old point goes for the new one.
    move(3499);
    EXPECT_EQ(held(), 3499);
    EXPECT_FALSE(holds(0, 1)) << "the oldest went";
    EXPECT_TRUE(holds(1, 1));
    move(3500);
    EXPECT_FALSE(holds(1, 1)) << "then the next oldest";
    EXPECT_EQ(held(), 3499);
    // A position already held is not added again.
    const int index = plot.TrackIndex();
    sky[0][0] = Sat(3, 3500 % 360, 1 + 3500 / 360, 0); // same place, only the colour changes
    plot.SetSatellites(nullptr, sky, true);
    // The index is compared because the count could not tell: a full ring holds 3499 points after
    // another insertion too.
    EXPECT_EQ(plot.TrackIndex(), index);
}

// Traces the layout by hand: first the width of a slot, then the scale, the order of the bars and
// their rectangles, and last the scale after a stronger signal has come and gone.
TEST(SignalQuality, slot_width_and_bar_heights_follow_the_counts_and_the_kept_scale) {
    CSignalQuality chart;
    const gdi::Rect area{0, 0, 300, 120};
    EXPECT_EQ(chart.SlotWidth(area), 300) << "no satellite with a signal: one slot";
    chart.data.counts[SignalCharts::GpsSignal] = 4;
    chart.data.counts[SignalCharts::SbasSignal] = 2;
    chart.data.counts[SignalCharts::GlonassSignal] = 5;
    // GPS and SBAS share a chart with 4 + 2 = 6 slots, more than the 5 of GLONASS, so the width is
    // 300 / 6 = 50. With 10 GLONASS satellites the other chart decides: 300 / 10 = 30.
    EXPECT_EQ(chart.SlotWidth(area), 50);
    chart.data.counts[SignalCharts::GlonassSignal] = 10;
    EXPECT_EQ(chart.SlotWidth(area), 30);

    chart.data.counts = {};
    chart.data.counts[SignalCharts::GpsSignal] = 3;
    // The four values are number, first signal, second signal and used flag.
    chart.data.charts[0][0] = {9, 50, 0, 1};
    chart.data.charts[0][1] = {2, 30, 40, 1};
    chart.data.charts[0][2] = {5, 0, 0, 1}; // no signal: no bar, after the others
    chart.data.charts[0][3] = {4, 40, 0, 0};
    // The scale spans both signals of the entries and skips zeros, which mean no signal: 50 is the
    // highest and 30 the lowest.
    chart.TakeScale(0);
    EXPECT_EQ(chart.scaleTop, 50);
    EXPECT_EQ(chart.scaleBottom, 30);
    const int dpi = 192;
    const int least = gdi::PointsToPixels(0.75f, dpi); // 2
    const int textHeight = 20;
    // With these numbers the bars run from 2 to 100, a span of 98 pixels.
    const int barBottom = 120 - textHeight, barTop = least, span = barBottom - barTop;
    const auto bars = chart.Bars(0, area, textHeight, dpi, dpi);
    // All 28 entries of the chart come back, the four filled ones and 24 empty ones. Three have a
    // signal, so the empty ones take places 3 to 26 and number 5 comes last.
    ASSERT_EQ(bars.size(), 28u);
    // Sorted by number, satellites with a signal first, then the rest (the 24 empty entries first).
    EXPECT_EQ(bars[0].entry.number, 2);
    EXPECT_EQ(bars[1].entry.number, 4);
    EXPECT_EQ(bars[2].entry.number, 9);
    EXPECT_EQ(bars[3].entry.number, 0);
    EXPECT_EQ(bars[27].entry.number, 5);
    EXPECT_EQ(bars[27].position, 27);
    // 2: both signals split the column at its middle plus one pixel; 30 is the bottom: least height.
    EXPECT_EQ(bars[0].first.left, least);
    EXPECT_EQ(bars[0].second.right, 100 - least);
    EXPECT_EQ(bars[0].first.right, (least + 100 - least) / 2 + 1);
    EXPECT_EQ(bars[0].second.left, bars[0].first.right);
    EXPECT_EQ(bars[0].first.Height(), least);
    EXPECT_EQ(bars[0].second.Height(), 10 * span / 20);
    // 4: one signal fills the whole column.
    EXPECT_EQ(bars[1].first.left, 100 + least);
    EXPECT_EQ(bars[1].first.right, 200 - least);
    EXPECT_TRUE(bars[1].second.IsEmpty());
    EXPECT_EQ(bars[2].first.Height(), span) << "the top of the scale";
    EXPECT_TRUE(bars[27].first.IsEmpty() && bars[27].second.IsEmpty()) << "no signal, no bar";

    // A strong satellite once seen keeps the scale: the same 50 is a shorter bar afterwards.
    chart.data.charts[0][4] = {12, 60, 0, 1};
    chart.TakeScale(0);
    chart.data.charts[0][4] = SignalEntry{};
    // The second call no longer sees the 60 but must not lower the top. On the scale from 30 to 60
    // the signal of 50 is 20 * 98 / 30 = 65 pixels high, where it was 98 before.
    chart.TakeScale(0);
    EXPECT_EQ(chart.scaleTop, 60);
    const auto later = chart.Bars(0, area, textHeight, dpi, dpi);
    EXPECT_EQ(later[2].first.Height(), 20 * span / 30);
}

// A receiver with a fixed satellite table and all four constellations on.
class Sky : public GpsCom {
public:
    int GetReceiverKind() override { return 0; }
    void SetReceiverKind(int) override {}
    GpsSatelliteTable table;
    int count = 0;
    // The whole table is copied, and the returned count says how many of its records are filled.
    int GetSatellites(GpsSatelliteTable& t) override {
        t = table;
        return count;
    }
    bool QueryGps(uint8_t& on) override { return on = 1, true; }
    bool QueryGlonass(uint8_t& on) override { return on = 1, true; }
    bool QuerySbas(uint8_t& on) override { return on = 1, true; }
    bool QueryQzss(uint8_t& on) override { return on = 1, false; } // fails: left out
    // Elevation comes before azimuth, as in the record. Records are filled from the front, so
    // their indexes follow the order of the calls, which the tests rely on.
    void Add(int prn, int elevation, int azimuth, int snr1, int snr2, int used) {
        table.records[static_cast<std::size_t>(count++)] = {prn,  elevation, azimuth,
                                                            snr1, snr2,      static_cast<uint8_t>(used)};
    }
};

// A document position in a projected job shown in feet.
class FeetJob : public LocalPositionSource {
public:
    bool valid = true;
    GpsPositionRecord record;
    bool IsPositionValid() override { return valid; }
    // Always succeeds, even while valid is false, so the page has to ask IsPositionValid to notice
    // a lost position. In feet the three values are -4050.197, 18629.429 and 328.084.
    bool GetCurrentFix(double& x, double& y, double& z, GpsPositionRecord& r) override {
        x = -1234.5, y = 5678.25, z = 100;
        r = record;
        return true;
    }
    bool IsGeographic() override { return false; }
    // Leaves metres as they are, unlike the next method. A text in feet therefore shows that the
    // page used the distance conversion.
    double MetresToLinearUnit(double m) override { return m; }
    double MetresToDistUnits(double m) override { return m / 0.3048; }
    std::wstring FormatGeoAngle(double, wchar_t, wchar_t) override { return L"geo"; }
    // With a letter for negative values, the letter replaces the minus sign. With a blank there,
    // the sign stays on the number: the blank passed as prefix and the one in the format make the
    // two leading blanks of "  -4050.197".
    std::wstring FormatDirectedDistance(double v, wchar_t p, wchar_t n) override {
        return text::Format(L"%lc %.3lf", v < 0 && n != L' ' ? n : p, v < 0 && n != L' ' ? -v : v);
    }
    std::wstring ShortUnitLabel() override { return L"ft"; }
};

// Fix status 4 appears with age 0 and age 2, which shows that the age row depends on the age and
// not on the status alone. The three accuracy rows appear from status 4 on, and status 3 has the
// base id without them.
TEST(LocalPosPage, rows_follow_the_fix_status_and_projected_values_lead_with_two_blanks) {
    FeetJob job;
    struct Case {
        int fix, age;
        bool status, ageRow, baseId, rms;
    } cases[] = {
        {1, 0, false, false, false, false}, {2, 3, true, true, false, false}, {3, 0, true, false, true, false},
        {4, 0, true, false, true, true},    {4, 2, true, true, true, true},   {5, 1, true, true, true, true},
    };
    for (const Case& c : cases) {
        job.record.fixStatus = c.fix;
        job.record.correctionAge = c.age;
        CLocalPosPage page(job);
        EXPECT_EQ(page.RowShown(CLocalPosPage::RowStatus), c.status) << c.fix;
        EXPECT_EQ(page.RowShown(CLocalPosPage::RowAge), c.ageRow) << c.fix;
        EXPECT_EQ(page.RowShown(CLocalPosPage::RowBaseId), c.baseId) << c.fix;
        for (auto row : {CLocalPosPage::RowHrms, CLocalPosPage::RowVrms, CLocalPosPage::RowBaseline})
            EXPECT_EQ(page.RowShown(row), c.rms) << c.fix;
    }
    job.record.fixStatus = 4;
    job.record.hrms = 0.3048f;
    // The baseline is the length of the velocity vector: components of 3 and 4 feet give 5 feet.
    job.record.velocity[0] = 3 * 0.3048, job.record.velocity[1] = 4 * 0.3048;
    CLocalPosPage page(job);
    EXPECT_EQ(page.firstLabel, L"Easting:");
    EXPECT_EQ(page.firstCoordinate, L"  -4050.197 ft") << "the minus sign after the two blanks";
    EXPECT_EQ(page.secondCoordinate, L"  18629.429 ft");
    EXPECT_EQ(page.altitude, L"328.084 ft");
    EXPECT_EQ(page.status, L"FLOAT");
    EXPECT_EQ(page.hrms, L"1.000 ft");
    EXPECT_EQ(page.baseline, L"5.000 ft");
    // The position lost: texts empty, the rows as the last status left them.
    job.valid = false;
    // The page is told to read again. Only the texts are cleared, so the baseline row shown for
    // status 4 must still be there.
    page.Update();
    EXPECT_TRUE(page.firstCoordinate.empty() && page.status.empty() && page.baseline.empty());
    EXPECT_TRUE(page.RowShown(CLocalPosPage::RowBaseline));
}

// Nine GPS satellites, some with a second signal and one not used, and six GLONASS ones.
void AddGpsAndGlonass(Sky& receiver) {
    // Numbers run from 2 to 26 in steps of 3. Every third one, starting with the first, lacks a
    // second signal, and number 14 (i = 4) is the unused one.
    for (int i = 0; i < 9; ++i)
        receiver.Add(2 + 3 * i, 10 + 9 * i, 40 * i, 30 + 2 * i, i % 3 ? 28 + i : 0, i != 4);
    // Numbers 66 to 76 in steps of 2, with number 70 unused.
    for (int i = 0; i < 6; ++i)
        receiver.Add(66 + 2 * i, 20 + 10 * i, 30 + 55 * i, 35 + i, 0, i != 2);
}

TEST(GpsStatusSheet, the_pages_show_the_four_constellations_of_the_receiver) {
    Sky receiver;
    AddGpsAndGlonass(receiver);
    receiver.Add(125, 35, 200, 33, 0, 0);
    receiver.Add(133, 28, 110, 37, 0, 0);
    receiver.Add(194, 62, 150, 42, 36, 1);
    receiver.Add(40, 50, 50, 45, 0, 1); // outside the four ranges
    FeetJob job;
    job.record.fixStatus = 4;
    job.record.satellitesUsed = 14;
    job.record.pdop = 1.8f;
    job.record.hrms = 0.012f;
    job.record.vrms = 0.025f;
    job.record.stationId = 12;
    job.record.velocity[0] = 250, job.record.velocity[1] = 400, job.record.velocity[2] = 5;
    CGpsStatusSheet sheet(job, &receiver, L"");
    // The query for the fourth group sets its flag but returns false, so its bit, 128, must be
    // missing: the return value counts, not the flag.
    EXPECT_EQ(sheet.constellationMask, 16 + 32 + 64) << "QZSS left out: its query failed";
    ASSERT_EQ(sheet.GetPageCount(), 3);
    EXPECT_EQ(sheet.GetPage(0), &sheet.localPosition);
    EXPECT_EQ(sheet.GetPage(1), &sheet.satellites);
    // Shown with QZSS too for the picture.
    sheet.satellites.constellationMask = sheet.signal.constellationMask = 240;
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        ASSERT_TRUE(sheet.GrabToPng(VELTRA_BINARY_ROOT "/gps_status_position.png"));
        sheet.SetActivePage(1);
        ui::ProcessEvents(50); // the first paint, then the tick's XOR updates over it
        // The timer handler is called directly, so the test does not depend on a real tick
        // arriving in time.
        sheet.satellites.OnTimer(1);
        const SkySatellites& drawn = sheet.satellites.skyPlot.LastDrawn();
        // The first index is the group, the second the order of adding within it: 76 is the sixth
        // GLONASS satellite. Number 40 belongs to no group and does not shift the others.
        EXPECT_EQ(drawn[0][0].number, 2);
        EXPECT_EQ(drawn[1][5].number, 76);
        EXPECT_EQ(drawn[3][0].number, 194);
        ASSERT_TRUE(sheet.GrabToPng(VELTRA_BINARY_ROOT "/gps_status_satellites.png"));
        sheet.SetActivePage(2);
        sheet.signal.OnTimer(1);
        EXPECT_EQ(sheet.signal.chart.data.counts[SignalCharts::Gps], 9);
        // The first chart holds nine GPS, two SBAS and one QZSS satellite, 12 in all; the second
        // holds the six GLONASS ones.
        EXPECT_EQ(sheet.signal.chart.data.entryCount[0], 12);
        EXPECT_EQ(sheet.signal.chart.data.entryCount[1], 6);
        ui::ProcessEvents(50);
        ASSERT_TRUE(sheet.GrabToPng(VELTRA_BINARY_ROOT "/gps_status_signal.png"));
        sheet.EndDialog(ui::IdOk);
    });
    sheet.DoModal();

    CGpsStatusDlg dialog(&receiver);
    ui::ScopedModalHook dialogHook([&](ui::Dialog&) {
        ui::ProcessEvents(50);
        dialog.OnTimer(1);
        // The dialog does not sort satellites into groups: after nine GPS, six GLONASS and two
        // SBAS records, number 194 is at index 17 of the first group.
        EXPECT_EQ(dialog.skyPlot.LastDrawn()[0][17].number, 194) << "every record, as GPS";
        EXPECT_EQ(dialog.chart.data.entryCount[0], 12);
        ui::ProcessEvents(50);
        ASSERT_TRUE(dialog.GrabToPng(VELTRA_BINARY_ROOT "/gps_status_dialog.png"));
        dialog.EndDialog(ui::IdOk);
    });
    dialog.DoModal();
}

// The height of the axes' grey box on the left edge of `area` in `grab`.
int BoxRows(const gdi::Bitmap& grab, const gdi::Rect& area) {
    // Looks at the leftmost pixel column alone and counts its grey pixels, so a collapsed box
    // yields a small number or 0.
    int rows = 0;
    for (int y = area.top; y < area.bottom; ++y)
        rows += grab.GetPixel(area.left, y) == gdi::ColorRef{0x808080};
    return rows;
}

int PixelsOf(const gdi::Bitmap& grab, const gdi::Rect& area, gdi::ColorRef colour) {
    int n = 0;
    // The area is clipped to the picture, so a rectangle reaching beyond it is counted only where
    // pixels exist.
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, grab.Height()); ++y)
        for (int x = std::max(area.left, 0); x < std::min(area.right, grab.Width()); ++x)
            n += grab.GetPixel(x, y) == colour;
    return n;
}

// Each chart on screen: its grey box at least a line of the chart's text high (8 points), and bars
// of the used satellites.
void ExpectChartsShown(const CSignalQuality& chart, bool both) {
    const gdi::Bitmap grab = chart.Grab();
    // The layout is computed again from the size of the picture and the screen's density, so the
    // areas match what was drawn.
    const CSignalQuality::Areas a = chart.Layout(grab.Width(), grab.Height(), ui::ScreenDpiX(), ui::ScreenDpiY());
    for (const gdi::Rect* area : {&a.chart0, &a.chart1}) {
        // The dialog has a single chart; only the signal page uses the second area.
        if (area == &a.chart1 && !both)
            break;
        SCOPED_TRACE(area == &a.chart0 ? "chart 0" : "chart 1");
        // The limit grows with the density: 8 points are about 11 pixels at 96 dpi and 21 at 192.
        EXPECT_GE(BoxRows(grab, *area), gdi::PointsToPixels(8, ui::ScreenDpiY()));
        // The used satellites' bars have the highlight colour, so a single such pixel proves that
        // a bar is there.
        EXPECT_GT(PixelsOf(grab, *area, gdi::GetSysColor(gdi::SysHighlight)), 0);
    }
}

// The dialog's chart (a strip under the sky plot) and both charts of the sheet's signal page at
// the densities of the handheld and of desktop screens.
TEST(GpsStatusDlg, every_signal_chart_shows_its_axes_and_bars_at_96_128_and_192_dpi) {
    Sky receiver;
    AddGpsAndGlonass(receiver);
    FeetJob job;
    // The screen settings are shared by the whole program. The checks below use EXPECT, which goes
    // on after a failure, so the last line is reached and later tests get the old settings back.
    const ui::ScreenMetrics saved = ui::Screen();
    for (int dpi : {96, 128, 192}) {
        SCOPED_TRACE(dpi);
        // Set before the dialog and the sheet are built, so both are laid out at this density.
        ui::SetScreen({480, 640, dpi, dpi});
        const std::string suffix = "_" + std::to_string(dpi) + ".png";
        CGpsStatusDlg dialog(&receiver);
        ui::ScopedModalHook dialogHook([&](ui::Dialog&) {
            // First paint, then the tick with its new data, then the repaint: the picture taken
            // afterwards shows the bars.
            ui::ProcessEvents(50);
            dialog.OnTimer(1);
            ui::ProcessEvents(50);
            ExpectChartsShown(dialog.chart, false);
            EXPECT_TRUE(dialog.GrabToPng(VELTRA_BINARY_ROOT "/gps_status_dialog" + suffix));
            dialog.EndDialog(ui::IdOk);
        });
        dialog.DoModal();
        CGpsStatusSheet sheet(job, &receiver, L"");
        ui::ScopedModalHook sheetHook([&](ui::Dialog&) {
            sheet.SetActivePage(2);
            sheet.signal.OnTimer(1);
            ui::ProcessEvents(50);
            ExpectChartsShown(sheet.signal.chart, true);
            EXPECT_TRUE(sheet.GrabToPng(VELTRA_BINARY_ROOT "/gps_status_signal" + suffix));
            sheet.EndDialog(ui::IdOk);
        });
        sheet.DoModal();
    }
    ui::SetScreen(saved);
}

} // namespace
