// The drawing buffer, the scale bar's length and the map view's gestures.
#include <gtest/gtest.h>

#include "app/frame/draw_buffer.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/kvb_view.h"
#include "app/frame/panel_strings.h"
#include "app/frame/scale_bar.h"
#include "app/frame/tests/frame_fixture.h"
#include "app/map/view_transform.h"
#include "platform/files/file_ops.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <cmath>
#include <set>

namespace {

// Checks the map window from its pixels up to its gestures. The drawing buffer is tested with a
// small host whose pixels are known, the scale bar, distance, turn and deviation helpers with
// tables of worked values, and the view with simulated pen, keys and timer ticks. A view test
// makes its view after the settings it depends on are in place, because the view reads them when
// it is set up. Drawing also fills the shared TheViewTransform, so a test that needs it draws a
// frame first.
constexpr gdi::ColorRef kWhite = gdi::Rgb(255, 255, 255);

// A host whose background gives each pixel its own colour, and an overlay of one red pixel.
class PatternHost : public DrawHost {
public:
    void DrawBackground(gdi::DeviceContext& dc) override {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                dc.SetPixel(x, y, Colour(x, y));
        // Lets a test tell a repaint from a scroll, which must reuse the cached picture.
        ++backgrounds;
    }
    void DrawOverlay(gdi::DeviceContext& dc) override { dc.SetPixel(0, 0, gdi::Rgb(255, 0, 0)); }
    int GetClientRect(gdi::Rect& rect) override {
        rect = {0, 0, 30, 20};
        return 1;
    }
    bool IsBackgroundIncomplete() override { return incomplete; }
    static gdi::ColorRef Colour(int x, int y) { return gdi::Rgb(x * 8, y * 12, 7); }

    bool incomplete = false;
    int backgrounds = 0;
};

// Whether `shown` is the cached background shifted by (dx, dy), white where the shift uncovers.
::testing::AssertionResult ShiftedBy(const gdi::Bitmap& shown, int dx, int dy) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            // Goes back from the shown pixel to its source: with a shift of (6, 5), pixel (10, 5)
            // shows source (4, 0), while pixel (2, 5) would need column -4 and must be white.
            const int sx = x - dx, sy = y - dy;
            const bool inside = sx >= 0 && sy >= 0 && sx < 30 && sy < 20;
            const gdi::ColorRef want = inside ? PatternHost::Colour(sx, sy) : kWhite;
            if (shown.GetPixel(x, y) != want)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

// Scrolls add up to one shift from the last complete frame, and each is drawn from the cache, not
// from the window. After 10 right and 4 left, columns 26 to 29 show sources 20 to 23, which the
// first scroll had pushed out of the window.
TEST(DrawBuffer, scrolls_show_the_cached_background_shifted_by_the_whole_pan) {
    PatternHost host;
    DrawBuffer buffer(&host);
    gdi::MemoryContext window(30, 20);
    buffer.Draw(window);
    EXPECT_EQ(window.GetPixel(0, 0), gdi::Rgb(255, 0, 0)); // overlay on top
    EXPECT_EQ(window.GetPixel(5, 5), PatternHost::Colour(5, 5));

    buffer.Scroll(window, 10, 0);
    buffer.Scroll(window, -4, 5);
    EXPECT_TRUE(ShiftedBy(window.GetBitmap(), 6, 5)); // no overlay while scrolling

    // A complete frame starts the shift again.
    buffer.Draw(window);
    buffer.Scroll(window, 3, 3);
    EXPECT_TRUE(ShiftedBy(window.GetBitmap(), 3, 3));

    // An incomplete frame is shown but not cached: the shift goes on adding up.
    host.incomplete = true;
    buffer.Draw(window);
    buffer.Scroll(window, 2, 0);
    // The 3, 3 from before the incomplete frame is still in force, plus 2 to the right. Had the
    // frame been cached, the shift would be 2, 0.
    EXPECT_TRUE(ShiftedBy(window.GetBitmap(), 5, 3));
    // Reset clears the shift but leaves the cached picture usable, as the scroll after it still
    // shows the background.
    buffer.Reset();
    buffer.Scroll(window, -2, 0);
    EXPECT_TRUE(ShiftedBy(window.GetBitmap(), -2, 0));
    // One for each Draw, so no scroll repainted the background.
    EXPECT_EQ(host.backgrounds, 3);
}

// The frame and its overlay land where the window's context puts its logical pixels, and only inside
// its clip; a scroll shows the cache the same way, without the overlay.
TEST(DrawBuffer, frames_follow_the_window_contexts_origin_and_clip) {
    PatternHost host;
    DrawBuffer buffer(&host);
    const gdi::ColorRef untouched = gdi::Rgb(3, 2, 1);
    // The first clip leaves out logical (0, 0), so the red overlay pixel must not appear; the
    // second includes it. Drawn comes before scrolled because the buffer is shared and the scroll
    // needs a cached frame to show.
    for (const gdi::Rect clip : {gdi::Rect{2, 1, 20, 12}, gdi::Rect{0, 0, 20, 12}})
        for (const bool scrolled : {false, true}) {
            SCOPED_TRACE(testing::Message() << (scrolled ? "scrolled" : "drawn") << " clip from " << clip.left);
            gdi::MemoryContext window(40, 30, untouched);
            window.SetViewportOrg(5, 4);
            window.SetClipRect(clip);
            if (scrolled)
                buffer.Scroll(window, 0, 0);
            else
                buffer.Draw(window);
            // Counted rather than expected pixel by pixel, so a misplaced frame gives one failure
            // instead of hundreds.
            int wrong = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) {
                    // Window pixel (5, 4) is logical (0, 0); the clip is compared in logical
                    // coordinates, as it was set after the origin.
                    const int lx = x - 5, ly = y - 4;
                    gdi::ColorRef want = clip.Contains({lx, ly}) ? PatternHost::Colour(lx, ly) : untouched;
                    if (!scrolled && lx == 0 && ly == 0 && clip.Contains({0, 0}))
                        want = gdi::Rgb(255, 0, 0);
                    wrong += window.GetBitmap().GetPixel(x, y) != want;
                }
            EXPECT_EQ(wrong, 0);
        }
}

