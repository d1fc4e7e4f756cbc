/*
 * Runs DxfMap jobs against real files under a fresh device root and checks them three ways:
 * through the layer storages in memory, through the text on disk split into entities, and through
 * a second DxfMap opened on the same path. AddPoint, AddLine, WriteAttributes and DeleteFeature
 * reach the file before they return 1, so a test may read the job straight after such a call.
 * Braces around a DxfMap are part of a test: its destructor closes the job, and later steps look
 * at what the close left on disk. Inputs are drawings spelled as "code|value" text, raw DXF text
 * or fixture files, and fields and layer order also depend on a .dfs schema beside the job.
 */
#include "app/storage/dxf/dxf_entities_section.h"
#include "app/storage/dxf/dxf_line.h"
#include "app/storage/dxf/dxf_model.h"
#include "app/storage/dxf/tests/dxf_job_fixture.h"
#include "app/storage/dxf/tests/dxf_test_support.h"
#include "platform/text/code_page.h"
#include "platform/text/format.h"

#include <cmath>

using dxfjob::Entity;
using dxfjob::JobTest;
using dxfjob::SectionEntities;
using dxfjob::Types;
using dxfjob::Values;
using Strings = std::vector<std::string>;
using WStrings = std::vector<std::wstring>;

namespace {

const std::wstring kJob = L"\\My Documents\\site.dxf";

// Keeps the points exactly as given and closes nothing: a caller who wants an area must repeat the
// first point, z included, as the last one.
std::unique_ptr<DxfLine> MakeLine(std::initializer_list<MapPoint> points) {
    auto line = std::make_unique<DxfLine>();
    for (const MapPoint& p : points)
        line->AddPoint(p);
    return line;
}

// An INSERT of "L_ATTR" on layer L carrying ATTRIBs of the tag=value pairs.
std::string AttributeInsert(std::initializer_list<std::pair<const char*, const char*>> attributes) {
    // Group 66 with value 1 announces that ATTRIBs follow, and the SEQEND added at the end closes
    // their run. The result has no bar at either end, so callers put one between it and the next
    // entity.
    std::string groups = "0|INSERT|8|L|66|1|2|L_ATTR|10|0|20|0|30|0";
    for (const auto& [tag, value] : attributes)
        groups += std::string("|0|ATTRIB|8|L|10|0|20|0|30|0|40|1|1|") + value + "|2|" + tag + "|70|0";
    return groups + "|0|SEQEND|8|L";
}

// A drawing of the entities after the sections `before`, with the attribute block of layer L.
std::string Drawing(const std::string& entities, const std::string& before = "") {
    // `before` is glued on as it stands, so it has to be empty or end in a bar, while `entities`
    // must have no bar at either end. The block defines no ATTDEFs: field names read from such a
    // drawing come from the ATTRIBs or a schema, not from the block.
    return dxftest::Dxf(before + "0|SECTION|2|BLOCKS|0|BLOCK|8|L|2|L_ATTR|70|0|10|0|20|0|30|0|0|ENDBLK|8|L|0|ENDSEC|" +
                        "0|SECTION|2|ENTITIES|" + entities + "|0|ENDSEC|0|EOF");
}

// A drawing of nothing but the entities.
std::string Entities(const std::string& entities, const std::string& before = "") {
    // The same bar rule as in Drawing holds for both arguments. With no BLOCKS section and no
    // INSERTs, the layers can only come from the entities, from `before` or from a schema file.
    return dxftest::Dxf(before + "0|SECTION|2|ENTITIES|" + entities + "|0|ENDSEC|0|EOF");
}

} // namespace

class DxfJob : public JobTest {};

TEST_F(DxfJob, new_job_writes_a_header_blocks_and_entities_and_an_empty_schema) {
    {
        DxfMap map(kJob);
        ASSERT_EQ(map.Save(kJob), 1);
        EXPECT_EQ(dxfjob::SectionNames(FileText(kJob)), (Strings{"HEADER", "BLOCKS", "ENTITIES"}));
        // Save writes the schema even for a job without layers, as an empty root element with CR
        // LF between the tags. The .prj file, in contrast, does not appear until a coordinate
        // system is set.
        EXPECT_EQ(FileText(L"\\My Documents\\site.dfs"), "<storages>\r\n</storages>");
        EXPECT_FALSE(files::FileExists(L"\\My Documents\\site.prj"));
        EXPECT_FALSE(files::FileExists(L"\\My Documents\\site.tmp"));
        // The header names R12 and the next free handle.
        const std::string text = FileText(kJob);
        // The search text fixes the layout as well as the value: group codes are right-aligned in
        // three columns and lines end in a bare LF. Stores at the end of the file depend on this
        // layout, as later tests compare bytes.
        EXPECT_NE(text.find("$ACADVER\n  1\nAC1009\n"), std::string::npos) << text;
        EXPECT_NE(text.find("$HANDSEED\n  5\n"), std::string::npos) << text;
        ASSERT_EQ(map.SetCoordinateSystem(L"GEOGCS[\"WGS 84\"]"), 1);
    }
    EXPECT_EQ(FileText(L"\\My Documents\\site.prj"), "GEOGCS[\"WGS 84\"]");
    DxfMap reopened(kJob);
    ASSERT_EQ(reopened.Open(kJob), 1);
    EXPECT_EQ(std::wstring(reopened.GetCoordinateSystem()), L"GEOGCS[\"WGS 84\"]");
    EXPECT_EQ(reopened.GetVectorLayerCount(), 0);
}

