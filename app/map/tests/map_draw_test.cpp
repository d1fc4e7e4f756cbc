// The view transform, the clipper, the spatial grid, and drawing and hit testing of layers and maps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/map/draw_interrupt.h"
#include "app/map/map_file.h"
#include "app/map/polygon_clip.h"
#include "app/map/spatial_grid.h"
#include "app/map/symbols.h"
#include "app/map/tests/draw_storage.h"
#include "app/map/view_transform.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/window.h"

namespace {

constexpr gdi::ColorRef kBlack = gdi::Rgb(0, 0, 0);
constexpr gdi::ColorRef kWhite = gdi::Rgb(255, 255, 255);
// A colour that neither the symbols nor the layers here use, so a pixel that was not painted can
// be told from a painted one.
constexpr gdi::ColorRef kBeneath = gdi::Rgb(0, 200, 0);

// A display of 1e-4 m per pixel: at scale 0.001 one metre spans 10 pixels.
class DrawTest : public ::testing::Test {
protected:
    // Display, pixel size, job units, symbols and tick source are globals, so they are set anew
    // for each test and do not depend on which test ran before.
    void SetUp() override {
        saved_ = gdi::Display();
        gdi::SetDisplay({480, 640, 48.0, 64.0});
        // The pixel size is kept after its first measurement; without this reset the new display
        // would have no effect on the transform.
        ResetScreenMetresPerPixel();
        JobIsGeographic = 0;
        JobUnitMetres = 1.0;
        // Symbol 0: a black 32-pixel square.
        TheSymbols.Load(gdi::Bitmap(64, 32, kBlack), 32);
        SetDrawTickSource(nullptr);
    }
    void TearDown() override {
        gdi::SetDisplay(saved_);
        ResetScreenMetresPerPixel();
        // A tick source may capture a local of the test by reference, so it must not stay
        // installed once the test has ended.
        SetDrawTickSource(nullptr);
        // Takes out input that a test posted, which would otherwise count as waiting input in the
        // next test's drawing.
        ui::ProcessEvents();
    }
    // Centre (5, 5) at 10 px per metre on a 100 x 100 client: the view shows 0..10 on both axes.
    void View(double rotation = 0, double scale = 0.001) {
        // The result goes into the global TheViewTransform, so the context is needed only during
        // this call. The scale 0.001 divided by 1e-4 m per pixel gives the 10 pixels per metre.
        gdi::MemoryContext dc(100, 100);
        SetViewTransform(dc, client_, scale, 5, 5, rotation);
    }
    gdi::Rect client_{0, 0, 100, 100};
    gdi::DisplayMetrics saved_;
};

// Uses whatever transform was set last, so a view must be set first. After View() the pixel (50,
// 50) gives the map point (5, 5).
MapPoint At(int sx, int sy) {
    MapPoint p;
    ScreenPointToMap({sx, sy}, p);
    return p;
}

TEST_F(DrawTest, transform_scales_by_the_measured_pixel_size) {
    gdi::SetDisplay({480, 640, 58.0, 77.0});
    ResetScreenMetresPerPixel();
    gdi::MemoryContext dc(480, 640);
    SetViewTransform(dc, {0, 0, 480, 640}, 0.001, 1000, 2000, 0);
    // 58 mm over 480 pixels is 0.12083 mm per pixel, and 0.001 m divided by that is 8.2759 pixels
    // per metre.
    EXPECT_NEAR(TheViewTransform.xPixelsPerUnit, 8.2759, 1e-4);
    EXPECT_EQ(TheViewTransform.xPixelsPerUnit, TheViewTransform.yPixelsPerUnit);
    // The pixel size is measured once: a later display change does not move it.
    gdi::SetDisplay({480, 640, 48.0, 64.0});
    SetViewTransform(dc, {0, 0, 480, 640}, 0.001, 1000, 2000, 0);
    EXPECT_NEAR(TheViewTransform.xPixelsPerUnit, 8.2759, 1e-4);

    // In a geographic job the map units are degrees. At latitude 60 the cosine is 0.5, so a degree
    // of longitude spans half as many pixels as a degree of latitude.
    JobIsGeographic = 1;
    SetViewTransform(dc, {0, 0, 480, 640}, 0.001, 15, 60, 0);
    EXPECT_NEAR(TheViewTransform.xPixelsPerUnit * 2, TheViewTransform.yPixelsPerUnit, 1e-6);
    // 8.2759 pixels per metre times the metres in one degree on the WGS 84 equator, about 921,000
    // pixels. The 58 mm width still counts here because the pixel size was not measured again.
    EXPECT_NEAR(TheViewTransform.yPixelsPerUnit, 480 / 0.058 * 0.001 * 111319.49079327357, 1e-6);
}

TEST_F(DrawTest, transform_round_trips_within_a_pixel_turned_or_not) {
    for (double rotation : {0.0, 30.0, 90.0, -135.0}) {
        View(rotation);
        double cx, cy;
        ScreenToMapXY(50, 50, cx, cy);
        EXPECT_NEAR(cx, 5, 1e-9) << rotation;
        EXPECT_NEAR(cy, 5, 1e-9) << rotation;
        for (const MapPoint& p : {MapPoint{5, 5, 0}, MapPoint{1.23, 8.76, 0}, MapPoint{-40.5, 77.7, 0}}) {
            gdi::Point s;
            MapPointToScreen(p, s);
            MapPoint back;
            ScreenPointToMap(s, back);
            // Screen coordinates are whole pixels, so a round trip may lose up to one pixel on
            // each axis. A pixel is 0.1 m, which makes the bound its diagonal.
            EXPECT_LE(std::hypot(back.x - p.x, back.y - p.y), 0.1 * std::sqrt(2.0)) << rotation;
        }
    }
    // A course of 90: east is up.
    View(90);
    gdi::Point s;
    MapPointToScreen({7, 5, 0}, s);
    // The point lies 2 m east of the centre, 20 pixels, and is drawn straight above it: 50 - 20 =
    // 30.
    EXPECT_EQ(s, (gdi::Point{50, 30}));
}

TEST_F(DrawTest, transform_holds_non_numbers_and_far_points_at_the_bound) {
    View();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double rotation : {0.0, 45.0}) {
        View(rotation);
        int sx, sy;
        // Converting a NaN or a far too large double to int is undefined in C++, so the transform
        // has to bound the value before it converts. The sign is left open by taking the absolute
        // value.
        MapToScreenXY(nan, 1e300, sx, sy);
        EXPECT_EQ(std::abs(sx), kMaxScreenCoordinate);
        EXPECT_EQ(std::abs(sy), kMaxScreenCoordinate);
        MapToScreenXY(-1e300, std::numeric_limits<double>::infinity(), sx, sy);
        EXPECT_EQ(std::abs(sx), kMaxScreenCoordinate);
        EXPECT_EQ(std::abs(sy), kMaxScreenCoordinate);
    }
}

