// The background loading of ".osm" layers, also run under ThreadSanitizer. The loader is held
// mid-file by serving the file through a named pipe that the test fills; nothing waits on a timer
// except the bounded polls for the loader to finish.
#include "app/storage/osm/osm_layer_imitation.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "app/map/draw_interrupt.h"
#include "app/map/map_file.h"
#include "app/map/symbols.h"
#include "app/map/view_transform.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/storage/csv/csv_token.h"
#include "app/storage/osm/tests/osm_test_support.h"

namespace {

const wchar_t* const kUtm10 =
    L"PROJCS[\"UTM 10N\",GEOGCS[\"\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
    L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],AXIS[\"Long\",EAST],"
    L"AXIS[\"Lat\",NORTH]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
    L"PARAMETER[\"central_meridian\",-123],PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],"
    L"PARAMETER[\"false_northing\",0],UNIT[\"Meters\",1],AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";

template <typename Condition> bool WaitUntil(Condition condition, int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

JobCoordSystem* testJob = nullptr;

constexpr gdi::ColorRef kWhite = gdi::Rgb(255, 255, 255);
constexpr gdi::ColorRef kHighlight = gdi::Rgb(255, 128, 0);

int CountPixels(const gdi::Bitmap& bitmap, gdi::ColorRef colour) {
    int count = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            count += bitmap.GetPixel(x, y) == colour ? 1 : 0;
    return count;
}

// The union of the rule layers' extents: what the map covers.
void MapExtent(Osm::Map& map, double extent[4]) {
    Osm::ClearExtent(extent);
    for (int i = 0; i < map.GetVectorLayerCount(); ++i) {
        double e[4];
        map.GetRuleLayer(i)->OsmStorage().GetExtent(e);
        if (e[0] > e[2])
            continue; // no features
        Osm::WidenExtent(extent, e[0], e[1]);
        Osm::WidenExtent(extent, e[2], e[3]);
    }
}

class OsmLoadingTest : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        osm_test::WriteDeviceFile(files::OsmRulesFile(), osm_test::ReadSample("peer_rules.txt"));
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
        testJob = nullptr;
        CsvToken::SetJobSystemSource([] { return testJob; });
        // Drawings are never cut short: the clock stands still.
        SetDrawTickSource([] { return 0u; });
        ResetScreenMetresPerPixel();
        JobIsGeographic = 0;
        JobUnitMetres = 1;
        // Point symbols: 8-pixel blue squares.
        TheSymbols.Load(gdi::Bitmap(16, 8, gdi::Rgb(0, 0, 255)), 8);
    }
    void TearDown() override {
        SetDrawTickSource(nullptr);
        ResetScreenMetresPerPixel();
        CsvToken::SetJobSystemSource(nullptr);
        if (pipe_ >= 0)
            close(pipe_);
        TempRoot::TearDown();
    }
    // "\My Documents\<name>" as a named pipe the test writes; opened both ways so that neither
    // side blocks on opening.
    std::wstring MakePipe(const std::string& name) {
        const std::string host = Host("My Documents/" + name);
        EXPECT_EQ(mkfifo(host.c_str(), 0600), 0);
        pipe_ = open(host.c_str(), O_RDWR);
        EXPECT_GE(pipe_, 0);
        return L"\\My Documents\\" + std::wstring(name.begin(), name.end());
    }
    void Feed(const std::string& bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = write(pipe_, bytes.data() + at, bytes.size() - at);
            ASSERT_GT(n, 0);
            at += static_cast<std::size_t>(n);
        }
    }
    // Ends the pipe's input: the loader reads the end of the file once the test's end is closed.
    void EndFeed() {
        close(pipe_);
        pipe_ = -1;
    }
    int pipe_ = -1;
};

TEST_F(OsmLoadingTest, a_path_that_does_not_open_fails_at_once) {
    Osm::LayerImitation layer(L"\\My Documents\\missing.osm");
    EXPECT_EQ(layer.StartLoading(), 0);
    EXPECT_EQ(layer.IsBusy(), 0);
    MapFile map;
    EXPECT_EQ(map.OpenLayer(L"\\My Documents\\missing.osm", false, 0, 0, true), nullptr);
    EXPECT_EQ(map.GetLayerCount(), 0);
    // A format the program only reads is never created.
    EXPECT_EQ(map.OpenLayer(L"\\My Documents\\new.osm", true, 1, 0, true), nullptr);
}

