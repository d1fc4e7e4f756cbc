/*
 * Exercises the in-memory OSM map on elements built by hand, from the packed tag list of one
 * element up to layers that are drawn and hit. The fixture writes a three-rule file before each
 * map is built, and its helpers insert an element and then classify it, so a tagged element lands
 * in the layer of its rule. Nodes have to be added before the ways that refer to them. The later
 * tests read the results back through the layers' storages, and the last one changes the map's
 * coordinate system under features that are already indexed.
 */
#include "app/storage/osm/osm_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <memory_resource>
#include <optional>

#include "app/map/draw_interrupt.h"
#include "app/map/view_transform.h"
#include "app/receiver/converter.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/storage/osm/tests/osm_test_support.h"

namespace {

// The central meridian is -123 and the false easting 500000, so a node at longitude -123 gets an x
// of 500000, and nodes at -124 and -122 fall at equal distances on either side of it.
const wchar_t* const kUtm10 =
    L"PROJCS[\"UTM 10N\",GEOGCS[\"\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
    L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],AXIS[\"Long\",EAST],"
    L"AXIS[\"Lat\",NORTH]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
    L"PARAMETER[\"central_meridian\",-123],PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],"
    L"PARAMETER[\"false_northing\",0],UNIT[\"Meters\",1],AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";

class OsmMapTest : public files::testing::TempRoot {
protected:
    // The order of the rules fixes the layer numbers the tests use: 0 is Roads, 1 is Houses, 2 is
    // Places. A new rule has to go at the end, or the GetRuleLayer calls below pick other layers.
    void SetUp() override {
        TempRoot::SetUp();
        osm_test::WriteDeviceFile(files::OsmRulesFile(), "Roads:highway=*;2,0,3,2,0,0,-1,10000000\n"
                                                         "Houses:building=*;3,0,1,1,0,0,-1,10000000\n"
                                                         "Places:amenity=*;1,0,1,1,0,0,-1,10000000\n");
    }
    // Classification depends on the insertion succeeding. A second node with a known id is
    // refused, and classifying it anyway would put the first one through the rules again.
    static void AddNode(Osm::Map& map, Osm::ElementId id, double lon, double lat, Osm::Element tags = {}) {
        if (map.AddNode(id, lon, lat, std::move(tags)))
            map.Classify(id, Osm::kNode);
    }
    // The way is built against the map because its references are looked up among the nodes
    // already there. Ownership then passes to the map, so the way must be complete before AddWay
    // is called.
    static void AddWay(Osm::Map& map, Osm::ElementId id, std::vector<Osm::ElementId> refs, Osm::Element tags) {
        auto way = std::make_unique<Osm::Way>(&map);
        for (Osm::ElementId ref : refs)
            way->AddNodeReference(ref);
        if (map.AddWay(id, std::move(way), std::move(tags)))
            map.Classify(id, Osm::kWay);
    }
    // The order is smallest x, smallest y, largest x, largest y. A vector is returned because,
    // unlike an array, it can be compared and printed whole in an expectation.
    static std::vector<double> Extent(VectorStorage& storage) {
        double e[4];
        storage.GetExtent(e);
        return {e[0], e[1], e[2], e[3]};
    }
};

TEST(OsmElement, packed_lists_keep_every_text_whole_in_order) {
    std::vector<Osm::Tag> sixty;
    // The value lengths run from 0 to 59, so each text starts at a different distance from the one
    // before, and a wrong offset shows up in all later tags.
    for (int i = 0; i < 60; ++i)
        sixty.push_back({L"k" + std::to_wstring(i), std::wstring(static_cast<std::size_t>(i), L'v')});
    // A list holding one pair of empty texts has size 1 and must not be taken for an empty list.
    // The explicit length 3 keeps the zero character inside the key; without it the string would
    // end after "a", and packing by terminator would go unnoticed.
    const std::vector<std::vector<Osm::Tag>> cases = {
        {},
        {{L"", L""}},
        {{L"", L"value"}, {L"key", L""}},
        {{std::wstring(L"a\0b", 3), L"\u00e9\U0001F600"}, {L"name", std::wstring(300, L'x')}},
        sixty,
    };
    for (const auto& tags : cases) {
        const Osm::Element packed(tags);
        ASSERT_EQ(packed.size(), tags.size());
        EXPECT_EQ(packed.empty(), tags.empty());
        std::size_t i = 0;
        for (const Osm::TagView tag : packed) {
            // This must stop the test rather than merely record a failure, since an iterator that
            // ran too far would make the next lines read past the end of tags.
            ASSERT_LT(i, tags.size());
            EXPECT_EQ(tag.key, tags[i].key);
            EXPECT_EQ(tag.value, tags[i].value);
            EXPECT_EQ(packed[i], tag);
            ++i;
        }
        EXPECT_EQ(i, tags.size());
        Osm::Element copy(packed);
        EXPECT_EQ(copy, packed);
        const Osm::Element moved(std::move(copy));
        EXPECT_EQ(moved, packed);
        // The arena form: the same list, its block never freed by the list; a copy owns its own
        // block and outlives the arena, and an owned list assigned the arena form frees its old one.
        std::optional<Osm::Element> kept;
        {
            std::pmr::monotonic_buffer_resource arena;
            const Osm::Element inArena(tags.data(), tags.size(), arena);
            EXPECT_EQ(inArena, packed);
            kept.emplace(inArena);
            Osm::Element assigned(tags);
            assigned = Osm::Element(tags.data(), tags.size(), arena);
            EXPECT_EQ(assigned, packed);
        }
        EXPECT_EQ(*kept, packed);
    }
    // Lists differ by a text, by the cut between key and value, and by length.
    EXPECT_FALSE(Osm::Element({{L"ab", L"c"}}) == Osm::Element({{L"a", L"bc"}}));
    EXPECT_FALSE(Osm::Element({{L"a", L"b"}}) == Osm::Element({{L"a", L"b"}, {L"a", L"b"}}));
    EXPECT_FALSE(Osm::Element({{L"a", L"b"}}) == Osm::Element());
}

// The kind is part of an element's identity, so node 5 and way 5 live side by side, while a
// repeated id within one kind leaves position, references and tags as they were.
TEST_F(OsmMapTest, the_first_element_of_a_kind_and_id_wins) {
    Osm::Map map(nullptr);
    AddNode(map, 5, 1, 1, {{L"amenity", L"first"}});
    AddNode(map, 5, 2, 2, {{L"amenity", L"second"}});
    AddNode(map, 6, 3, 3);                              // untagged first...
    AddNode(map, 6, 4, 4, {{L"amenity", L"late"}});     // ...so a tagged copy adds no tags
    AddWay(map, 5, {5, 6}, {{L"highway", L"primary"}}); // a way may share a node's id
    AddWay(map, 5, {6}, {{L"building", L"yes"}});
    // Way 6 does not exist although node 6 does, and 99 exists as neither: asking for tags of an
    // unknown element gives an empty list, not those of the other kind.
    const struct {
        int kind;
        Osm::ElementId id;
        Osm::Element tags;
    } cases[] = {
        {Osm::kNode, 5, {{L"amenity", L"first"}}},
        {Osm::kNode, 6, {}},
        {Osm::kWay, 5, {{L"highway", L"primary"}}},
        {Osm::kWay, 6, {}},
        {Osm::kNode, 99, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.GetTags(c.kind, c.id), c.tags) << c.kind << "/" << c.id;
    EXPECT_EQ(map.GetNode(5)->x, 1);
    EXPECT_EQ(map.GetWay(5)->refs.size(), 2u);
    // Each element was classified once, by its own tags.
    EXPECT_EQ(osm_test::DumpLayers(map), (std::vector<std::string>{"Roads 5", "Houses ", "Places 5"}));
    Osm::ElementId id = 0;
    int kind = 0;
    // Two elements matched a rule, node 5 and way 5; the untagged node 6 matched none. Index 1 is
    // therefore the way, and index 2 is past the end.
    ASSERT_TRUE(map.GetMatched(1, id, kind));
    EXPECT_EQ(kind, Osm::kWay);
    EXPECT_FALSE(map.GetMatched(2, id, kind));
}

TEST_F(OsmMapTest, a_way_keeps_only_references_to_nodes_read_before_it) {
    Osm::Map map(nullptr);
    AddNode(map, 1, 10, 20);
    AddNode(map, 2, 11, 21);
    // The unknown 404 is dropped while the repeated 1 stays, leaving 1, 2, 1. A closed way needs
    // that repetition, and its third point is node 1 again, with x 10.
    AddWay(map, 1, {1, 404, 2, 1}, {{L"highway", L"path"}});
    const Osm::Way& way = *map.GetWay(1);
    EXPECT_EQ(way.refs, (std::pmr::vector<Osm::ElementId>{1, 2, 1}));
    ASSERT_EQ(way.points.size(), 3u);
    EXPECT_EQ(way.points[2].x, 10);
    EXPECT_EQ(std::vector<double>(way.box, way.box + 4), (std::vector<double>{10, 20, 11, 21}));
}

TEST_F(OsmMapTest, storages_answer_with_tags_as_fields_and_refuse_edits) {
    Osm::Map map(nullptr);
    std::vector<Osm::Tag> many;
    for (int i = 0; i < 60; ++i)
        many.push_back({L"k" + std::to_wstring(i), i == 0 ? std::wstring(300, L'v') : L"v" + std::to_wstring(i)});
    // The amenity tag makes the node match the Places rule. Placed at index 1, it pushes k1 and
    // its followers up by one, so k48 ends at index 49.
    many.insert(many.begin() + 1, {L"amenity", L"bench"});
    AddNode(map, 1, -3, 50, Osm::Element(many));
    AddNode(map, 2, -1, 51, {{L"amenity", L"bar"}});
    AddNode(map, 3, 1, 52);
    AddWay(map, 9, {1, 2, 3}, {{L"highway", L"primary"}, {L"name", L"Main Street"}});

    VectorStorage& points = *map.GetRuleLayer(2)->GetStorage();
    ASSERT_EQ(points.GetFeatureCount(), 2);
    // Fields belong to the single feature here: feature 0 has 60 numbered tags and the amenity, 61
    // in all, while the storage as a whole reports no fields.
    EXPECT_EQ(points.GetFeatureFieldCount(0), 61);
    EXPECT_EQ(points.GetFieldCount(), 0);
    EXPECT_EQ(points.GetFieldType(0), kFieldText);
    // Room for two characters and the terminator, so "amenity" has to come back cut to "am"
    // without writing past the buffer.
    wchar_t name[3];
    EXPECT_STREQ(points.GetFeatureFieldName(0, 1, name, 3), L"am");
    AttributeValues values;
    SetAttributeText(values[kAttributeSlots - 1], L"untouched");
    ASSERT_EQ(points.ReadAttributes(0, values, nullptr), 1);
    // The value has 300 characters, and the attribute slot holds the first 250 of them.
    EXPECT_EQ(std::wstring(values[0].text), std::wstring(250, L'v'));
    EXPECT_STREQ(values[1].text, L"bench");
    EXPECT_STREQ(values[49].text, L"v48"); // 60 tags and one more: the first 50 values
    // All west of Greenwich: the largest x is the largest negative longitude.
    EXPECT_EQ(Extent(points), (std::vector<double>{-3, 50, -1, 51}));
    MapPoint point;
    EXPECT_EQ(points.GetPoint(1, point), 1);
    EXPECT_EQ(point.x, -1);
    EXPECT_EQ(points.GetLine(0, *points.NewLine()), 0);

    VectorStorage& roads = *map.GetRuleLayer(0)->GetStorage();
    std::unique_ptr<Line> line = roads.NewLine();
    // A new line starts without points and gets them from GetLine, so one object can be handed to
    // the storage after creation.
    EXPECT_EQ(line->GetPointCount(), 0);
    ASSERT_EQ(roads.GetLine(0, *line), 1);
    EXPECT_EQ(line->GetPointCount(), 3);
    double box[4];
    line->GetExtent(box);
    EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{-3, 50, 1, 52}));
    // The line refuses a point with -1, whereas the storages refuse edits with 0.
    EXPECT_EQ(line->AddPoint(point), -1);
    EXPECT_EQ(roads.GetPoint(0, point), 0);
    // The edits run here, in the order listed, while the array is initialised; the loop below just
    // compares their results. All must return 0, the value for nothing done.
    const struct {
        const char* what;
        int result;
    } edits[] = {
        {"SetPoint", roads.SetPoint(0, point)},
        {"DeleteFeature", roads.DeleteFeature(0)},
        {"AddPoint", roads.AddPoint(point, values, nullptr)},
        {"AddLine", roads.AddLine(*line, values)},
        {"WriteAttributes", roads.WriteAttributes(0, values)},
        {"AddField", roads.AddField(0, L"x", 10, 0)},
        {"Create", roads.Create(2, 1)},
    };
    for (const auto& edit : edits)
        EXPECT_EQ(edit.result, 0) << edit.what;
    EXPECT_EQ(map.GetRuleLayer(0)->GetFileName(), L"Roads");
    EXPECT_EQ(map.IndexOfLayer(map.GetRuleLayer(1)), 1);
    EXPECT_EQ(map.GetRasterLayerCount(), 0);
}