// The ground length is 0.02 divided by the scale, and the bar takes a round value that fits in it.
// At 2e-4 that is 100 m or 328 ft; 250 ft is 76.2 m, drawn 76.2 * 2e-4 = 0.01524 long. At 2e-5 it
// is 1000 m or 3281 ft, too many for the short unit, so 0.5 mi is chosen.
TEST(ScaleBar, picks_a_round_length_in_the_short_or_long_unit) {
    const ScaleBarUnits metres;
    ScaleBarUnits feet;
    feet.metresPerUnit[0] = 0.3048;
    feet.metresPerUnit[1] = 1609.344;
    feet.name[0] = L"ft";
    feet.name[1] = L"mi";
    struct Row {
        const ScaleBarUnits& units;
        double scale;
        double screen, value;
        const wchar_t* unit;
    } rows[] = {
        {metres, 2e-4, 0.02, 100, L"m"},      // 1:5,000
        {feet, 2e-4, 0.01524, 250, L"ft"},    // t = 0.762
        {feet, 1e-5, 0.01609344, 1, L"mi"},   // 1:100,000
        {feet, 2e-5, 0.01609344, 0.5, L"mi"}, // feet pass 999.9999: miles
        {metres, 0.2, 0.02, 0.1, L"m"},       // 1:5: both below 1
        {metres, 1e-7, 0.02, 200, L"km"},     // 1:10,000,000
        {metres, 0.002, 0.02, 10, L"m"},      // 1:500
    };
    for (const Row& row : rows) {
        double screen = 0, value = 0;
        std::wstring unit;
        ChooseScaleBarLength(row.units, ScaleBarGroundLength(row.scale), kScaleBarReference, screen, value, unit);
        EXPECT_NEAR(screen, row.screen, 1e-9) << row.scale;
        EXPECT_NEAR(value, row.value, 1e-9) << row.scale;
        EXPECT_EQ(unit, row.unit) << row.scale;
    }
    // 1 / 2e-5 comes out as 49999.99...: nudged to 50,000.
    EXPECT_DOUBLE_EQ(ScaleBarGroundLength(1.0 / 3.0), 3 * 0.02);
    EXPECT_DOUBLE_EQ(ScaleBarGroundLength(0.001 / 5.0), 5000 * 0.02);
}