TEST_F(OsmLoadingTest, draws_and_hits_while_loading_then_shows_the_map_in_the_pending_system) {
    const std::wstring path = MakePipe("west.osm");
    Osm::LayerImitation layer(path);
    EXPECT_EQ(layer.GetName(), L"west");
    EXPECT_EQ(layer.GetFileName(), path);
    ASSERT_EQ(layer.StartLoading(), 1);
    const std::string text = osm_test::ReadSample("West-Oakland.osm.bz2");
    // Half the file: the loader cannot finish.
    Feed(text.substr(0, text.size() / 2));
    EXPECT_EQ(layer.IsBusy(), 1);
    // A view of West Oakland in the job's system, some 40 km east of the zone's central meridian.
    const gdi::Rect client{0, 0, 240, 240};
    gdi::MemoryContext dc(240, 240);
    SetViewTransform(dc, client, 5e-5, 561530, 4184600, 0);
    EXPECT_EQ(layer.Draw(dc, client, 5e-5, 561530, 4184600), 1);
    EXPECT_EQ(CountPixels(dc.GetBitmap(), kWhite), 240 * 240);
    EXPECT_EQ(layer.HitTest({561530, 4184600, 0}), -1);
    EXPECT_FALSE(layer.UseMap([](Osm::Map&) { ADD_FAILURE() << "no map yet"; }));
    // The job's system, set while loading, waits for the first drawing of the map.
    EXPECT_EQ(layer.SetCoordinateSystem(kUtm10), 1);

    // The rest arrives while the view keeps drawing and hit-testing the layer.
    std::thread feeder([&] {
        Feed(text.substr(text.size() / 2));
        EndFeed();
    });
    int frames = 0;
    const bool loaded = WaitUntil([&] {
        layer.Draw(dc, client, 5e-5, 561530, 4184600);
        layer.HitTest({561530, 4184600, 0});
        ++frames;
        return layer.IsBusy() == 0;
    });
    feeder.join();
    ASSERT_TRUE(loaded);
    EXPECT_GT(frames, 0);

    gdi::MemoryContext after(240, 240);
    ASSERT_EQ(layer.Draw(after, client, 5e-5, 561530, 4184600), 1);
    uint32_t roads = 0;
    ASSERT_TRUE(layer.UseMap([&](Osm::Map& map) {
        EXPECT_EQ(map.PositionSystem(), kUtm10);
        EXPECT_EQ(map.Nodes().size(), 446u);
        EXPECT_NEAR(map.Nodes().begin()->second.x, 564000, 5000);
        osm_test::ExpectSameLines(osm_test::DumpLayers(map), osm_test::ReadLines("west-oakland.layers"), "layers");
        roads = map.GetRuleLayer(0)->GetColor();
    }));
    EXPECT_GT(CountPixels(after.GetBitmap(), roads), 100);
}

TEST_F(OsmLoadingTest, the_background_map_draws_its_osm_layer_in_the_job_system) {
    JobCoordSystem job;
    ASSERT_TRUE(job.SetWkt(kUtm10, false));
    testJob = &job;
    osm_test::WriteDeviceFile(L"\\My Documents\\w.osm", osm_test::ReadSample("West-Oakland.osm.bz2"));
    ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\Map.bkg", std::string("\nw.osm\n")));
    MapFile map;
    ASSERT_EQ(map.Open(L"\\My Documents\\Map.bkg"), 1);
    ASSERT_EQ(map.GetLayerCount(), 1);
    auto* layer = dynamic_cast<Osm::LayerImitation*>(map.GetLayer(0));
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return map.IsBusy() == 0; }));
    double extent[4];
    uint32_t roads = 0, houses = 0;
    ASSERT_TRUE(layer->UseMap([&](Osm::Map& osm) {
        EXPECT_EQ(osm.PositionSystem(), job.GetWkt());
        EXPECT_NEAR(osm.Nodes().begin()->second.x, 564000, 5000);
        MapExtent(osm, extent);
        roads = osm.GetRuleLayer(0)->GetColor();
        houses = osm.GetRuleLayer(2)->GetColor();
    }));
    // The whole file on a 480 x 640 screen.
    const gdi::Rect client{0, 0, 480, 640};
    gdi::MemoryContext dc(480, 640);
    SetViewTransform(dc, client, 1e-4, 0, 0, 0);
    const double metresPerPixel = ScreenMetresPerPixel();
    const double scale =
        0.9 * std::min(480 * metresPerPixel / (extent[2] - extent[0]), 640 * metresPerPixel / (extent[3] - extent[1]));
    const double cx = (extent[0] + extent[2]) / 2, cy = (extent[1] + extent[3]) / 2;
    ASSERT_GE(map.DrawWithView(dc, client, scale, cx, cy, 0), 0);
    EXPECT_TRUE(dc.GetBitmap().SavePng(VELTRA_BINARY_ROOT "/west_oakland_utm.png"));
    EXPECT_GT(CountPixels(dc.GetBitmap(), roads), 1000);
    EXPECT_GT(CountPixels(dc.GetBitmap(), houses), 100);
}

