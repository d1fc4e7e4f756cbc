// A map opens ".mif" paths as MIF layers: a new one created with the map's system, an existing
// one loaded, both through the map file that lists them.
#include <gtest/gtest.h>

#include "app/map/map_file.h"
#include "app/map/tests/map_fixture.h"
#include "app/storage/mif/mif_layer.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/files/file_ops.h"

namespace {

// Takes a MIF layer through a full round trip: a map with a coordinate system creates a line
// layer, one line with a name is stored in it, and a second map opened from the saved map file
// finds that layer and reads the same feature back. The layer is reached through the map both
// times, so the choice of layer class by file extension is tested with it. The first map still
// exists while the second reads, so the stored line must be readable from the pair by then.
TEST_F(MapFolderTest, mif_layers_are_made_and_reopened_through_the_map) {
    ASSERT_TRUE(files::CreateFolders(files::ProgramFolder()));
    KRAVStartLibrary(Root().c_str(), files::kProgramFile);
    const std::wstring wkt = L"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                             L"PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]]";
    MapFile map;
    map.SetCoordinateSystem(wkt);
    MapLayer* made = map.OpenLayer(L"\\My Documents\\roads.MIF", true, kGeometryLine, 0, true);
    ASSERT_NE(made, nullptr);
    // The cast tells which layer class the map chose; the upper-case extension has to lead to the
    // MIF layer as well.
    auto* layer = dynamic_cast<MifLayer*>(made);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetName(), L"roads");
    EXPECT_EQ(layer->GetCoordinateSystem(), wkt);
    ASSERT_EQ(layer->GetStorage()->AddField(kFieldText, L"Name", 20, 0), 1);
    auto line = layer->NewLine();
    line->AddPoint({5, 52, 0});
    line->AddPoint({5.5, 52.5, 0});
    AttributeValues values{};
    SetAttributeText(values[0], L"A1");
    ASSERT_EQ(layer->GetStorage()->AddLine(*line, values), 1);
    ASSERT_EQ(map.Save(L"\\My Documents\\job.map"), 1);

    MapFile reopened;
    ASSERT_EQ(reopened.Open(L"\\My Documents\\job.map"), 1);
    ASSERT_EQ(reopened.GetVectorLayerCount(), 1);
    auto* again = dynamic_cast<MifLayer*>(reopened.GetVectorLayer(0));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetStorage()->GetFeatureCount(), 1);
    EXPECT_EQ(again->GetStorage()->GetFeatureKind(0), kGeometryLine);
    ASSERT_EQ(again->GetStorage()->ReadAttributes(0, values, nullptr), 1);
    EXPECT_STREQ(values[0].text, L"A1");
    // A missing pair opens as nothing and is not made.
    EXPECT_EQ(reopened.OpenLayer(L"\\My Documents\\none.mif", false, 0, 0, true), nullptr);
    // A failed open must leave neither half of the pair behind.
    EXPECT_FALSE(files::FileExists(L"\\My Documents\\none.mif"));
    EXPECT_FALSE(files::FileExists(L"\\My Documents\\none.mid"));
}

} // namespace