TEST(NavigationPanel, distance_and_turn_texts) {
    struct Row {
        double metres;
        const wchar_t* text;
    } rows[] = {{999.9, L"1000 m"}, {1000, L"1.0 km"}, {150000, L"150 km"}, {12.3, L"12 m"}};
    // The unit is chosen before rounding: 999.9 is still in metres and rounds up to 1000 m, while
    // 1000 turns into 1.0 km. The decimal is dropped for long distances such as 150 km.
    for (const Row& row : rows)
        EXPECT_EQ(NavigationDistanceText(row.metres, row.metres / 1000, row.metres, L"km", L"m"), row.text);
    EXPECT_EQ(TurnArrows(35, 0), L">>>");
    EXPECT_EQ(TurnArrows(0, 9), L"");
    // The difference is taken the short way round the circle: 350 to 10 is 340, which counts as
    // -20 and gives two arrows to the left. The reverse gives two to the right, 35 gives three,
    // and 9 is too small for an arrow.
    EXPECT_EQ(TurnArrows(350, 10), L"<<");
    EXPECT_EQ(TurnArrows(10, 350), L">>");
}

TEST(StakeoutDeviation, rotates_an_earth_centred_difference_into_east_north_up) {
    // A target 100 m due east of (0, 0) on the equator: the Y axis.
    double e, n, u;
    // The arguments are the difference in X, Y and Z, then latitude and longitude in degrees, with
    // east, north and up returned. At (0, 0) east runs along Y, so the whole 100 m goes to east.
    EcefToLocalDelta(0, 100, 0, 0, 0, e, n, u);
    EXPECT_NEAR(e, 100, 1e-9);
    EXPECT_NEAR(n, 0, 1e-9);
    EXPECT_NEAR(u, 0, 1e-9);
    // At the north pole, a step along -X is north for longitude 0.
    EcefToLocalDelta(-10, 0, 0, 90, 0, e, n, u);
    // At latitude 90 and longitude 0 north is the direction (-1, 0, 0) and up is Z, so a step of
    // -10 in X is 10 m north and does not change the height.
    EXPECT_NEAR(n, 10, 1e-9);
    EXPECT_NEAR(u, 0, 1e-9);
}

// The document is a member, so it lives through each test while views come and go; a test may
// replace its view and TearDown removes the one that is left.
class MapViewTest : public frame_testing::FreshProgramRoot {
protected:
    void SetUp() override {
        FreshProgramRoot::SetUp();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
    }
    // A view on a document, made after the "Scale" setting is in place.
    void MakeView() {
        // The view joins the document before its window is created and the initial update runs,
        // the step that loads the panel texts.
        view_ = std::make_unique<CKVBView>();
        doc_.AddView(*view_);
        ASSERT_TRUE(view_->Create(nullptr, {0, 0, 480, 560}));
        view_->OnInitialUpdate();
    }
    void TearDown() override {
        // A test may already have dropped its view. Otherwise it leaves the document before it is
        // destroyed, so the document keeps no pointer to it.
        if (view_)
            doc_.RemoveView(*view_);
        view_.reset();
        FreshProgramRoot::TearDown();
    }
    CKVBApp app_;
    CKVBDoc doc_;
    std::unique_ptr<CKVBView> view_;
};