TEST_F(OsmMapTest, reprojection_moves_nodes_in_place_and_rebuilds_boxes_and_extents) {
    Osm::Map map(nullptr); // WGS 84: positions stay degrees
    // A way bowing north between two corners: in UTM its middle point lies outside the box of the
    // two converted corners, so the box must come from the points.
    AddNode(map, 1, -124.0, 40.0);
    // The tag makes the middle node the one feature of the Places layer, so that layer's extent
    // must later shrink to this single position.
    AddNode(map, 2, -123.0, 40.6, {{L"amenity", L"mid"}});
    AddNode(map, 3, -122.0, 40.0);
    AddWay(map, 7, {1, 2, 3}, {{L"highway", L"trunk"}});
    EXPECT_EQ(map.GetNode(2)->x, -123.0);
    VectorStorage& points = *map.GetRuleLayer(2)->GetStorage();
    const MapPoint* shown = map.GetNode(2);
    // Drawn in degrees first: each layer indexes its features where they are now.
    SetDrawTickSource([] { return 0u; });
    // This global has to agree with the coordinates of the view. It is 1 while the centre is given
    // in degrees and goes to 0, with metres as the unit, before the UTM views below.
    JobIsGeographic = 1;
    const gdi::Rect client{0, 0, 200, 200};
    gdi::MemoryContext dc(200, 200);
    ASSERT_GE(map.DrawWithView(dc, client, 1e-7, -123.0, 40.3, 0), 0);
    for (int i = 0; i < map.GetVectorLayerCount(); ++i)
        EXPECT_NE(map.GetRuleLayer(i)->GetSpatialIndex(), nullptr);

    ASSERT_EQ(map.SetCoordinateSystem(kUtm10), 1);
    EXPECT_EQ(map.PositionSystem(), kUtm10);
    // A separate converter supplies the expected positions, so the map's own conversion is checked
    // against a direct one from the original degrees.
    std::unique_ptr<Converter> direct(CreateConverter(GetWgs84Wkt(), kUtm10));
    ASSERT_TRUE(direct);
    MapPoint expected[3];
    const double lonlat[3][2] = {{-124.0, 40.0}, {-123.0, 40.6}, {-122.0, 40.0}};
    for (int i = 0; i < 3; ++i)
        direct->Convert(lonlat[i][0], lonlat[i][1], 0, expected[i].x, expected[i].y, expected[i].z);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(map.GetNode(i + 1)->x, expected[i].x, 1e-6);
        EXPECT_NEAR(map.GetNode(i + 1)->y, expected[i].y, 1e-6);
    }
    // The point storage shows the moved node itself.
    EXPECT_EQ(map.GetNode(2), shown);
    MapPoint point;
    points.GetPoint(0, point);
    EXPECT_EQ(point.x, shown->x);

    std::unique_ptr<Line> line = map.GetRuleLayer(0)->GetStorage()->NewLine();
    map.GetRuleLayer(0)->GetStorage()->GetLine(0, *line);
    double box[4];
    line->GetExtent(box);
    EXPECT_NEAR(box[3], expected[1].y, 1e-6);
    // The middle node lies 0.6 degrees of latitude, roughly 66 km, north of the corners, so a box
    // made from the two ends would miss this margin by far.
    EXPECT_GT(box[3], std::max(expected[0].y, expected[2].y) + 1000);
    line->GetPoint(1, point);
    EXPECT_NEAR(point.y, expected[1].y, 1e-6);
    // The layer holds one way, so its extent must equal that way's box exactly, without a
    // tolerance.
    EXPECT_EQ(Extent(*map.GetRuleLayer(0)->GetStorage()), std::vector<double>(box, box + 4));
    EXPECT_EQ(Extent(points), (std::vector<double>{shown->x, shown->y, shown->x, shown->y}));

    // The indexes went with the old positions: a UTM view finds the moved features.
    for (int i = 0; i < map.GetVectorLayerCount(); ++i)
        EXPECT_EQ(map.GetRuleLayer(i)->GetSpatialIndex(), nullptr);
    JobIsGeographic = 0;
    JobUnitMetres = 1;
    ASSERT_GE(map.DrawWithView(dc, client, 1e-5, expected[1].x, expected[1].y, 0), 0);
    EXPECT_EQ(map.GetRuleLayer(2)->HitTest(expected[1]), 0);
    // The road is drawn straight between converted points, so the midpoint is taken in UTM.
    // Converting the midpoint in degrees would give a place slightly off the segment.
    MapPoint onRoad{(expected[0].x + expected[1].x) / 2, (expected[0].y + expected[1].y) / 2, 0};
    ASSERT_GE(map.DrawWithView(dc, client, 1e-5, onRoad.x, onRoad.y, 0), 0);
    EXPECT_EQ(map.GetRuleLayer(0)->HitTest(onRoad), 0);
    // The tick source stays set beyond this test, so the constant one is taken out before others
    // run.
    SetDrawTickSource(nullptr);
}

} // namespace