TEST_F(DxfJob, a_point_with_fields_writes_its_insert_with_attribs_just_before_it) {
    DxfMap map(kJob);
    ASSERT_EQ(map.Save(kJob), 1);
    DxfStorage& trees = NewLayer(map, L"Trees", {L"Name", L"Code"});
    ASSERT_EQ(trees.AddPoint({100, 200, 5}, Values{L"Oak", L"7"}.slots, nullptr), 1);
    const std::vector<Entity> entities = SectionEntities(FileText(kJob));
    ASSERT_EQ(Types(entities), (Strings{"INSERT", "ATTRIB", "ATTRIB", "SEQEND", "POINT"}));
    EXPECT_EQ(entities[0].Get(2), "Trees_ATTR");
    EXPECT_EQ(entities[0].Get(66), "1");
    EXPECT_EQ(entities[0].Get(8), "Trees");
    struct Attribute {
        double x, y;
        const char* tag;
        const char* value;
    };
    // Both offsets follow from the text height of 0.004. The first attribute stands one height
    // right of and above the point: 100 + 0.004 and 200 + 0.004. Each further one goes 1.5 heights
    // lower, so the second has y = 200.004 - 0.006 = 199.998.
    const Attribute expected[] = {{100.004, 200.004, "Name", "Oak"}, {100.004, 199.998, "Code", "7"}};
    for (int k = 0; k < 2; ++k) {
        const Entity& a = entities[static_cast<size_t>(k) + 1];
        EXPECT_NEAR(a.Number(10), expected[k].x, 1e-9);
        EXPECT_NEAR(a.Number(20), expected[k].y, 1e-9);
        EXPECT_NEAR(a.Number(30), 5, 1e-9);
        EXPECT_EQ(a.Get(2), expected[k].tag);
        EXPECT_EQ(a.Get(1), expected[k].value);
        EXPECT_EQ(a.Get(7), "STANDARD");
        EXPECT_EQ(a.Get(70), "2");
        // One feature of no size: the height of a job without extent.
        EXPECT_NEAR(a.Number(40), 0.004, 1e-12);
    }
    const Entity& point = entities[4];
    // Index 1 asks for the second group 100 of the entity, since Get counts repeated codes from 0.
    EXPECT_EQ(point.Get(100, 1), "AcDbPoint");
    EXPECT_NE(point.Get(5), "<none>");
    // The INSERT and its POINT are separate entities of the drawing, so they may not share a
    // handle (group 5).
    EXPECT_NE(point.Get(5), entities[0].Get(5));
    // The block is made once, without regard to case, defining one ATTDEF per field.
    const std::vector<Entity> blocks = SectionEntities(FileText(kJob), "BLOCKS");
    ASSERT_EQ(Types(blocks), (Strings{"BLOCK", "ATTDEF", "ATTDEF", "ENDBLK"}));
    EXPECT_EQ(blocks[1].Get(2), expected[0].tag);
    EXPECT_EQ(blocks[2].Get(2), expected[1].tag);

    // Features spanning 200 by 50 give every attribute 1 % of 200, written with the next save.
    ASSERT_EQ(trees.AddPoint({300, 250, 0}, Values{L"Ash"}.slots, nullptr), 1);
    // The second point alone cannot correct the ATTRIBs stored earlier with height 0.004. Commit
    // has to write the drawing whole, and the loop below then finds 2.0 in all four ATTRIBs, those
    // of the first point included.
    ASSERT_EQ(trees.Commit(), 1);
    for (const Entity& e : SectionEntities(FileText(kJob))) {
        if (e.type == "ATTRIB") {
            EXPECT_NEAR(e.Number(40), 2.0, 1e-9);
        }
    }
    // Only one text was given for two fields. Values clears every slot first, so the second field
    // is stored and read back as an empty text, not as missing.
    EXPECT_EQ(ReadValues(trees, 1), (WStrings{L"Ash", L""}));
    EXPECT_EQ(Types(SectionEntities(FileText(kJob), "BLOCKS")), (Strings{"BLOCK", "ATTDEF", "ATTDEF", "ENDBLK"}));
}

TEST_F(DxfJob, a_point_without_fields_stands_alone_and_reads_no_values) {
    DxfMap map(kJob);
    ASSERT_EQ(map.Save(kJob), 1);
    DxfStorage& layer = NewLayer(map, L"Plain");
    ASSERT_EQ(layer.AddPoint({-10, -20, 1}, nullptr, nullptr), 1);
    EXPECT_EQ(Types(SectionEntities(FileText(kJob))), (Strings{"POINT"}));
    // With neither fields nor values there is no INSERT to write, and the feature's attribute
    // pointer stays null. ReadAttributes has to cope with that below.
    EXPECT_EQ(layer.Features()[0].attributes, nullptr);
    AttributeValues values;
    // The slots are filled beforehand to show that ReadAttributes empties all of them even when it
    // returns 0. A caller that reuses one array for several features would otherwise show the
    // previous feature's texts.
    for (AttributeValue& v : values)
        SetAttributeText(v, L"stale");
    EXPECT_EQ(layer.ReadAttributes(0, values, nullptr), 0);
    for (const AttributeValue& v : values)
        EXPECT_EQ(std::wstring(v.text), L"");
    double extent[4];
    // The four numbers are the least x, least y, greatest x and greatest y. A single point gives
    // an extent of zero size, which is why -10, -20 appears twice.
    layer.GetExtent(extent);
    EXPECT_EQ(std::vector<double>(extent, extent + 4), (std::vector<double>{-10, -20, -10, -20}));
    MapPoint p;
    ASSERT_EQ(layer.GetPoint(0, p), 1);
    EXPECT_EQ(p.z, 1);
    // A stored point cannot be moved through SetPoint: it returns 0 even for the unchanged
    // position passed here.
    EXPECT_EQ(layer.SetPoint(0, p), 0);
}

TEST_F(DxfJob, lines_become_3d_polylines_and_a_repeated_first_point_makes_an_area) {
    DxfMap map(kJob);
    ASSERT_EQ(map.Save(kJob), 1);
    DxfStorage& layer = NewLayer(map, L"Roads", {L"Name"});
    struct Case {
        const char* label;
        std::vector<MapPoint> points;
        int kind;
    };
    // A line counts as an area when its last point repeats the first in x, y and z within a small
    // tolerance: 1e-10 off still closes, a z of 1 against 0 does not. Two equal points remain a
    // line, as they enclose nothing. Each case has at least two points because the check after
    // reopening reads point 1.
    const std::vector<Case> cases = {
        {"four points closed", {{0, 0, 0}, {10, 0, 1}, {10, 10, 2}, {0, 0, 0}}, kGeometryArea},
        {"closed within 1e-9", {{0, 0, 0}, {10, 0, 1}, {10, 10, 2}, {1e-10, 0, 0}}, kGeometryArea},
        {"two coincident points", {{5, 5, 5}, {5, 5, 5}}, kGeometryLine},
        {"three open points", {{0, 0, 0}, {1, 1, 1}, {2, 0, 0}}, kGeometryLine},
        {"closed but z differs", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 1}}, kGeometryLine},
    };
    for (const Case& c : cases) {
        DxfLine line;
        for (const MapPoint& p : c.points)
            line.AddPoint(p);
        ASSERT_EQ(layer.AddLine(line, Values{L"r"}.slots), 1) << c.label;
        EXPECT_EQ(layer.GetFeatureKind(layer.GetFeatureCount() - 1), c.kind) << c.label;
    }
    DxfLine empty;
    // A line without points is refused with 0. The feature count checked after reopening, equal to
    // the number of cases, also shows that it left nothing in the drawing.
    EXPECT_EQ(layer.AddLine(empty, nullptr), 0);

    // The first line as written: a 3-D polyline without closed flag, its vertices, its insert first.
    const std::vector<Entity> entities = SectionEntities(FileText(kJob));
    ASSERT_GE(entities.size(), 9u);
    // Nine entities make up the first feature: INSERT, one ATTRIB for the single field and SEQEND,
    // then POLYLINE, four VERTEX entities and their SEQEND. The repeated closing point is written
    // as a vertex of its own, and that is how the area is recognized on reading.
    EXPECT_EQ(Types({entities.begin(), entities.begin() + 9}),
              (Strings{"INSERT", "ATTRIB", "SEQEND", "POLYLINE", "VERTEX", "VERTEX", "VERTEX", "VERTEX", "SEQEND"}));
    EXPECT_EQ(entities[3].Get(70), "8");
    EXPECT_EQ(entities[5].Get(70), "32");
    // Index 4 is the first vertex, so index 5 is the point {10, 0, 1} and its group 30 must give
    // 1. Each vertex keeps its own height.
    EXPECT_NEAR(entities[5].Number(30), 1, 1e-12);

    // Reopened, the kinds come back from the geometry.
    DxfMap reopened(kJob);
    ASSERT_EQ(reopened.Open(kJob), 1);
    DxfStorage* roads = reopened.GetStorage(0);
    ASSERT_NE(roads, nullptr);
    ASSERT_EQ(roads->GetFeatureCount(), static_cast<int>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(roads->GetFeatureKind(static_cast<int>(i)), cases[i].kind) << cases[i].label;
        // NewLine supplies a line object of the type the storage can fill, and GetLine then copies
        // the vertices into it. Comparing z of the second point shows that heights survive the
        // file as well as the shape.
        auto line = roads->NewLine();
        ASSERT_EQ(roads->GetLine(static_cast<int>(i), *line), 1);
        ASSERT_EQ(line->GetPointCount(), static_cast<int>(cases[i].points.size()));
        MapPoint p;
        line->GetPoint(1, p);
        EXPECT_EQ(p.z, cases[i].points[1].z);
    }
}