// The scale index runs from 0 to 19. A stored value outside that range falls back to 0, not to the
// nearer end: 25 gives 0, not 19.
TEST_F(MapViewTest, scale_comes_from_the_setting_and_zoom_stops_at_the_ends) {
    for (const auto& [stored, index] : {std::pair{25, 0}, std::pair{-3, 0}, std::pair{12, 12}}) {
        app_.SetScaleSetting(stored);
        MakeView();
        EXPECT_EQ(view_->ScaleIndex(), index) << stored;
        // Removed in the loop so that the next pass builds a new view, which reads the setting
        // anew.
        doc_.RemoveView(*view_);
        view_.reset();
    }
    app_.SetScaleSetting(18);
    MakeView();
    view_->ZoomIn();
    EXPECT_EQ(view_->ScaleIndex(), 19);
    view_->ZoomIn();
    EXPECT_EQ(view_->ScaleIndex(), 19);
    ui::CommandState zoomIn(CKVBView::kZoomInCommand);
    view_->RouteUpdate(zoomIn);
    EXPECT_FALSE(zoomIn.Enabled());
    ui::SimulateKey(*view_, ui::VkF3);
    ui::SimulateKey(*view_, ui::VkF13);
    // F3 and F13 each zoom out by one step, from 19 to 17; F14 zooms in again.
    EXPECT_EQ(view_->ScaleIndex(), 17);
    ui::SimulateKey(*view_, ui::VkF14);
    EXPECT_EQ(view_->ScaleIndex(), 18);
    doc_.RemoveView(*view_);
    view_.reset();
    EXPECT_EQ(app_.GetScaleSetting(), 18); // written back when the view goes
}

// Each move is measured from the last point the map was scrolled to, here the pen-down point:
// offsets of 2, 4 and 6 add up to a drag distance of 12. A scroll needs an offset of more than 4,
// so the first two moves wait and the third pans by the full 6, losing nothing.
TEST_F(MapViewTest, small_moves_add_up_until_one_passes_four_pixels) {
    MakeView();
    gdi::MemoryContext dc(480, 560);
    view_->OnDraw(dc); // the transform of a first frame
    ui::MessageBoxRecorder boxes;
    ui::SimulateStylusDown(*view_, {100, 100});
    EXPECT_TRUE(view_->InputHeld());
    EXPECT_FALSE(view_->FollowsPosition());
    const MapPoint before = view_->Centre();
    ui::SimulateStylusMove(*view_, {102, 100});
    ui::SimulateStylusMove(*view_, {104, 100});
    EXPECT_EQ(view_->DragDistance(), 6);
    EXPECT_EQ(view_->Buffer().PanX(), 0); // nothing scrolled yet
    ui::SimulateStylusMove(*view_, {106, 100});
    EXPECT_EQ(view_->DragDistance(), 12);
    EXPECT_EQ(view_->Buffer().PanX(), 6);
    ui::SimulateStylusUp(*view_, {106, 100});
    EXPECT_TRUE(boxes.Calls().empty()); // a drag shows no position
    EXPECT_FALSE(view_->InputHeld());
    EXPECT_EQ(view_->RecentreCountdown(), 1);
    // The picture moved right by 6 pixels: the view looks further west.
    EXPECT_LT(view_->Centre().x, before.x);
    // Pixels become map units through the scale of the frame drawn at the start, which is why
    // OnDraw comes before the gesture.
    EXPECT_NEAR(view_->Centre().x - before.x, -6 / TheViewTransform.xPixelsPerUnit, 1e-9);

    // A tap that moves 3 pixels shows the position.
    ui::SimulateStylusDown(*view_, {200, 200});
    ui::SimulateStylusMove(*view_, {203, 200});
    ui::SimulateStylusUp(*view_, {203, 200});
    // The recorder also covers the drag, which showed nothing, so this single box belongs to the
    // tap.
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].caption, ui::LoadString(273));
}

// The countdown is 1 after a gesture and 0 when the map follows the position again. 29 ticks are
// not enough and the 30th recentres; zooming after 29 ticks starts the whole wait again.
TEST_F(MapViewTest, recentres_thirty_ticks_after_the_last_gesture) {
    MakeView();
    ui::SimulateKeyDown(*view_, ui::VkLeft);
    EXPECT_TRUE(view_->InputHeld());
    const int ticks = view_->Ticks();
    view_->OnTimer(CKVBView::kTickTimer); // skipped while a key is held
    EXPECT_EQ(view_->Ticks(), ticks);
    // One key press pans by 7.5 points converted to the screen's resolution, and the left key
    // moves the picture to the right.
    EXPECT_EQ(view_->Buffer().PanX(), gdi::PointsToPixels(7.5f, ui::ScreenDpiX()));
    ui::SimulateKeyUp(*view_, ui::VkLeft);
    EXPECT_FALSE(view_->FollowsPosition());
    for (int i = 0; i < 29; ++i)
        view_->OnTimer(CKVBView::kTickTimer);
    EXPECT_FALSE(view_->FollowsPosition());
    view_->ZoomIn(); // restarts the wait
    EXPECT_EQ(view_->RecentreCountdown(), 1);
    for (int i = 0; i < 29; ++i)
        view_->OnTimer(CKVBView::kTickTimer);
    EXPECT_FALSE(view_->FollowsPosition());
    view_->OnTimer(CKVBView::kTickTimer);
    EXPECT_TRUE(view_->FollowsPosition());
    EXPECT_EQ(view_->RecentreCountdown(), 0);
}

