/*
 * Checks the map model: the layer lists and their limits, the text form of a map file, raster
 * layers served by plug-ins, and CSV layers that are saved, reopened and copied. A MapFile opens
 * layers by path; Save writes the coordinate system as the first line and one layer path on each
 * line after it, and Open reads the same form back. Paths under the map's own folder are written
 * relative to it. Tests that touch files run on a fresh device root, and the raster tests need
 * their plug-in copied beside the program before a layer is opened.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/map/csv_layer.h"
#include "app/map/map_file.h"
#include "app/map/raster_layer.h"
#include "app/map/tests/fake_layer.h"
#include "app/map/tests/map_fixture.h"
#include "platform/files/device_folders.h"

namespace {

// Installs the test plug-in beside the program under the extension "fake".
class RasterMapTest : public MapFolderTest {
protected:
    void SetUp() override {
        MapFolderTest::SetUp();
        ASSERT_TRUE(files::CreateFolders(files::ProgramFolder()));
        std::string folder;
        // std::filesystem knows only paths of the host, so the device path of the program folder
        // is translated first.
        ASSERT_TRUE(files::ToHostPath(files::ProgramFolder(), folder));
        // copy_file fails when the target exists, which the fresh root of each test rules out.
        std::filesystem::copy_file(VELTRA_FAKE_RASTER_PLUGIN, folder + "/libfake.so");
    }
    void WriteRaster(const std::wstring& path, const std::string& content) {
        ASSERT_TRUE(files::WriteAnsiTextFile(path, content));
    }
};

TEST(Map, lists_hold_sixty_of_each_kind_under_one_combined_index) {
    MapFile map;
    for (int i = 0; i < Map::kMaxLayers; ++i)
        ASSERT_EQ(map.AddLayer(new FakeLayer(L"\\v" + std::to_wstring(i) + L".csv")), i + 1);
    // A refused layer is not taken over by the map, so it can live on the stack here; a map that
    // kept it would later delete memory it does not own.
    FakeLayer extra(L"\\extra.csv");
    EXPECT_EQ(map.AddLayer(&extra), -1);
    EXPECT_EQ(map.GetVectorLayerCount(), 60);
    EXPECT_EQ(map.GetLayer(60), nullptr);

    MapLayer* last = map.GetLayer(59);
    EXPECT_EQ(map.IndexOfLayer(last), 59);
    EXPECT_EQ(map.IndexOfLayer(&extra), -1);
    // RemoveLayer takes the layer out of the list without deleting it, and the pointer fetched
    // above stays valid.
    ASSERT_EQ(map.RemoveLayer(59), 1);
    delete last; // the caller owns what left
    EXPECT_EQ(map.GetVectorLayerCount(), 59);
    // Index 59 was the last and is now past the end. Such an index, like a negative one, gives 0
    // and removes nothing.
    EXPECT_EQ(map.RemoveLayer(59), 0);
    EXPECT_EQ(map.RemoveLayer(-1), 0);
    EXPECT_EQ(map.GetLayer(0)->GetFileName(), L"\\v0.csv");
    map.CloseAll();
    EXPECT_EQ(map.GetLayerCount(), 0);
}

TEST(Map, coordinate_system_is_cut_to_2047_characters) {
    MapFile map;
    // Text that is too long is cut and still reported as set. With the terminator it fills 2048
    // characters.
    EXPECT_EQ(map.SetCoordinateSystem(std::wstring(3000, L'W')), 1);
    EXPECT_EQ(std::wstring(map.GetCoordinateSystem()), std::wstring(2047, L'W'));
}

TEST(Map, busy_while_any_vector_layer_loads) {
    MapFile map;
    auto* layer = new FakeLayer(L"\\a.csv");
    map.AddLayer(layer);
    EXPECT_EQ(map.IsBusy(), 0);
    // Set after the layer was added: the map asks its layers at each call and keeps no answer of
    // its own.
    layer->busy = 1;
    EXPECT_EQ(map.IsBusy(), 1);
}

TEST(MapFile, layer_paths_are_relative_only_under_the_map_folder) {
    struct Case {
        std::wstring map, layer, written, readBack;
    };
    // The folder is compared without regard to case, so a layer under "\my documents" is written
    // as relative and read back with the map's own spelling. "\My Documents2" only begins like the
    // folder and stays absolute. A map name without a folder counts as lying in the root.
    const Case cases[] = {
        {L"\\My Documents\\job.map", L"\\My Documents\\roads.shp", L"roads.shp", L"\\My Documents\\roads.shp"},
        {L"\\My Documents\\job.map", L"\\my documents\\Sub\\roads.shp", L"Sub\\roads.shp",
         L"\\My Documents\\Sub\\roads.shp"},
        // The map's folder must be the prefix, not just appear somewhere in the path.
        {L"\\My Documents\\job.map", L"\\Storage Card\\My Documents\\roads.shp",
         L"\\Storage Card\\My Documents\\roads.shp", L"\\Storage Card\\My Documents\\roads.shp"},
        {L"\\My Documents\\job.map", L"\\My Documents2\\roads.shp", L"\\My Documents2\\roads.shp",
         L"\\My Documents2\\roads.shp"},
        {L"job.map", L"\\roads.shp", L"roads.shp", L"\\roads.shp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapFile::MakeRelative(c.map, c.layer), c.written);
        EXPECT_EQ(MapFile::MakeAbsolute(c.map, c.written), c.readBack);
    }
    // Joined with the 14 characters of "\My Documents\" this name would reach 264, more than the
    // 260 of MAX_PATH, and it comes back unchanged.
    const std::wstring longName(250, L'n');
    EXPECT_EQ(MapFile::MakeAbsolute(L"\\My Documents\\job.map", longName), longName);
}

TEST(RasterLayer, plug_in_name_comes_from_letters_and_digits_only) {
    struct Case {
        std::wstring path, plugin;
    };
    // The extension becomes part of a library name, so anything other than letters and digits
    // gives no name at all. Its case is kept, and a dot in a folder name, as in "\Maps.v2\city",
    // starts no extension.
    const Case cases[] = {
        {L"\\Maps\\city.jpg", files::BesideProgram(L"jpg.dll")},
        {L"\\Maps\\city.TIF", files::BesideProgram(L"TIF.dll")},
        {L"\\Maps\\city.", L""},
        {L"\\Maps\\city", L""},
        {L"\\Maps.v2\\city", L""},
        {L"\\Maps\\city.a/b", L""},
        {L"\\Maps\\city.so\\..", L""},
        {L"\\Maps\\city.t f", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RasterLayer::PluginName(c.path), c.plugin) << std::string(c.path.begin(), c.path.end());
}

TEST_F(RasterMapTest, raster_layers_open_through_their_plug_in) {
    WriteRaster(L"\\My Documents\\city.fake",
                "GEOGCS[\"GCS_WGS_1984\",DATUM[\"WGS_1984\"],AXIS[\"Lat\",NORTH],AXIS[\"Long\",EAST]]\n0 10 0 5\n");
    WriteRaster(L"\\My Documents\\refused.fake", "refuse\n");
    WriteRaster(L"\\My Documents\\nothing.none", "GEOGCS[]\n");
    MapFile map;
    // The file was written as city.fake; it is found regardless of case, and the layer's name
    // follows the spelling used to open it.
    MapLayer* layer = map.OpenLayer(L"\\My Documents\\CITY.fake", false, 0, 0, true);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetKind(), MapLayer::kRaster);
    EXPECT_EQ(layer->GetName(), L"CITY");
    // The plug-in's text is brought into another form: WGS_1984 becomes "WGS 84", the two axes
    // change places, and their directions are written as East and North.
    EXPECT_EQ(layer->GetCoordinateSystem(),
              L"GEOGCS[\"GCS_WGS 84\",DATUM[\"WGS 84\"],AXIS[\"Long\",East],AXIS[\"Lat\",North]]");
    auto* raster = static_cast<RasterLayer*>(layer);
    EXPECT_EQ(raster->IsGeoreferenced(), 1);
    raster->NotifyPlugin(4);
    EXPECT_EQ(raster->IsGeoreferenced(), 6);
    const char points[112] = {1, 2, 3}; // two 56-byte records
    EXPECT_EQ(raster->SetCalibration(points, 2, "LOCAL_CS[]"), 2);
    EXPECT_EQ(raster->GetCalibrationPointCount(), 2);
    char back[112] = {};
    char wkt[2048] = {};
    EXPECT_EQ(raster->GetCalibration(back, 2, wkt, 2048), 1);
    // The third byte of the first record shows that the points come back as they were handed over.
    EXPECT_EQ(back[2], 3);
    EXPECT_STREQ(wkt, "LOCAL_CS[]");

    EXPECT_EQ(map.OpenLayer(L"\\My Documents\\refused.fake", false, 0, 0, true), nullptr);
    EXPECT_EQ(map.OpenLayer(L"\\My Documents\\nothing.none", false, 0, 0, true), nullptr);
    EXPECT_EQ(map.OpenLayer(L"\\My Documents\\noextension", false, 0, 0, true), nullptr);
    // Vector formats whose storage this build lacks open as nothing, not as rasters.
    EXPECT_EQ(map.OpenLayer(L"\\My Documents\\roads.SHP", false, 0, 0, true), nullptr);
    // None of the failed attempts above may leave a layer behind in the list.
    EXPECT_EQ(map.GetRasterLayerCount(), 1);

    // Built directly, without OpenLayer to turn it down, a layer that has no plug-in must still
    // answer with empty values.
    RasterLayer without(L"\\My Documents\\nothing.none");
    EXPECT_EQ(without.GetCoordinateSystem(), L"");
    EXPECT_EQ(without.GetCalibrationPointCount(), 0);
    EXPECT_EQ(without.IsGeoreferenced(), 0);
}

TEST_F(RasterMapTest, map_file_round_trip_keeps_order_and_folders) {
    ASSERT_TRUE(files::CreateFolders(L"\\Storage Card"));
    WriteRaster(L"\\My Documents\\a.fake", "PROJCS[\"A\"]\n");
    WriteRaster(L"\\Storage Card\\b.fake", "PROJCS[\"B\"]\n");
    MapFile map;
    map.SetCoordinateSystem(L"PROJCS[\"Job\"]");
    ASSERT_NE(map.OpenLayer(L"\\My Documents\\a.fake", false, 0, 0, true), nullptr);
    ASSERT_NE(map.OpenLayer(L"\\Storage Card\\b.fake", false, 0, 0, true), nullptr);
    ASSERT_EQ(map.Save(L"\\My Documents\\job.map"), 1);
    EXPECT_EQ(map.GetFileName(), L"\\My Documents\\job.map");
    // a.fake lies in the map's folder and is written relative; b.fake is on the card and keeps its
    // full path. The lines follow the order of opening.
    EXPECT_EQ(ReadText(L"\\My Documents\\job.map"), "PROJCS[\"Job\"]\na.fake\n\\Storage Card\\b.fake\n");

    struct Case {
        const char* label;
        std::string content;
        int result, layers;
        std::wstring wkt;
    };
    // Open gives 0 only for a file without any line. A layer that is missing or cannot be reached
    // is passed over, and the result is still 1.
    const Case cases[] = {
        {"as saved", "PROJCS[\"Job\"]\na.fake\n\\Storage Card\\b.fake\n", 1, 2, L"PROJCS[\"Job\"]"},
        {"empty first line", "\na.fake", 1, 1, L""},
        {"empty and missing lines passed over", "W\n\nmissing.fake\n\na.fake\n", 1, 1, L"W"},
        {"no line at all", "", 0, 0, L""},
        {"outside the device root", "W\n..\\..\\..\\..\\a.fake\n", 1, 0, L"W"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\read.map", c.content));
        MapFile read;
        // Without an old value the row with an empty first line would prove nothing: the empty
        // line has to replace it.
        read.SetCoordinateSystem(L"old");
        EXPECT_EQ(read.Open(L"\\My Documents\\read.map"), c.result) << c.label;
        EXPECT_EQ(read.GetLayerCount(), c.layers) << c.label;
        if (c.result == 1) {
            EXPECT_EQ(std::wstring(read.GetCoordinateSystem()), c.wkt) << c.label;
        }
    }
    MapFile none;
    EXPECT_EQ(none.Open(L"\\My Documents\\absent.map"), 0);
    // A failed Open must not leave the path in the map, where a later save could use it.
    EXPECT_EQ(none.GetFileName(), L"");
}

} // namespace

namespace {

TEST_F(MapFolderTest, csv_layers_round_trip_through_a_map_file_and_save_as) {
    const std::wstring wkt = L"PROJCS[\"Local\"]";
    MapFile map;
    map.SetCoordinateSystem(wkt);
    MapLayer* made = map.OpenLayer(L"\\My Documents\\trees.CSV", true, kGeometryPoint, 1, true);
    ASSERT_NE(made, nullptr);
    // The capital extension must still lead to a CSV layer; dynamic_cast gives null for any other
    // type.
    auto* layer = dynamic_cast<CsvLayer*>(made);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetName(), L"trees");
    ASSERT_EQ(layer->GetStorage()->AddField(kFieldText, L"Species", 40, 0), 1);
    AttributeValues values{};
    SetAttributeText(values[0], L"Oak");
    ASSERT_EQ(layer->GetStorage()->AddPoint({10.5, 20.25, 3}, values, nullptr), 1);
    layer->colorIndex = 5;
    // The colour is stored by this call, and the reopened layer is expected to show it again.
    ASSERT_EQ(layer->SaveDisplaySettings(), 1);
    ASSERT_EQ(map.Save(L"\\My Documents\\job.map"), 1);
    EXPECT_EQ(ReadText(L"\\My Documents\\job.map"), "PROJCS[\"Local\"]\ntrees.CSV\n");

    MapFile reopened;
    ASSERT_EQ(reopened.Open(L"\\My Documents\\job.map"), 1);
    ASSERT_EQ(reopened.GetVectorLayerCount(), 1);
    auto* again = dynamic_cast<CsvLayer*>(reopened.GetVectorLayer(0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetCoordinateSystem().substr(0, wkt.size()), wkt); // the storage keeps its line end
    EXPECT_EQ(again->colorIndex, 5);
    ASSERT_EQ(again->GetStorage()->GetFeatureCount(), 1);
    MapPoint point;
    ASSERT_EQ(again->GetStorage()->GetPoint(0, point), 1);
    EXPECT_EQ(point.x, 10.5);

    MapFile copy;
    copy.SetCoordinateSystem(wkt);
    // The copy gets a folder named after the new map, "\My Documents\copy" for copy.map, and the
    // layer's table goes there with its fields and display settings but without its features.
    ASSERT_EQ(reopened.SaveAs(L"\\My Documents\\copy.map", copy, true), 1);
    ASSERT_EQ(copy.GetVectorLayerCount(), 1);
    auto* copied = static_cast<VectorLayer*>(copy.GetVectorLayer(0));
    EXPECT_EQ(copied->GetFileName(), L"\\My Documents\\copy\\trees.CSV");
    EXPECT_EQ(copied->GetStorage()->GetFeatureCount(), 0);
    ASSERT_EQ(copied->GetStorage()->GetFieldCount(), 1);
    wchar_t name[50];
    EXPECT_EQ(std::wstring(copied->GetStorage()->GetFieldName(0, name, 50)), L"Species");
    EXPECT_EQ(copied->colorIndex, 5);
    EXPECT_TRUE(files::FileExists(L"\\My Documents\\copy\\trees.drw"));
    // The folder name is the map's name without its extension; with no dot in the name SaveAs
    // returns 0.
    EXPECT_EQ(reopened.SaveAs(L"\\My Documents\\nodot", copy, true), 0);
}

} // namespace