TEST_F(DrawTest, turned_view_culls_by_the_box_of_the_turned_screen) {
    View(45);
    const ViewTransform& t = TheViewTransform;
    // The 10 m square turned by 45 degrees needs a box of 14.14 m, about 2.07 m more on each side
    // than the unturned one.
    EXPECT_LT(t.cullXmin, t.xmin - 1);
    EXPECT_GT(t.cullYmax, t.ymax + 1);
    // A point under the screen's corner lies outside the unturned rectangle and is drawn.
    DrawLayer layer;
    // This pixel is 47 pixels from the centre on both axes, about 6.6 m along the diagonal, while
    // the unturned rectangle ends 5 m from the centre.
    const MapPoint corner = At(3, 3);
    EXPECT_TRUE(corner.x < t.xmin || corner.y > t.ymax || corner.x > t.xmax || corner.y < t.ymin);
    layer.storage.AddPointFeature(corner.x, corner.y);
    layer.storage.AddPointFeature(5, 5);
    gdi::MemoryContext dc(100, 100, kWhite);
    // Without the larger culling box the corner point would be dropped before drawing, and its
    // pixel would stay white.
    EXPECT_EQ(layer.Draw(dc, client_, 0.001, 5, 5), 1);
    EXPECT_EQ(dc.GetPixel(3, 3), kBlack);
}