TEST_F(DxfJob, fields_are_text_added_only_before_the_first_feature_and_at_most_fifty) {
    DxfMap map(kJob);
    ASSERT_EQ(map.Save(kJob), 1);
    DxfStorage& layer = NewLayer(map, L"A");
    // Only text fields are accepted. The refused numeric field must not use up a slot, or the loop
    // below could not add all fifty.
    EXPECT_EQ(layer.AddField(kFieldNumeric, L"Height", 10, 2), 0);
    for (int k = 0; k < kAttributeSlots; ++k)
        ASSERT_EQ(layer.AddField(kFieldText, text::Format(L"F%d", k).c_str(), 30, 0), 1);
    EXPECT_EQ(layer.AddField(kFieldText, L"F50", 30, 0), 0);
    EXPECT_EQ(layer.GetFieldCount(), 50);
    // The width asked for was 30, but the job reports 250 for a text field whatever was passed to
    // AddField.
    EXPECT_EQ(layer.GetFieldWidth(3), 250);
    EXPECT_EQ(layer.GetFieldType(3), kFieldText);
    wchar_t cut[3];
    // The buffer size counts the terminator: three characters hold "F1" and the closing zero, so
    // the name "F12" is cut and not written past the end.
    EXPECT_EQ(std::wstring(layer.GetFieldName(12, cut, 3)), L"F1");
    DxfStorage& other = NewLayer(map, L"B", {L"Name"});
    ASSERT_EQ(other.AddPoint({1, 2, 3}, Values{L"x"}.slots, nullptr), 1);
    EXPECT_EQ(other.AddField(kFieldText, L"Late", 30, 0), 0);
}