TEST_F(OsmLoadingTest, xml_that_is_not_well_formed_ends_the_load_without_a_map) {
    const std::wstring path = MakePipe("bad.osm");
    Osm::LayerImitation layer(path);
    ASSERT_EQ(layer.StartLoading(), 1);
    Feed("<osm><node id='1' lat='1' lon='1'></osm>");
    EndFeed();
    ASSERT_TRUE(WaitUntil([&] { return layer.IsBusy() == 0; }));
    EXPECT_FALSE(layer.UseMap([](Osm::Map&) {}));
    EXPECT_EQ(layer.Imitation().GetFieldCount(), 0);
}

TEST_F(OsmLoadingTest, destroying_the_layer_stops_the_load_and_waits_for_the_thread) {
    const std::wstring path = MakePipe("endless.osm");
    // Fed without end while the layer goes, so the loader always comes back for its next read.
    std::atomic<bool> feeding{true};
    Feed("<osm>");
    std::thread feeder([&, fd = pipe_] {
        fcntl(fd, F_SETFL, O_NONBLOCK);
        const std::string node = "<node id='1' lat='1' lon='1'><tag k='amenity' v='x'/></node>";
        while (feeding.load())
            if (write(fd, node.data(), node.size()) < 0)
                std::this_thread::yield();
    });
    {
        Osm::LayerImitation layer(path);
        ASSERT_EQ(layer.StartLoading(), 1);
        EXPECT_EQ(layer.IsBusy(), 1);
    }
    feeding.store(false);
    feeder.join();
}

TEST_F(OsmLoadingTest, a_hit_through_the_screen_leaves_the_feature_in_the_storage_and_highlights_it) {
    osm_test::WriteDeviceFile(L"\\My Documents\\s.osm",
                              "<osm><node id='1' lat='1' lon='1'/><node id='2' lat='2' lon='2'/>"
                              "<way id='3'><nd ref='1'/><nd ref='2'/><tag k='highway' v='primary'/>"
                              "<tag k='name' v='Main Street'/></way></osm>");
    Osm::LayerImitation layer(L"\\My Documents\\s.osm");
    ASSERT_EQ(layer.StartLoading(), 1);
    ASSERT_TRUE(WaitUntil([&] { return layer.IsBusy() == 0; }));
    // A geographic job; the view shows 0.5 to 2.5 degrees of longitude.
    JobIsGeographic = 1;
    gdi::MemoryContext dc(200, 200);
    SetViewTransform(dc, {0, 0, 200, 200}, 1.2e-7, 1.5, 1.5, 0);
    ASSERT_EQ(layer.Draw(dc, {0, 0, 200, 200}, 1.2e-7, 1.5, 1.5), 1);
    uint32_t roads = 0;
    ASSERT_TRUE(layer.UseMap([&](Osm::Map& map) { roads = map.GetRuleLayer(0)->GetColor(); }));
    EXPECT_GT(CountPixels(dc.GetBitmap(), roads), 50);

    VectorStorage& storage = *layer.GetStorage();
    // Far from the road: nothing, and the storage describes nothing.
    EXPECT_EQ(layer.HitTest({2.4, 0.6, 0}), -1);
    EXPECT_EQ(storage.GetFieldCount(), 0);
    EXPECT_EQ(storage.GetFieldType(0), kFieldNone);
    // On the road half-way: the layer's one feature, whatever index it is asked about.
    ASSERT_EQ(layer.HitTest({1.5, 1.5, 0}), 0);
    EXPECT_EQ(storage.GetFieldCount(), 2);
    EXPECT_EQ(storage.GetFieldType(1), kFieldText);
    wchar_t name[16];
    EXPECT_STREQ(storage.GetFeatureFieldName(5, 1, name, 16), L"name");
    EXPECT_STREQ(storage.GetFieldName(0, name, 16), L"highway");
    AttributeValues values;
    ASSERT_EQ(storage.ReadAttributes(42, values, nullptr), 1);
    EXPECT_STREQ(values[0].text, L"primary");
    EXPECT_STREQ(values[1].text, L"Main Street");
    EXPECT_EQ(storage.GetFileName(), L"osm.txt");

    gdi::MemoryContext highlight(200, 200);
    layer.DrawFeature(highlight, 7);
    EXPECT_GT(CountPixels(highlight.GetBitmap(), kHighlight), 50);
    // A miss forgets the hit: nothing to highlight then.
    EXPECT_EQ(layer.HitTest({0.6, 2.4, 0}), -1);
    gdi::MemoryContext none(200, 200);
    layer.DrawFeature(none, 0);
    EXPECT_EQ(CountPixels(none.GetBitmap(), kWhite), 200 * 200);
}

} // namespace