TEST(PolygonClip, clips_rings_to_the_rectangle) {
    using P = std::vector<gdi::Point>;
    struct Row {
        const char* label;
        // Rings are compared point by point, so the start vertex and the direction count too. In
        // "triangle cut right" the edge to (80, 20) meets x = 50 at 10 + 10 * 40 / 70 = 15.7, kept
        // as 15, and the edge back meets it at 24.3, kept as 24.
        P ring, expected;
    } rows[] = {
        {"inside unchanged", {{10, 10}, {20, 10}, {20, 20}}, {{10, 10}, {20, 10}, {20, 20}}},
        {"outside one edge", {{60, 10}, {80, 10}, {70, 30}}, {}},
        {"square over all", {{-10, -10}, {100, -10}, {100, 100}, {-10, 100}}, {{0, 40}, {0, 0}, {50, 0}, {50, 40}}},
        {"triangle cut right", {{10, 10}, {80, 20}, {10, 30}}, {{10, 10}, {50, 15}, {50, 24}, {10, 30}}},
        // Crossings cut toward zero: y = 5 * 40 / 60 = 3.33 at x = 0 becomes 3, not rounded.
        {"truncated", {{-20, 0}, {40, 10}, {40, 0}}, {{0, 0}, {0, 3}, {40, 10}, {40, 0}}},
        {"two points untouched", {{-5, -5}, {100, 100}}, {{-5, -5}, {100, 100}}},
    };
    for (auto& row : rows) {
        PolygonClip clip(0, 0, 50, 40);
        // Clip changes the ring in place, so it works on a copy.
        P ring = row.ring;
        clip.Clip(ring);
        EXPECT_EQ(ring, row.expected) << row.label;
    }
}