TEST_F(DxfJob, side_files_stay_beside_the_job) {
    struct Case {
        std::wstring job, layer, file;
    };
    // Layer file names drop everything from the first '.' of the file name, so "site.v2.dxf" gives
    // "site_Trees.ext", while dots in folder names are left alone. Characters that could lead to
    // another folder or are not allowed in a file name each become one '_': "..\x" turns into
    // ".._x", and the seven characters after "c" in the last case give seven underscores.
    const Case cases[] = {
        {L"\\My Documents\\site.dxf", L"Trees", L"\\My Documents\\site_Trees.ext"},
        {L"\\Storage Card\\jobs.2016\\site.dxf", L"Trees", L"\\Storage Card\\jobs.2016\\site_Trees.ext"},
        {L"\\My Documents\\site.v2.dxf", L"Trees", L"\\My Documents\\site_Trees.ext"},
        {L"\\My Documents\\site", L"Trees", L"\\My Documents\\site_Trees.ext"},
        {L"\\My Documents\\site.dxf", L"..\\x", L"\\My Documents\\site_.._x.ext"},
        {L"\\My Documents\\site.dxf", L"a/b:c*?\"<>|\x01", L"\\My Documents\\site_a_b_c_______.ext"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DxfLayerFileName(c.job, c.layer), c.file) << std::string(c.job.begin(), c.job.end());

    struct PathCase {
        std::wstring job;
        int result;
        std::wstring base;
    };
    // Unlike the layer files, these side files lose only the last extension: "site.v2.dxf" has the
    // base "site.v2". A '.' counts only after the last folder separator, so "\Jobs\a.b\site" is
    // kept whole. An empty path is refused with 0.
    const PathCase paths[] = {
        {L"\\Jobs\\site.dxf", 1, L"\\Jobs\\site"},
        {L"\\Jobs\\a.b\\site.dxf", 1, L"\\Jobs\\a.b\\site"},
        {L"\\Jobs\\site.v2.dxf", 1, L"\\Jobs\\site.v2"},
        {L"\\Jobs\\a.b\\site", 1, L"\\Jobs\\a.b\\site"},
        {L"", 0, L""},
    };
    for (const PathCase& c : paths) {
        // The map is built with an empty path, so the four paths compared below can only come from
        // this call of SetPaths.
        DxfMap map(L"");
        EXPECT_EQ(map.SetPaths(c.job), c.result) << std::string(c.job.begin(), c.job.end());
        if (c.result == 1) {
            EXPECT_EQ(map.GetWorkingCopyPath(), c.base + L".tmp");
            EXPECT_EQ(map.GetProjectionPath(), c.base + L".prj");
            EXPECT_EQ(map.GetSchemaPath(), c.base + L".dfs");
            EXPECT_EQ(map.GetTemporarySchemaPath(), c.base + L".dft");
        }
    }
    // A job whose only '.' is in a folder name is saved and opened with its side files in that folder.
    const std::wstring job = L"\\Jobs\\a.b\\site";
    ASSERT_TRUE(files::CreateFolders(L"\\Jobs\\a.b"));
    {
        DxfMap map(job);
        ASSERT_EQ(map.Save(job), 1);
        ASSERT_EQ(NewLayer(map, L"Trees", {L"Name"}).AddPoint({1, 2, 3}, Values{L"Oak"}.slots, nullptr), 1);
    }
    EXPECT_TRUE(files::FileExists(L"\\Jobs\\a.b\\site.dfs"));
    DxfMap reopened(job);
    // The reopening proves that Save and Open agree on the folder. Had one of them cut the path at
    // the '.' of "a.b", the schema would lie outside the folder and the check for site.dfs would
    // fail.
    ASSERT_EQ(reopened.Open(job), 1);
    ASSERT_NE(Layer(reopened, L"Trees"), nullptr);
    EXPECT_EQ(ReadValues(*Layer(reopened, L"Trees"), 0), (WStrings{L"Oak"}));
}

// An INSERT with attributes belongs to the feature that follows it. The third one has no feature
// after it, so it yields neither a feature nor values for an earlier one: the count is 2 and point
// 1 keeps "b" and "2". No .dfs exists here, so the names Name and Code come from the tags.
TEST_F(DxfJob, inserts_pair_with_the_next_feature_and_name_the_fields) {
    WriteText(kJob, Drawing(AttributeInsert({{"Name", "a"}, {"Code", "1"}}) + "|0|POINT|8|L|10|1|20|1|30|0|" +
                            AttributeInsert({{"Name", "b"}, {"Code", "2"}}) + "|0|POINT|8|L|10|2|20|2|30|0|" +
                            AttributeInsert({{"Name", "c"}, {"Code", "3"}})));
    DxfMap map(kJob);
    ASSERT_EQ(map.Open(kJob), 1);
    EXPECT_EQ(LayerNames(map), (WStrings{L"L"}));
    DxfStorage* layer = map.GetStorage(0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(FieldNames(*layer), (WStrings{L"Name", L"Code"}));
    ASSERT_EQ(layer->GetFeatureCount(), 2);
    EXPECT_EQ(ReadValues(*layer, 0), (WStrings{L"a", L"1"}));
    EXPECT_EQ(ReadValues(*layer, 1), (WStrings{L"b", L"2"}));
    MapPoint p;
    ASSERT_EQ(layer->GetPoint(1, p), 1);
    EXPECT_EQ(p.x, 2);
}

TEST_F(DxfJob, an_insert_without_values_or_tags_names_no_fields_and_extra_attribs_stop_at_fifty) {
    std::vector<std::pair<const char*, const char*>> many;
    std::vector<std::string> tags;
    for (int k = 0; k < 60; ++k)
        tags.push_back("T" + std::to_string(k));
    std::string insert = "0|INSERT|8|L|66|1|2|L_ATTR|10|0|20|0|30|0";
    for (const std::string& tag : tags)
        insert += "|0|ATTRIB|8|L|10|0|20|0|30|0|40|1|1|v" + tag + "|2|" + tag + "|70|0";
    insert += "|0|SEQEND|8|L";
    WriteText(kJob, Drawing(insert + "|0|POINT|8|L|10|1|20|1|30|0"));
    {
        DxfMap map(kJob);
        ASSERT_EQ(map.Open(kJob), 1);
        DxfStorage* layer = map.GetStorage(0);
        // Sixty tags are offered and the first fifty become fields, T0 to T49. Index 49 is
        // therefore the last value that can be read.
        ASSERT_EQ(layer->GetFieldCount(), 50);
        std::vector<std::wstring> values = ReadValues(*layer, 0);
        EXPECT_EQ(values[49], L"vT49");
        // Writing touches 50 slots; the 10 ATTRIBs beyond keep their values.
        Values replaced;
        for (int k = 0; k < 50; ++k)
            SetAttributeText(replaced.slots[k], text::Format(L"w%d", k));
        ASSERT_EQ(layer->WriteAttributes(0, replaced.slots), 1);
    }
    const std::vector<Entity> entities = SectionEntities(FileText(kJob));
    // One INSERT, 60 ATTRIBs, SEQEND and POINT make 63 entities. ATTRIB k stands at index k + 1,
    // so index 50 holds the last rewritten value, w49, and index 51 the first untouched one, vT50.
    ASSERT_EQ(entities.size(), 63u);
    EXPECT_EQ(entities[50].Get(1), "w49");
    EXPECT_EQ(entities[51].Get(1), "vT50");

    // A value missing from one ATTRIB: no names from this INSERT, and it attaches all the same.
    files::DeleteFile(L"\\My Documents\\site.dfs");
    WriteText(kJob, Drawing("0|INSERT|8|L|66|1|2|L_ATTR|10|0|20|0|30|0|0|ATTRIB|8|L|10|0|20|0|30|0|2|Name|70|0|"
                            "0|SEQEND|8|L|0|POINT|8|L|10|1|20|1|30|0"));
    DxfMap map(kJob);
    ASSERT_EQ(map.Open(kJob), 1);
    EXPECT_EQ(map.GetStorage(0)->GetFieldCount(), 0);
}

TEST_F(DxfJob, layers_come_from_the_schema_then_the_layer_table_then_the_entities) {
    const std::string tables = "0|SECTION|2|TABLES|0|TABLE|2|LAYER|70|1|0|LAYER|2|EMPTY|70|0|62|7|6|CONTINUOUS|"
                               "0|ENDTAB|0|ENDSEC|";
    WriteText(kJob, Entities("0|POINT|8|A|10|1|20|1|30|0|0|POINT|8|B|10|2|20|2|30|0", tables));
    WriteText(L"\\My Documents\\site.dfs",
              "<storages>\n\t<storage name='B'>\n\t\t<attribute name='Kind'/>\n\t</storage>\n"
              "\t<storage name='C'>\n\t</storage>\n</storages>");
    DxfMap map(kJob);
    ASSERT_EQ(map.Open(kJob), 1);
    // The schema comes first and in its own order, B before C, although A precedes B among the
    // entities. EMPTY follows from the layer table, and A last as the only layer the entities add.
    // B occurs in both sources but is listed once, joining the field of the schema to the point of
    // the drawing.
    EXPECT_EQ(LayerNames(map), (WStrings{L"B", L"C", L"EMPTY", L"A"}));
    EXPECT_EQ(map.GetStorage(0)->GetFeatureCount(), 1);
    EXPECT_EQ(FieldNames(*map.GetStorage(0)), (WStrings{L"Kind"}));
    EXPECT_EQ(map.GetStorage(1)->GetFeatureCount(), 0);
    EXPECT_EQ(map.GetStorage(2)->GetFeatureCount(), 0);
    EXPECT_EQ(map.GetStorage(3)->GetFeatureCount(), 1);
    // OpenLayer with these arguments creates a layer, so a name already present gives null, not
    // the existing layer. An empty name is refused as well.
    EXPECT_EQ(map.OpenLayer(L"A", true, 1, 1, true), nullptr);
    EXPECT_EQ(map.OpenLayer(L"", true, 1, 1, true), nullptr);
}

TEST_F(DxfJob, the_sixty_first_layer_is_refused) {
    std::string entities;
    for (int i = 0; i < 61; ++i)
        entities += (i ? "|" : "") + text::Format("0|POINT|8|L%d|10|%d|20|0|30|0", i, i);
    WriteText(kJob, Entities(entities));
    DxfMap map(kJob);
    // The entities name layers L0 to L60, one above the limit of sixty. Open reports failure but
    // the sixty layers read so far remain in the map, so the return value has to be checked before
    // the job is used.
    EXPECT_EQ(map.Open(kJob), 0);
    EXPECT_EQ(map.GetVectorLayerCount(), 60);
    EXPECT_EQ(map.OpenLayer(L"more", true, 1, 1, true), nullptr);
}

TEST_F(DxfJob, foreign_blocks_give_features_at_block_coordinates_and_inserts_are_attributes) {
    WriteText(kJob, dxftest::Dxf("0|SECTION|2|BLOCKS|0|BLOCK|8|0|2|MARK|70|0|10|0|20|0|30|0|"
                                 "0|POINT|8|X|10|1|20|2|30|3|0|ENDBLK|8|0|0|ENDSEC|"
                                 "0|SECTION|2|ENTITIES|0|INSERT|8|Y|2|MARK|10|100|20|100|30|0|0|ENDSEC|0|EOF"));
    DxfMap map(kJob);
    ASSERT_EQ(map.Open(kJob), 1);
    // Layer 0 comes from the BLOCK itself, X from the point inside it and Y from the INSERT. Y
    // exists although it holds no feature.
    EXPECT_EQ(LayerNames(map), (WStrings{L"0", L"X", L"Y"}));
    DxfStorage* x = map.GetStorage(1);
    ASSERT_EQ(x->GetFeatureCount(), 1);
    MapPoint p;
    ASSERT_EQ(x->GetPoint(0, p), 1);
    // The point keeps the coordinates it has inside the block. Adding the insertion point would
    // give 101 and 102, but a block's content is read once as it stands and the INSERT does not
    // place a copy of it.
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(map.GetStorage(2)->GetFeatureCount(), 0);
}

TEST_F(DxfJob, a_left_working_copy_replaces_the_job_only_when_it_is_whole) {
    const std::wstring copy = L"\\My Documents\\site.tmp";
    const std::string older = Entities("0|POINT|8|L|10|1|20|1|30|0");
    const std::string newer = Entities("0|POINT|8|L|10|1|20|1|30|0|0|POINT|8|L|10|2|20|2|30|0");
    struct Case {
        const char* label;
        bool jobThere;
        std::string working;
        int open;
        int points;
    };
    // The number of points tells which file was read: two from the working copy, one from the old
    // job. Half of the newer text has no EOF at its end, so it is not whole and may not replace a
    // job. With no job to fall back on, a cut copy makes Open fail.
    const Case cases[] = {
        {"job missing, whole copy", false, newer, 1, 2},
        {"job there, whole copy", true, newer, 1, 2},
        {"job there, cut copy", true, newer.substr(0, newer.size() / 2), 1, 1},
        {"job missing, cut copy", false, newer.substr(0, newer.size() / 2), 0, 0},
    };
    for (const Case& c : cases) {
        // The case before leaves a job file behind, which would turn "job missing" into "job
        // there".
        files::DeleteFile(kJob);
        if (c.jobThere)
            WriteText(kJob, older);
        WriteText(copy, c.working);
        DxfMap map(kJob);
        EXPECT_EQ(map.Open(kJob), c.open) << c.label;
        // The copy has to be gone after a failed open as well, so that a rejected copy is not
        // considered again by the next open.
        EXPECT_FALSE(files::FileExists(copy)) << c.label;
        if (c.open == 1) {
            EXPECT_EQ(map.GetStorage(0)->GetFeatureCount(), c.points) << c.label;
        }
    }
}

TEST_F(DxfJob, opening_removes_what_a_killed_run_left_half_written_of_the_job_alone) {
    // The temporary names carry the process id of the run that made them. A file is a leftover
    // only if that process no longer exists, so the test needs an id that is certainly dead beside
    // its own living one.
    const std::string dead = files::testing::DeadPid();
    const struct {
        std::wstring name;
        bool stale;
    } cases[] = {
        {L"\\My Documents\\site.dxf.tmp-" + text::AnsiToWide(dead) + L"-a1B2c3", true},
        {L"\\My Documents\\site.dfs.tmp-" + text::AnsiToWide(dead) + L"-Qw12Er", true},
        {L"\\My Documents\\site.dxf.tmp-" + text::AnsiToWide(std::to_string(getpid())) + L"-a1B2c3", false},
        {L"\\My Documents\\sites.dxf.tmp-" + text::AnsiToWide(dead) + L"-a1B2c3", false},
    };
    WriteText(kJob, Entities("0|POINT|8|L|10|1|20|1|30|0"));
    for (const auto& c : cases)
        WriteText(c.name, "x");
    DxfMap map(kJob);
    // Two files must survive the opening: the one with this process's id, which a running save
    // could still need, and the one of "sites.dxf", whose process is dead but whose job is another
    // one with a similar name.
    ASSERT_EQ(map.Open(kJob), 1);
    for (const auto& c : cases)
        EXPECT_EQ(files::FileExists(c.name), !c.stale) << text::WideToAnsi(c.name);
    EXPECT_EQ(map.GetStorage(0)->GetFeatureCount(), 1);
}

TEST_F(DxfJob, a_save_that_cannot_make_its_working_copy_changes_nothing) {
    DxfMap map(kJob);
    ASSERT_EQ(map.Save(kJob), 1);
    DxfStorage& layer = NewLayer(map, L"T", {L"Name"});
    ASSERT_EQ(layer.AddPoint({1, 1, 1}, Values{L"a"}.slots, nullptr), 1);
    const std::string before = FileText(kJob);
    // A folder in the way of the working copy and of the record of a store at the end.
    ASSERT_TRUE(files::CreateFolder(L"\\My Documents\\site.tmp"));
    ASSERT_TRUE(files::CreateFolder(L"\\My Documents\\site.end"));
    // A store at the end of the file first needs its record, site.end, and the folder of that name
    // blocks it. The point must then vanish from the layer too, or memory would show a feature the
    // file does not have.
    EXPECT_EQ(layer.AddPoint({2, 2, 2}, Values{L"b"}.slots, nullptr), 0);
    EXPECT_EQ(layer.GetFeatureCount(), 1);
    // Changed values need the drawing written whole through site.tmp, which is blocked as well.
    // The call returns 0 and the file stays the same.
    EXPECT_EQ(layer.WriteAttributes(0, Values{L"c"}.slots), 0);
    EXPECT_EQ(FileText(kJob), before);
    ASSERT_TRUE(files::RemoveFolder(L"\\My Documents\\site.tmp"));
    ASSERT_TRUE(files::RemoveFolder(L"\\My Documents\\site.end"));
    // Nothing of the failed point stayed in the drawing.
    ASSERT_EQ(layer.Commit(), 1);
    EXPECT_EQ(Types(SectionEntities(FileText(kJob))), (Strings{"INSERT", "ATTRIB", "SEQEND", "POINT"}));
    // The failed WriteAttributes did not restore the old text in memory: "c" stayed in the drawing
    // and this Commit carries it to disk. Only the failed AddPoint is taken back completely.
    EXPECT_EQ(SectionEntities(FileText(kJob))[1].Get(1), "c");
}

TEST_F(DxfJob, removing_entities_saves_only_when_both_were_found) {
    DxfMap map(kJob);
    ASSERT_EQ(map.Save(kJob), 1);
    DxfStorage& layer = NewLayer(map, L"T");
    ASSERT_EQ(layer.AddPoint({1, 1, 1}, nullptr, nullptr), 1);
    ASSERT_EQ(layer.AddPoint({2, 2, 2}, nullptr, nullptr), 1);
    const std::string before = FileText(kJob);
    DxfEntity* entity = layer.Features()[0].entity;
    // The created entity is not yet part of the drawing, so RemoveEntities cannot find it there.
    // It stands for a companion that is already gone.
    DxfEntity* stranger = map.CreateEntity("POINT", "T");
    DxfEntity* companion = stranger;
    EXPECT_EQ(map.RemoveEntities(&entity, &companion), 0);
    // A pointer is set to null when its entity was removed, and left alone when it was not found.
    // Here one of the two is missing, so the call returns 0 and does not save: the point is gone
    // from memory while the file still holds both.
    EXPECT_EQ(entity, nullptr);
    EXPECT_EQ(companion, stranger);
    EXPECT_EQ(FileText(kJob), before);
    // The stranger never entered the drawing and RemoveEntities left it alone, so it has to be
    // freed here.
    map.FreeEntity(stranger);
    // The feature whose entity is gone from the drawing: a second delete finds nothing to remove.
    DxfEntity* second = layer.Features()[1].entity;
    DxfEntity* none = nullptr;
    // A null companion counts as nothing to find, not as a failure, so this call succeeds and
    // saves. The save also brings the earlier removal to disk, which is why no entity at all is
    // left in the file.
    EXPECT_EQ(map.RemoveEntities(&second, &none), 1);
    EXPECT_EQ(Types(SectionEntities(FileText(kJob))), Strings{});
}

TEST_F(DxfJob, a_removed_layer_keeps_its_entities_and_comes_back_from_the_drawing) {
    {
        DxfMap map(kJob);
        ASSERT_EQ(map.Save(kJob), 1);
        NewLayer(map, L"Keep", {L"K"}).AddPoint({1, 1, 0}, Values{L"k"}.slots, nullptr);
        NewLayer(map, L"Gone", {L"G"}).AddPoint({2, 2, 0}, Values{L"g"}.slots, nullptr);
        // The pointer is fetched before RemoveLayer, as index 1 no longer reaches the layer
        // afterwards. RemoveLayer takes the layer out of the map without deleting it, and the
        // caller then owns it.
        std::unique_ptr<MapLayer> removed(map.GetVectorLayer(1));
        ASSERT_EQ(map.RemoveLayer(1), 1);
        ASSERT_EQ(map.WriteSchema(), 1);
        EXPECT_EQ(FileText(L"\\My Documents\\site.dfs").find("Gone"), std::string::npos);
        // Each of the two points accounts for four entities: INSERT, ATTRIB, SEQEND and POINT. All
        // eight are still there, so removing a layer touches only the list of layers and the
        // schema.
        EXPECT_EQ(Types(SectionEntities(FileText(kJob))).size(), 8u);
    }
    DxfMap map(kJob);
    ASSERT_EQ(map.Open(kJob), 1);
    EXPECT_EQ(LayerNames(map), (WStrings{L"Keep", L"Gone"}));
    // The schema no longer knows the field G. The value can be read because the ATTRIB's tag names
    // the field again when the drawing is opened.
    EXPECT_EQ(ReadValues(*map.GetStorage(1), 0), (WStrings{L"g"}));
}

TEST_F(DxfJob, a_job_saved_under_a_new_path_names_new_layers_after_it) {
    DxfMap map(kJob);
    ASSERT_EQ(map.Save(kJob), 1);
    NewLayer(map, L"Old");
    ASSERT_EQ(map.Save(L"\\My Documents\\copy.dxf"), 1);
    NewLayer(map, L"New");
    // A layer gets its file name when it is created and keeps it when the job moves to another
    // path. Only a new opening names the layers after the path they are opened from, as the last
    // check shows.
    EXPECT_EQ(map.GetVectorLayer(0)->GetFileName(), L"\\My Documents\\site_Old.ext");
    EXPECT_EQ(map.GetVectorLayer(1)->GetFileName(), L"\\My Documents\\copy_New.ext");
    DxfMap reopened(L"\\My Documents\\copy.dxf");
    ASSERT_EQ(reopened.Open(L"\\My Documents\\copy.dxf"), 1);
    EXPECT_EQ(reopened.GetVectorLayer(0)->GetFileName(), L"\\My Documents\\copy_Old.ext");
}

TEST_F(DxfJob, logged_features_and_values_survive_every_reopen) {
    // Windows-1252 accents, an apostrophe and '&' in layer, field and value texts.
    const std::wstring layerName = L"Bäume & 'Sträucher'";
    const WStrings fields = {L"Espèce", L"Höhe & 'm'", L"Note"};
    // The checks are EXPECT and not ASSERT because a fatal gtest assertion returns without a
    // value, which a lambda returning a map does not allow. Each caller holds the map in a block
    // of its own, so the job is closed before the next step opens it.
    auto reopen = [&](const char* step) {
        auto map = std::make_unique<DxfMap>(kJob);
        EXPECT_EQ(map->Open(kJob), 1) << step;
        EXPECT_EQ(LayerNames(*map), (WStrings{layerName, L"Roads"})) << step;
        EXPECT_EQ(FieldNames(*map->GetStorage(0)), fields) << step;
        return map;
    };
    {
        DxfMap map(kJob);
        ASSERT_EQ(map.Save(kJob), 1);
        DxfStorage& trees = NewLayer(map, layerName.c_str(), {fields[0].c_str(), fields[1].c_str(), fields[2].c_str()});
        NewLayer(map, L"Roads");
        // Roads has no entity in the drawing yet, so the schema is the only place that can bring
        // it back at the first reopening.
        ASSERT_EQ(map.WriteSchema(), 1);
        ASSERT_EQ(trees.AddPoint({1, 2, 3}, Values{L"Chêne", L"12 & 'x'", L"<a>"}.slots, nullptr), 1);
    }
    {
        auto map = reopen("one point");
        DxfStorage& trees = *map->GetStorage(0);
        ASSERT_EQ(trees.GetFeatureCount(), 1);
        EXPECT_EQ(ReadValues(trees, 0), (WStrings{L"Chêne", L"12 & 'x'", L"<a>"}));
        auto area = MakeLine({{0, 0, 1}, {5, 0, 2}, {5, 5, 3}, {0, 0, 1}});
        ASSERT_EQ(trees.AddLine(*area, Values{L"Hêtre"}.slots), 1);
        auto road = MakeLine({{0, 0, 0}, {100, 50, 0}});
        ASSERT_EQ(map->GetStorage(1)->AddLine(*road, nullptr), 1);
        ASSERT_EQ(trees.AddPoint({7, 8, 9}, Values{L"Érable"}.slots, nullptr), 1);
    }
    {
        auto map = reopen("three features");
        DxfStorage& trees = *map->GetStorage(0);
        ASSERT_EQ(trees.GetFeatureCount(), 3);
        EXPECT_EQ(trees.GetFeatureKind(1), kGeometryArea);
        EXPECT_EQ(ReadValues(trees, 1), (WStrings{L"Hêtre", L"", L""}));
        EXPECT_EQ(map->GetStorage(1)->GetFeatureKind(0), kGeometryLine);
        ASSERT_EQ(trees.DeleteFeature(0), 1);
        // Deleting feature 0 moves the others down by one: the area becomes 0 and the point at 7,
        // 8 becomes 1. This write therefore goes to the point with "Érable", not to the area.
        ASSERT_EQ(trees.WriteAttributes(1, Values{L"Érable rouge", L"3", L"n"}.slots), 1);
    }
    {
        auto map = reopen("deleted and rewritten");
        DxfStorage& trees = *map->GetStorage(0);
        ASSERT_EQ(trees.GetFeatureCount(), 2);
        EXPECT_EQ(ReadValues(trees, 0), (WStrings{L"Hêtre", L"", L""}));
        EXPECT_EQ(ReadValues(trees, 1), (WStrings{L"Érable rouge", L"3", L"n"}));
        MapPoint p;
        ASSERT_EQ(trees.GetPoint(1, p), 1);
        EXPECT_EQ(p.z, 9);
        double extent[4];
        trees.GetExtent(extent);
        // The area reaches from 0, 0 to 5, 5 and the remaining point lies at 7, 8, so the extent
        // read back is the union 0, 0, 7, 8.
        EXPECT_EQ(std::vector<double>(extent, extent + 4), (std::vector<double>{0, 0, 7, 8}));
    }
    // The drawing holds the layer name in the ANSI code page.
    EXPECT_NE(FileText(kJob).find(text::WideToAnsi(layerName)), std::string::npos);
}

TEST_F(DxfJob, drawings_of_other_writers_open_as_jobs_as_ezdxf_reads_them) {
    struct Expected {
        std::string layer;
        std::vector<double> first; // the first coordinate ezdxf gives
        int kind;
    };
    // From r12.dxf.json and r2000.dxf.json (ezdxf's reading): points, lines and polylines.
    for (const char* name : {"r12.dxf", "r2000.dxf", "gdal.dxf", "r12_bin.dxf"}) {
        const std::wstring path = text::AnsiToWide(std::string("\\My Documents\\") + name);
        WriteText(path, dxftest::Fixture(name));
        DxfMap map(path);
        ASSERT_EQ(map.Open(path), 1) << name;
        const std::string json =
            dxftest::Fixture(std::string(name) == "r12_bin.dxf" ? "r12.dxf.json" : std::string(name) + ".json");
        // Every layer ezdxf lists is a job layer.
        size_t at = json.find("\"layers\"");
        ASSERT_NE(at, std::string::npos);
        const std::string layers = json.substr(at, json.find(']', at) - at);
        // Walks the quoted names without a JSON parser. The key "layers" with its quotes takes
        // positions 0 to 7, so the search from 9 lands on the first name's opening quote. Each
        // step finds the closing quote and then the next opening one. This works as long as no
        // layer name contains a quote or ']'.
        for (size_t q = layers.find('"', 9); q != std::string::npos;
             q = layers.find('"', layers.find('"', q + 1) + 1)) {
            const std::string layer = layers.substr(q + 1, layers.find('"', q + 1) - q - 1);
            if (layer == "Defpoints" && dxftest::Fixture(name).find("Defpoints") == std::string::npos)
                continue; // ezdxf adds this layer itself
            bool found = false;
            for (const std::wstring& n : LayerNames(map))
                found = found || text::WideToAnsi(n) == layer;
            EXPECT_TRUE(found) << name << " layer " << layer;
        }
        // Each job layer's extent holds every feature's first point, and the kinds are known ones.
        int features = 0;
        for (int i = 0; i < map.GetVectorLayerCount(); ++i) {
            DxfStorage* s = map.GetStorage(i);
            double e[4];
            s->GetExtent(e);
            for (int f = 0; f < s->GetFeatureCount(); ++f, ++features) {
                EXPECT_GE(s->GetFeatureKind(f), 1);
                EXPECT_LE(s->GetFeatureKind(f), 3);
                MapPoint p;
                ASSERT_EQ(s->GetPoint(f, p), 1) << name;
                // The slack of 1e-9 allows for rounding only. A feature missing from its layer's
                // extent, for example because the extent was not widened while reading, fails
                // here.
                EXPECT_TRUE(p.x >= e[0] - 1e-9 && p.x <= e[2] + 1e-9 && p.y >= e[1] - 1e-9 && p.y <= e[3] + 1e-9)
                    << name << " layer " << i << " feature " << f;
            }
        }
        // Without this check a drawing from which nothing was read would pass, since the loop
        // above would have no feature to test.
        EXPECT_GT(features, 0) << name;
    }
}

TEST_F(DxfJob, save_as_copies_layers_fields_and_display_settings_without_features) {
    DxfMap map(kJob);
    ASSERT_EQ(map.Save(kJob), 1);
    DxfStorage& trees = NewLayer(map, L"Trees", {L"Name", L"Code"});
    ASSERT_EQ(trees.AddPoint({1, 2, 3}, Values{L"Oak"}.slots, nullptr), 1);
    static_cast<VectorLayer*>(map.GetVectorLayer(0))->colorIndex = 4;
    NewLayer(map, L"Roads");
    const std::wstring other = L"\\My Documents\\other.dxf";
    DxfMap target(other);
    // The target is saved as an empty job before the copy, so SaveAs adds layers to a job that
    // already has its own drawing and schema on disk.
    ASSERT_EQ(target.Save(other), 1);
    ASSERT_EQ(map.SaveAs(other, target, false), 1);
    EXPECT_EQ(LayerNames(target), (WStrings{L"Trees", L"Roads"}));
    EXPECT_EQ(FieldNames(*target.GetStorage(0)), (WStrings{L"Name", L"Code"}));
    // The source layer holds one point, so the zero shows that SaveAs copies the layer's structure
    // only.
    EXPECT_EQ(target.GetStorage(0)->GetFeatureCount(), 0);
    EXPECT_EQ(static_cast<VectorLayer*>(target.GetVectorLayer(0))->colorIndex, 4);
    // A target that already holds the layer refuses it, and so does the copy.
    EXPECT_EQ(map.SaveAs(other, target, false), 0);
}

TEST_F(DxfJob, a_binary_job_with_a_blank_layer_name_opens_again_after_logging_a_point) {
    // The ASCII save carries a name of blanks alone exactly: its features stay on their layer.
    using dxftest::Bytes;
    // In this binary form a group code is one byte and a text ends with a zero byte, so "\0\0" is
    // the end of one text followed by group code 0. The literal is split after "\x02" because the
    // E of ENTITIES is a hex digit and would be taken into the escape.
    WriteText(kJob, Bytes("AutoCAD Binary DXF\r\n\x1a\0") +
                        Bytes("\0SECTION\0\x02"
                              "ENTITIES\0\0POINT\0\x08 \0") +
                        Bytes("\x0a\0\0\0\0\0\0\x14\x40\x14\0\0\0\0\0\0\x18\x40") /* 10: 5.0, 20: 6.0 */ +
                        Bytes("\0ENDSEC\0\0EOF\0"));
    {
        DxfMap map(kJob);
        ASSERT_EQ(map.Open(kJob), 1);
        DxfStorage* blank = Layer(map, L" ");
        ASSERT_NE(blank, nullptr);
        ASSERT_EQ(blank->GetFeatureCount(), 1);
        ASSERT_EQ(blank->AddPoint({1, 2, 3}, Values{}.slots, nullptr), 1);
    }
    DxfMap reopened(kJob);
    ASSERT_EQ(reopened.Open(kJob), 1);
    DxfStorage* layer = Layer(reopened, L" ");
    ASSERT_NE(layer, nullptr);
    // A blank name must not be treated as a missing one and replaced by the default layer "0", or
    // the features would change their layer at the first save.
    EXPECT_EQ(Layer(reopened, L"0"), nullptr);
    ASSERT_EQ(layer->GetFeatureCount(), 2);
    MapPoint read{}, logged{};
    layer->GetPoint(0, read);
    layer->GetPoint(1, logged);
    EXPECT_EQ((std::vector<double>{read.x, read.y, logged.x, logged.y, logged.z}),
              (std::vector<double>{5, 6, 1, 2, 3}));
}

TEST_F(DxfJob, line_breaks_travel_in_values_and_names_holding_them_are_refused) {
    {
        DxfMap map(kJob);
        ASSERT_EQ(map.Save(kJob), 1);
        // Names: a control character could not come back from the schema, so the job refuses it.
        for (const wchar_t* name : {L"line1\r\nline2", L"tab\there", L"\x7f"})
            EXPECT_EQ(map.OpenLayer(name, true, 1, 1, true), nullptr);
        DxfStorage& notes = NewLayer(map, L" Notes", {L"Text"});
        for (const wchar_t* name : {L"Field\r\n2", L"\n"})
            EXPECT_EQ(notes.AddField(kFieldText, name, 250, 0), 0);
        // A DXF value occupies one line, so a raw CR LF would shift every group after it; control
        // characters have to be written in another form. The texts "b^c" and "^J" hold real
        // carets, which must come back as typed and not be read as the escape of a control
        // character.
        const wchar_t* texts[] = {L"line1\r\nline2", L"a\tb^c", L"^J", L"\x01"};
        for (const wchar_t* text : texts)
            ASSERT_EQ(notes.AddPoint({1, 2, 3}, Values{text}.slots, nullptr), 1);
    }
    DxfMap reopened(kJob);
    ASSERT_EQ(reopened.Open(kJob), 1);
    DxfStorage* notes = Layer(reopened, L" Notes");
    ASSERT_NE(notes, nullptr);
    ASSERT_EQ(notes->GetFeatureCount(), 4);
    EXPECT_EQ(FieldNames(*notes), (WStrings{L"Text"}));
    EXPECT_EQ(ReadValues(*notes, 0), (WStrings{L"line1\r\nline2"}));
    EXPECT_EQ(ReadValues(*notes, 1), (WStrings{L"a\tb^c"}));
    EXPECT_EQ(ReadValues(*notes, 2), (WStrings{L"^J"}));
    EXPECT_EQ(ReadValues(*notes, 3), (WStrings{L"\x01"}));
}

TEST_F(DxfJob, a_stored_feature_goes_to_the_end_of_the_file_and_an_unchanged_job_is_not_written) {
    std::wstring record;
    {
        DxfMap map(kJob);
        // The path is taken while the map exists, because the check that the record is gone comes
        // after the map has been closed.
        record = map.GetTailRecordPath();
        ASSERT_EQ(map.Save(kJob), 1);
        DxfStorage& trees = NewLayer(map, L"Trees", {L"Name"});
        ASSERT_EQ(trees.AddPoint({1, 1, 1}, Values{L"a"}.slots, nullptr), 1);
        const std::string before = FileText(kJob);
        // The last 19 bytes close the ENTITIES section and the file. New entities go in front of
        // them, so everything before that point has to stay byte for byte the same through both
        // stores.
        const std::size_t kept = before.size() - std::strlen("  0\nENDSEC\n  0\nEOF\n");
        auto line = trees.NewLine();
        line->AddPoint({2, 2, 2});
        line->AddPoint({3, 3, 3});
        ASSERT_EQ(trees.AddPoint({4, 4, 4}, Values{L"b"}.slots, nullptr), 1);
        ASSERT_EQ(trees.AddLine(*line, Values{L"c"}.slots), 1);
        const std::string after = FileText(kJob);
        EXPECT_EQ(after.compare(0, kept, before, 0, kept), 0);
        EXPECT_EQ(Types(SectionEntities(after)),
                  (Strings{"INSERT", "ATTRIB", "SEQEND", "POINT", "INSERT", "ATTRIB", "SEQEND", "POINT", "INSERT",
                           "ATTRIB", "SEQEND", "POLYLINE", "VERTEX", "VERTEX", "SEQEND"}));
    }
    // The record of the stores goes with the job's close.
    EXPECT_FALSE(files::FileExists(record));
    // A drawing made elsewhere (other spacing, no side files) opened and closed is left as it was.
    const std::string foreign = "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\nL\n10\n1\n20\n2\n30\n3\n0\nENDSEC\n0\nEOF\n";
    // The initializer list copies the job's text before the loop overwrites the file, so the first
    // pass still works on the drawing written above.
    for (const std::string& job : {FileText(kJob), foreign}) {
        WriteText(kJob, job);
        files::DeleteFile(L"\\My Documents\\site.dfs");
        const bool hasSchema = job != foreign;
        if (hasSchema) {
            // This map brings the schema into being and is closed before the bytes are read below,
            // so that anything its close writes belongs to the expected text.
            DxfMap writer(kJob);
            ASSERT_EQ(writer.Open(kJob), 1);
            ASSERT_EQ(writer.WriteSchema(), 1);
        }
        const std::string schema = FileText(L"\\My Documents\\site.dfs");
        {
            DxfMap map(kJob);
            ASSERT_EQ(map.Open(kJob), 1);
            EXPECT_GE(map.GetStorage(0)->GetFeatureCount(), 1);
        }
        // Comparing bytes is stricter than comparing entities: a foreign drawing rewritten with
        // the same content but padded group codes would fail here.
        EXPECT_EQ(FileText(kJob), job);
        EXPECT_EQ(files::FileExists(L"\\My Documents\\site.dfs"), hasSchema);
        EXPECT_EQ(FileText(L"\\My Documents\\site.dfs"), schema);
    }
}

TEST_F(DxfJob, a_layer_of_a_drawing_made_elsewhere_takes_fields_and_stores_values) {
    // An R12 drawing as other programs write it: a layer table, points without values.
    WriteText(kJob, "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\n0\n70\n0\n62\n7\n6\n"
                    "CONTINUOUS\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n0\n10\n1\n20\n2\n30\n3\n"
                    "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n5\n21\n5\n31\n0\n0\nENDSEC\n0\nEOF\n");
    int before = 0;
    {
        DxfMap map(kJob);
        ASSERT_EQ(map.Open(kJob), 1);
        DxfStorage* layer = map.GetStorage(0);
        ASSERT_NE(layer, nullptr);
        before = layer->GetFeatureCount();
        ASSERT_GT(before, 0);
        // The layer has features but no fields, and none of its features has values. That is what
        // still permits AddField; a layer whose features carry values refuses it.
        ASSERT_EQ(layer->GetFieldCount(), 0);
        for (const wchar_t* field : {L"ID", L"Description"})
            ASSERT_EQ(layer->AddField(kFieldText, field, 250, 0), 1);
        ASSERT_EQ(layer->AddPoint({7, 8, 9}, Values{L"P1", L"kerb"}.slots, nullptr), 1);
        // Once a feature has values, the fields are fixed.
        EXPECT_EQ(layer->AddField(kFieldText, L"Late", 250, 0), 0);
    }
    DxfMap reopened(kJob);
    ASSERT_EQ(reopened.Open(kJob), 1);
    DxfStorage* layer = reopened.GetStorage(0);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetFeatureCount(), before + 1);
    EXPECT_EQ(FieldNames(*layer), (WStrings{L"ID", L"Description"}));
    // The new feature is the last one, so its index equals the count taken before it was stored.
    // That the values are found there also shows that its INSERT was paired with this point and
    // not with one of the older entities.
    EXPECT_EQ(ReadValues(*layer, before), (WStrings{L"P1", L"kerb"}));
    MapPoint p;
    ASSERT_EQ(layer->GetPoint(before, p), 1);
    EXPECT_EQ((std::vector<double>{p.x, p.y, p.z}), (std::vector<double>{7, 8, 9}));
}

TEST_F(DxfJob, a_drawing_with_sections_after_its_entities_takes_new_features_in_place) {
    WriteText(kJob, "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\nL\n10\n1\n20\n2\n30\n3\n0\nENDSEC\n"
                    "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n0\nENDSEC\n0\nEOF\n");
    DxfMap map(kJob);
    ASSERT_EQ(map.Open(kJob), 1);
    DxfStorage* layer = map.GetStorage(0);
    ASSERT_NE(layer, nullptr);
    // The first store rewrites the drawing as this writer makes it; the next go in place.
    ASSERT_EQ(layer->AddPoint({4, 5, 6}, Values{}.slots, nullptr), 1);
    const std::string before = FileText(kJob);
    // Searching for ENDSEC together with the start of OBJECTS finds the end of the ENTITIES
    // section, not the end of an earlier or later one. New entities belong exactly at this
    // position.
    const std::size_t entitiesEnd = before.rfind("  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS");
    ASSERT_NE(entitiesEnd, std::string::npos);
    ASSERT_EQ(layer->AddPoint({7, 8, 9}, Values{}.slots, nullptr), 1);
    const std::string after = FileText(kJob);
    EXPECT_EQ(after.compare(0, entitiesEnd, before, 0, entitiesEnd), 0);
    // The part from ENDSEC to the end of the file has length before.size() - entitiesEnd, and the
    // same number of bytes is taken from the end of the new text. With the unchanged front checked
    // above, only an insertion between the two parts can pass.
    EXPECT_EQ(after.substr(after.size() - (before.size() - entitiesEnd)), before.substr(entitiesEnd));
    EXPECT_EQ(Types(SectionEntities(after)), (Strings{"POINT", "POINT", "POINT"}));
    // HEADER and BLOCKS were not in the drawing read; the first store added them when it wrote the
    // drawing whole. OBJECTS has to be carried along and stay behind the entities.
    EXPECT_EQ(dxfjob::SectionNames(after), (Strings{"HEADER", "BLOCKS", "ENTITIES", "OBJECTS"}));
}