TEST_F(MapViewTest, course_up_turns_the_map_and_the_north_arrow) {
    app_.MapOrientation = 1;
    MakeView();
    gdi::MemoryContext dc(480, 560);
    view_->OnDraw(dc);
    EXPECT_FALSE(TheViewTransform.rotated); // no fix: course 0

    // The north arrow turned by minus a course of 90 lies on its side, its tip to the left.
    struct Box {
        // The bounds start inside out, so the first black pixel sets all four of them.
        int left = 480, right = 0, top = 560, bottom = 0, tipY = 0;
    };
    auto drawn = [&](double radians) {
        gdi::MemoryContext arrow(480, 560, kWhite);
        view_->DrawNorthArrow(arrow, radians);
        Box box;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                if (arrow.GetPixel(x, y) == gdi::Rgb(0, 0, 0)) {
                    // Must come before box.left is lowered, or the comparison would never be true.
                    // It keeps the row of the leftmost pixel, which is the tip when the arrow
                    // points left.
                    if (x < box.left)
                        box.tipY = y;
                    box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
                }
        return box;
    };
    const Box up = drawn(0);
    const Box left = drawn(-90 * 0.01745327777777778);
    // A quarter turn swaps width and height, and the tip lies at mid-height. Two pixels are
    // allowed for the rounding of the turned outline.
    EXPECT_NEAR(left.right - left.left, up.bottom - up.top, 2);
    EXPECT_NEAR(left.bottom - left.top, up.right - up.left, 2);
    EXPECT_NEAR(left.tipY, (left.top + left.bottom) / 2, 2);
}

TEST_F(MapViewTest, panel_texts_are_loaded_at_the_initial_update) {
    MakeView();
    const PanelStrings& texts = view_->Texts();
    std::set<int> ids;
    for (int i = 0; i < PanelStrings::kCount; ++i) {
        const auto which = static_cast<PanelText>(i);
        const int id = PanelStrings::StringId(which);
        ids.insert(id);
        EXPECT_FALSE(texts[which].empty()) << id;
        EXPECT_EQ(texts[which], ui::LoadString(id)) << id;
    }
    // A set keeps each id once, so 42 entries mean that no two of the panel texts share a string.
    EXPECT_EQ(ids.size(), 42u);
    EXPECT_EQ(texts[PanelText::Ready], L"Ready");
    EXPECT_EQ(texts[PanelText::Filter], L"FILTER");
    EXPECT_EQ(texts[PanelText::Out], L"Out");

    // The solution label: a base says so; one line shows nothing for an autonomous fix.
    const struct {
        int config, type;
        bool twoLines;
        const wchar_t* label;
    } rows[] = {{0, 5, false, L"BASE"},  {1, 1, false, L""},    {1, 1, true, L"Autonomous"},
                {1, 2, false, L"SDGPS"}, {1, 3, true, L"DGPS"}, {1, 4, false, L"FLOAT"},
                {1, 5, true, L"FIXED"},  {1, 0, true, L""},     {1, 6, true, L""}};
    // Config 0 gives BASE whatever the type. For config 1 the types 1 to 5 have labels, and the
    // values on either side, 0 and 6, give an empty text rather than a wrong label.
    for (const auto& row : rows)
        EXPECT_EQ(SolutionLabel(texts, row.config, row.type, row.twoLines), row.label) << row.config << " " << row.type;
}

} // namespace