TEST(SpatialGrid, indexes_features_by_cell) {
    DrawStorage storage;
    for (int i = 0; i < 10; ++i)
        storage.AddPointFeature(i * 10, i * 5); // extent 0..90 x 0..45
    // The extent of 90 by 45 in 25 steps makes cells of 3.6 by 1.8. Rounding may add a row or
    // column, which is why the counts below are only bounded from beneath.
    SpatialGrid grid(storage, 25, 25);
    ASSERT_TRUE(grid.IsValid());
    EXPECT_EQ(grid.GetLastId(), 9);
    ASSERT_GE(grid.Columns(), 25);
    ASSERT_GE(grid.Rows(), 25);
    // The maximum corner lies in the last cell.
    EXPECT_EQ(grid.Cells().back().ids, std::vector<int32_t>{9});
    std::vector<int32_t> found;
    // A box around feature 4 at (40, 20). Its neighbours are 10 units away in x, several cells
    // off, so the cells it touches hold no other id.
    const double around4[4] = {39, 19, 41, 21};
    grid.Query(around4, found);
    EXPECT_EQ(found, std::vector<int32_t>{4});
    found.clear();
    const double outside[4] = {100, 100, 200, 200};
    grid.Query(outside, found);
    EXPECT_TRUE(found.empty());

    // Ids above the removed one move down by one, as they do in the storage: the point at (40, 20)
    // is found as 3 afterwards.
    grid.RemoveFeature(3);
    EXPECT_EQ(grid.GetLastId(), 8);
    found.clear();
    const double all[4] = {0, 0, 90, 45};
    grid.Query(all, found);
    EXPECT_EQ(found, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    found.clear();
    grid.Query(around4, found);
    EXPECT_EQ(found, std::vector<int32_t>{3});
    // An id beyond the last one changes nothing.
    grid.RemoveFeature(12);
    EXPECT_EQ(grid.GetLastId(), 8);
}

TEST(SpatialGrid, makes_the_cells_the_steps_give_and_stops_at_an_unreadable_feature) {
    // A width of 0.7 in 25 steps of 0.028 passes 0.7 only after a 26th cell by rounding.
    DrawStorage storage;
    storage.AddPointFeature(0, 0);
    storage.AddPointFeature(0.7, 0.7);
    SpatialGrid grid(storage, 25, 25);
    EXPECT_EQ(static_cast<size_t>(grid.Rows() * grid.Columns()), grid.Cells().size());
    std::vector<int32_t> found;
    // A box without any size, exactly on the maximum corner, still has to reach the last cell.
    const double corner[4] = {0.7, 0.7, 0.7, 0.7};
    grid.Query(corner, found);
    EXPECT_EQ(found, std::vector<int32_t>{1});

    // Cells too thin to step across far from 0 end the loops instead of hanging them.
    DrawStorage thin;
    // The height of 1e-9 in 25 steps gives 4e-11, less than half the distance between neighbouring
    // doubles at 1e6. Adding such a step leaves the value as it was, so a loop waiting for it to
    // reach the top would not end.
    thin.AddPointFeature(0, 1e6);
    thin.AddPointFeature(10, 1e6 + 1e-9);
    SpatialGrid thinGrid(thin, 25, 25);
    EXPECT_LE(thinGrid.Rows(), 26);
    EXPECT_GE(thinGrid.GetLastId(), 0); // what is not indexed is served as visible

    DrawStorage one;
    one.AddPointFeature(3, 3);
    SpatialGrid single(one, 25, 25);
    // One point gives an extent without width or height, so there is nothing to divide into cells,
    // and the last id of -1 says that no feature is indexed.
    EXPECT_TRUE(single.Cells().empty());
    EXPECT_EQ(single.GetLastId(), -1);

    DrawStorage broken;
    broken.AddPointFeature(0, 0);
    broken.AddLineFeature(kGeometryPoint, {}); // a point that cannot be read
    broken.AddPointFeature(5, 5);
    SpatialGrid stopped(broken, 25, 25);
    EXPECT_FALSE(stopped.IsValid());
    // Feature 0 was indexed before the unreadable feature 1 stopped the build, and feature 2 is
    // not reached.
    EXPECT_EQ(stopped.GetLastId(), 0);
}

TEST(FeatureDistanceList, orders_nearest_first) {
    DrawStorage storage;
    storage.AddPointFeature(10, 0);
    storage.AddPointFeature(1, 1);
    storage.AddPointFeature(5, 0);
    FeatureDistanceList list;
    // The distances from (0, 0) are 10, 1.41 and 5 for ids 0, 1 and 2, hence the order 1, 2, 0.
    list.BuildFromStorage(storage, 0, 0, false, true);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetFeatureId(0), 1);
    EXPECT_EQ(list.GetFeatureId(1), 2);
    EXPECT_EQ(list.GetFeatureId(2), 0);
    EXPECT_EQ(list.GetFeatureId(-1), -1);
    EXPECT_EQ(list.GetFeatureId(3), -1);
    // Only the ids handed in are ordered: 2 at distance 5 comes before 0 at distance 10.
    list.BuildFromIdsByDistance(storage, {0, 2}, 0, 0, true);
    EXPECT_EQ(list.GetFeatureId(0), 2);
    list.BuildUnordered(storage);
    EXPECT_EQ(list.GetFeatureId(0), 0);
    EXPECT_EQ(list.GetFeatureId(2), 2);

    DrawStorage lines;
    lines.kind = kGeometryLine;
    lines.AddLineFeature(kGeometryLine, {{0, 0, 0}, {1, 1, 0}});
    list.BuildFromStorage(lines, 0, 0, false, true);
    // Lines are not listed, and the three entries of the build before must be gone as well.
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(DrawTest, visibility_limit_decides_drawing_and_hits) {
    DrawLayer layer;
    layer.storage.AddPointFeature(5, 5);
    layer.storage.AddPointFeature(6, 6);
    layer.visibilityLimit = 5000;
    // The limit itself still shows the layer: 1:5000 is drawn and 1:5001 is not.
    for (const auto& [scale, shown] : {std::pair{1.0 / 5000, true}, std::pair{1.0 / 5001, false}}) {
        gdi::MemoryContext dc(100, 100, kWhite);
        SetViewTransform(dc, client_, scale, 5, 5, 0);
        // A hidden layer is no error, so Draw returns 1 in both cases.
        EXPECT_EQ(layer.Draw(dc, client_, scale, 5, 5), 1);
        EXPECT_EQ(dc.GetPixel(50, 50) == kBlack, shown) << scale;
        // HitTest is given no scale; it depends on the transform set above.
        EXPECT_EQ(layer.HitTest({5, 5, 0}) == 0, shown) << scale;
    }
}

TEST_F(DrawTest, labels_are_drawn_under_fifty_features) {
    for (const auto& [count, labels] : {std::pair{49, true}, std::pair{50, false}}) {
        DrawLayer layer;
        layer.storage.fields.push_back({L"NAME", kFieldText, 10, 0});
        layer.labelField = 0;
        // The points run from x = 1 to at most 5.9, inside the view of 0 to 10, so the number of
        // visible features equals the count.
        for (int i = 0; i < count; ++i)
            layer.storage.AddPointFeature(1 + i * 0.1, 5);
        View();
        gdi::MemoryContext dc(100, 100, kWhite);
        layer.Draw(dc, client_, 0.001, 5, 5);
        EXPECT_EQ(layer.DrawsLabels(), labels) << count;
    }
}

TEST_F(DrawTest, taps_hit_by_the_tolerance_of_the_kind) {
    View(); // 10 px per unit; 6 pt = 16 px at 192 dpi
    DrawLayer points;
    // The tolerance of 16 pixels holds for each axis by itself: a tap 15 pixels off in both x and
    // y is about 21 pixels away and still hits.
    points.storage.AddPointFeature(5, 5);
    DrawLayer lines;
    lines.storage.kind = kGeometryLine;
    lines.storage.AddLineFeature(kGeometryLine, {{0, 0, 0}, {10, 0, 0}});
    // The first segment ends at (2, 2), yet a tap at (8, 8) hits because it lies on the line
    // through that segment. (11, 11) lies on the same line but outside the feature's extent, even
    // after widening by the tolerance.
    lines.storage.AddLineFeature(kGeometryLine, {{0, 0, 0}, {2, 2, 0}, {10, 2, 0}, {10, 10, 0}});
    struct Row {
        const char* label;
        DrawLayer& layer;
        MapPoint tap;
        int expected;
    } rows[] = {
        {"point 15 px off", points, {6.5, 3.5, 0}, 0},
        {"point 17 px off in x", points, {6.7, 5, 0}, -1},
        {"point 17 px off in y", points, {5, 3.3, 0}, -1},
        {"line 3 px above", lines, {5, 0.3, 0}, 0},
        {"line 5 px above", lines, {5, 0.5, 0}, -1},
        {"continuation of a segment", lines, {8, 8, 0}, 1},
        {"beyond the widened extent", lines, {11, 11, 0}, -1},
    };
    for (auto& row : rows)
        EXPECT_EQ(row.layer.HitTest(row.tap), row.expected) << row.label;
}

TEST_F(DrawTest, area_hole_is_neither_filled_nor_hit) {
    View();
    DrawLayer layer;
    layer.storage.kind = kGeometryArea;
    // Outer ring clockwise, hole anticlockwise, each closed by its first point.
    layer.storage.AddLineFeature(kGeometryArea,
                                 {{1, 1, 0}, {1, 9, 0}, {9, 9, 0}, {9, 1, 0}, {1, 1, 0},
                                  {3, 3, 0}, {7, 3, 0}, {7, 7, 0}, {3, 7, 0}, {3, 3, 0}},
                                 {5});
    // (4, 6) lies more than 4 px from every edge and from the line through each pair of
    // consecutive points (the step from the outer ring to the hole runs along y = x).
    EXPECT_EQ(layer.HitTest({4, 6, 0}), -1);
    EXPECT_EQ(layer.HitTest({2, 2, 0}), 0);
    EXPECT_EQ(layer.HitTest({3.2, 5, 0}), 0); // within 4 px of the hole's edge
    gdi::MemoryContext dc(100, 100, kBeneath);
    EXPECT_EQ(layer.Draw(dc, client_, 0.001, 5, 5), 1);
    EXPECT_EQ(dc.GetPixel(50, 50), kBeneath); // the hole shows what lies beneath
    // Pixel (20, 80) is the map point (2, 2), between the outer ring and the hole. Pixel (5, 5) is
    // (0.5, 9.5), outside the ring.
    EXPECT_EQ(dc.GetPixel(20, 80), kBlack);   // solid pattern in the layer's colour
    EXPECT_EQ(dc.GetPixel(5, 5), kBeneath);   // beside the area
}

// The off-screen picture of an area is copied over the ring's box only: a wide outline still reaches
// past the box on every side, and nothing beyond it changes.
TEST_F(DrawTest, wide_outline_of_an_area_is_copied_whole) {
    View();
    DrawLayer layer;
    layer.storage.kind = kGeometryArea;
    layer.penWidth = 3;
    layer.storage.AddLineFeature(kGeometryArea, {{3, 3, 0}, {3, 7, 0}, {7, 7, 0}, {7, 3, 0}, {3, 3, 0}});
    gdi::MemoryContext dc(100, 100, kBeneath);
    EXPECT_EQ(layer.Draw(dc, client_, 0.001, 5, 5), 1);
    int left, top, right, bottom, midX, midY;
    // Map y grows upwards and screen y downwards, so the ring's top left corner is its smallest x
    // with its largest y.
    MapToScreenXY(3, 7, left, top);
    MapToScreenXY(7, 3, right, bottom);
    MapToScreenXY(5, 5, midX, midY);
    // Keeps the points tested 3 pixels outside the box within the bitmap.
    ASSERT_GT(left, 3);
    ASSERT_GT(top, 3);
    // A pen 3 pixels wide covers one pixel on either side of the ring, so these points just
    // outside the box must be painted, and the points 3 pixels out must not.
    for (const gdi::Point& p : {gdi::Point{left - 1, midY}, gdi::Point{right + 1, midY}, gdi::Point{midX, top - 1},
                                gdi::Point{midX, bottom + 1}})
        EXPECT_EQ(dc.GetPixel(p.x, p.y), kBlack) << p.x << "," << p.y;
    for (const gdi::Point& p : {gdi::Point{left - 3, midY}, gdi::Point{midX, top - 3}, gdi::Point{0, 0}})
        EXPECT_EQ(dc.GetPixel(p.x, p.y), kBeneath) << p.x << "," << p.y;
}

TEST_F(DrawTest, area_beyond_the_view_is_clipped_and_filled) {
    for (double rotation : {0.0, 30.0}) {
        View(rotation);
        DrawLayer layer;
        layer.storage.kind = kGeometryArea;
        // The ring reaches about 10,000 pixels past the view on every side and is not closed by
        // its first point. All four corners of the picture must still be filled.
        layer.storage.AddLineFeature(kGeometryArea,
                                     {{-1000, -1000, 0}, {-1000, 1000, 0}, {1000, 1000, 0}, {1000, -1000, 0}});
        gdi::MemoryContext dc(100, 100, kWhite);
        layer.Draw(dc, client_, 0.001, 5, 5);
        for (const gdi::Point& p : {gdi::Point{0, 0}, gdi::Point{99, 0}, gdi::Point{0, 99}, gdi::Point{99, 99}})
            EXPECT_EQ(dc.GetPixel(p.x, p.y), kBlack) << rotation << " " << p.x << "," << p.y;
    }
}

TEST_F(DrawTest, labels_format_values_by_field_type) {
    DrawStorage storage;
    storage.fields = {{L"A", kFieldNumeric, 10, 0}, {L"B", kFieldNumeric, 10, 2}, {L"C", kFieldNumeric, 10, 2},
                      {L"D", kFieldDate, 8, 0},     {L"E", kFieldDate, 8, 0},     {L"F", kFieldText, 10, 0}};
    AttributeValues v{};
    v[0].number = 1000;
    v[1].number = 12.3456;
    v[2].number = 0; // one digit before the point
    // Stored as day, month, year but shown as month/day/year with a two-digit year. The next value
    // has month 13, which is no date and gives an empty text.
    v[3].date[0] = 31, v[3].date[1] = 12, v[3].date[2] = 2024;
    v[4].date[0] = 1, v[4].date[1] = 13, v[4].date[2] = 2024;
    SetAttributeText(v[5], L"Oak");
    const wchar_t* expected[] = {L"1000", L"12.35", L"0", L"12/31/24", L"", L"Oak"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(FormatAttributeValue(storage, v, i), expected[i]) << i;
}

// A clock that moves 5 ms for every feature read and posts a stylus-down once it passes `at`.
struct Clock {
    uint32_t now = 0;
    int reads = 0;
    // -1 means that no stylus-down has been posted yet, and it also keeps the reading hook from
    // posting a second one.
    int postedAtRead = -1;
};

// Draws the same map twice and returns the result of the second drawing: -1 when it was
// interrupted, otherwise the milliseconds it took by the given clock.
int DrawUntilInterrupted(uint32_t inputAt, Clock& clock) {
    ui::Window window;
    window.Create(nullptr, {0, 0, 50, 50});
    MapFile map;
    map.AddLayer(new DrawLayer); // an empty layer first
    auto* layer = new DrawLayer;
    map.AddLayer(layer);
    // Rows of 80 points, 0.1 apart, stay between 1 and 8.9 in x and up to 2.2 in y. All 1000 are
    // in view, so each has to be read.
    for (int i = 0; i < 1000; ++i)
        layer->storage.AddPointFeature(1 + (i % 80) * 0.1, 1 + (i / 80) * 0.1);
    gdi::MemoryContext dc(100, 100);
    map.DrawWithView(dc, {0, 0, 100, 100}, 0.001, 5, 5, 0); // builds the index
    // Installed after the first drawing, so the reads that build the index move neither the
    // counter nor the clock.
    layer->storage.onRead = [&] {
        ++clock.reads;
        clock.now += 5;
        if (clock.postedAtRead < 0 && clock.now >= inputAt) {
            clock.postedAtRead = clock.reads;
            ui::PostStylusDown(window, {1, 1});
        }
    };
    SetDrawTickSource([&] { return clock.now; });
    const int result = map.DrawWithView(dc, {0, 0, 100, 100}, 0.001, 5, 5, 0);
    SetDrawTickSource(nullptr);
    // Removes the stylus-down that the drawing saw but did not take, or it would be waiting at the
    // start of the next run.
    ui::ProcessEvents();
    return result;
}

TEST_F(DrawTest, waiting_input_stops_a_long_drawing_only_after_half_a_second) {
    Clock late;
    EXPECT_EQ(DrawUntilInterrupted(600, late), -1);
    // At 5 ms per read the clock passes 600 ms at read 120. Half a second is already over, so the
    // drawing has to stop within the next ten reads.
    EXPECT_EQ(late.postedAtRead, 120);
    EXPECT_LE(late.reads - late.postedAtRead, 10);

    Clock early;
    EXPECT_EQ(DrawUntilInterrupted(300, early), -1);
    EXPECT_EQ(early.postedAtRead, 60);
    // Here the input comes at read 60, after 300 ms. The drawing must go on to 500 ms, which is
    // read 100, and may take ten more reads to notice.
    EXPECT_GE(early.now, 500u);
    EXPECT_LE(early.reads, 110);

    Clock none;
    const int took = DrawUntilInterrupted(1000000, none);
    // With no input the whole drawing runs: 1000 reads of 5 ms, and the result is that time.
    EXPECT_EQ(took, static_cast<int>(none.now));
    EXPECT_EQ(none.reads, 1000);
    EXPECT_FALSE(ui::IsInputWaiting());
}

TEST_F(DrawTest, map_draws_areas_first_and_hits_points_first) {
    MapFile map;
    auto* points = new DrawLayer;
    points->storage.AddPointFeature(5, 5);
    auto* areas = new DrawLayer;
    areas->storage.kind = kGeometryArea;
    areas->colorIndex = 6;
    areas->storage.AddLineFeature(kGeometryArea, {{2, 2, 0}, {2, 8, 0}, {8, 8, 0}, {8, 2, 0}});
    // The points are added first on purpose: a map that drew in list order would paint the area
    // over the symbol.
    map.AddLayer(points);
    map.AddLayer(areas);
    gdi::MemoryContext dc(100, 100, kWhite);
    EXPECT_GE(map.DrawWithView(dc, client_, 0.001, 5, 5, 0), 0);
    EXPECT_EQ(dc.GetPixel(50, 50), kBlack);          // the symbol over the area
    EXPECT_EQ(dc.GetPixel(25, 75), areas->GetColor()); // the area
    // Neither a feature index nor the -1 for no hit, so it shows that HitTest sets the output.
    int feature = -2;
    EXPECT_EQ(map.HitTest({50, 50}, feature), points);
    EXPECT_EQ(feature, 0);
    EXPECT_EQ(map.HitTest({25, 75}, feature), areas);
    // A hidden layer takes no hits, so the same tap now falls through to the area beneath.
    points->shown = false;
    EXPECT_EQ(map.HitTest({50, 50}, feature), areas);
    areas->shown = false;
    EXPECT_EQ(map.HitTest({50, 50}, feature), nullptr);
    EXPECT_EQ(feature, -1);
}

TEST_F(DrawTest, features_logged_after_the_index_are_drawn_and_hit) {
    View();
    DrawLayer layer;
    layer.storage.AddPointFeature(1, 1);
    layer.storage.AddPointFeature(2, 2);
    gdi::MemoryContext dc(100, 100, kWhite);
    layer.Draw(dc, client_, 0.001, 5, 5);
    ASSERT_NE(layer.GetSpatialIndex(), nullptr);
    layer.storage.AddPointFeature(500, 500); // beyond the indexed extent
    layer.storage.AddPointFeature(7, 7);
    std::vector<int32_t> visible;
    layer.CollectVisibleFeatures(visible);
    // Features 2 and 3 are not in the index, so they are passed on without culling, even the one
    // at (500, 500) that lies far outside the view.
    EXPECT_EQ(visible, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(layer.HitTest({7, 7, 0}), 3);
    // Moving a point drops the index; deleting renumbers it.
    EXPECT_EQ(layer.DeleteFeature(0), 1);
    // The index held ids 0 and 1; with feature 0 gone the remaining one is renumbered to 0.
    EXPECT_EQ(layer.GetSpatialIndex()->GetLastId(), 0);
    EXPECT_EQ(layer.SetPointPosition(0, {3, 3, 0}), 1);
    // The cells still describe the old position of the point, so the whole index is given up
    // instead of being corrected.
    EXPECT_EQ(layer.GetSpatialIndex(), nullptr);
}

} // namespace
