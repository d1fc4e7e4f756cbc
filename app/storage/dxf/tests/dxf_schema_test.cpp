/*
 * Checks the schema text that a DXF map keeps beside its job: layer and field names must come out
 * as exact lines of XML and come back from them on opening. The tests put the files in place
 * first, open the map by the job path alone, then look at its layers or at the files left behind.
 * A map that is to write a schema is saved under the job path before it gets its layers. The
 * destructor writes the schema once more, so it matters where a map's scope ends when a test opens
 * the job again.
 */
#include "app/storage/dxf/tests/dxf_job_fixture.h"
#include "platform/files/device_root.h"

#include <cstdio>
#include <cstdlib>

using dxfjob::JobTest;
using WStrings = std::vector<std::wstring>;

namespace {

const std::wstring kJob = L"\\My Documents\\site.dxf";
const std::wstring kSchema = L"\\My Documents\\site.dfs";
const std::wstring kTemporary = L"\\My Documents\\site.dft";

// The drawing has no entities, so layers seen after opening can come only from the schema.
const char kEmptyDrawing[] = "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";

} // namespace

class DxfSchema : public JobTest {
protected:
    // Opens the job with the schema text beside an empty drawing.
    std::unique_ptr<DxfMap> OpenWith(const std::string& schema) {
        WriteText(kJob, kEmptyDrawing);
        WriteText(kSchema, schema);
        auto map = std::make_unique<DxfMap>(kJob);
        EXPECT_EQ(map->Open(kJob), 1);
        return map;
    }
};

TEST_F(DxfSchema, writes_one_line_per_element_with_tabs_and_apostrophes) {
    DxfMap map(kJob);
    ASSERT_EQ(map.Save(kJob), 1);
    NewLayer(map, L"Trees", {L"Species", L"Height"});
    NewLayer(map, L"Roads");
    ASSERT_EQ(map.WriteSchema(), 1);
    // Lines end in CR LF except the last, which has no line end. A storage without fields still
    // gets separate start and end tags.
    EXPECT_EQ(FileText(kSchema), "<storages>\r\n"
                                 "\t<storage name='Trees'>\r\n"
                                 "\t\t<attribute name='Species'/>\r\n"
                                 "\t\t<attribute name='Height'/>\r\n"
                                 "\t</storage>\r\n"
                                 "\t<storage name='Roads'>\r\n"
                                 "\t</storage>\r\n"
                                 "</storages>");
    EXPECT_FALSE(files::FileExists(kTemporary));
}

TEST_F(DxfSchema, names_with_references_and_accents_read_back_unchanged) {
    {
        DxfMap map(kJob);
        ASSERT_EQ(map.Save(kJob), 1);
        NewLayer(map, L"a&b<c>'d'", {L"Höhe 'm'", L"x&amp;"});
        ASSERT_EQ(map.WriteSchema(), 1);
    }
    // The ampersand, the less-than sign and the apostrophe that delimits the values are escaped;
    // the greater-than sign stays. A name that already looks escaped gets one more level, so that
    // reading takes off just that one. The ö is written as the single byte F6.
    EXPECT_EQ(FileText(kSchema), "<storages>\r\n\t<storage name='a&amp;b&lt;c>&apos;d&apos;'>\r\n"
                                 "\t\t<attribute name='H\xF6he &apos;m&apos;'/>\r\n"
                                 "\t\t<attribute name='x&amp;amp;'/>\r\n\t</storage>\r\n</storages>");
    DxfMap map(kJob);
    ASSERT_EQ(map.Open(kJob), 1);
    EXPECT_EQ(LayerNames(map), (WStrings{L"a&b<c>'d'"}));
    EXPECT_EQ(FieldNames(*map.GetStorage(0)), (WStrings{L"Höhe 'm'", L"x&amp;"}));
}

TEST_F(DxfSchema, the_walk_stops_at_the_first_child_that_is_no_storage) {
    struct Case {
        const char* label;
        std::string schema;
        WStrings layers;
        WStrings firstFields;
    };
    // A missing name ends the walk, but an empty one is only passed over: the B after it is still
    // opened. Text that is not well-formed yields no layers, even though the start tag of A is
    // complete, and opening the job still succeeds.
    const Case cases[] = {
        {"comment first", "<storages><!-- x --><storage name='A'/></storages>", {}, {}},
        {"other element first", "<storages><layer name='X'/><storage name='A'/></storages>", {}, {}},
        {"other element after", "<storages><storage name='A'/><layer name='X'/><storage name='B'/></storages>",
         {L"A"},
         {}},
        {"storage without name ends it", "<storages><storage name='A'/><storage/><storage name='B'/></storages>",
         {L"A"},
         {}},
        {"a name twice opens once, the first fields stay",
         "<storages><storage name='A'><attribute name='f1'/></storage>"
         "<storage name='A'><attribute name='f2'/></storage><storage name='B'/></storages>",
         {L"A", L"B"},
         {L"f1"}},
        {"attribute without name and other children skipped",
         "<storages><storage name='A'><attribute/><note/><attribute name='f'/><!-- c --></storage></storages>",
         {L"A"},
         {L"f"}},
        {"any root name", "<root><storage name='A'><attribute name='f'/></storage></root>", {L"A"}, {L"f"}},
        {"not well-formed", "<storages><storage name='A'>", {}, {}},
        {"empty storage name", "<storages><storage name=''/><storage name='B'/></storages>", {L"B"}, {}},
    };
    for (const Case& c : cases) {
        // The map of the pass before is gone by now, so its closing write cannot replace the
        // schema text set for this case.
        auto map = OpenWith(c.schema);
        EXPECT_EQ(LayerNames(*map), c.layers) << c.label;
        if (!c.layers.empty()) {
            EXPECT_EQ(FieldNames(*map->GetStorage(0)), c.firstFields) << c.label;
        }
    }
}

TEST_F(DxfSchema, a_left_temporary_schema_is_used_only_without_a_schema) {
    WriteText(kJob, kEmptyDrawing);
    WriteText(kTemporary, "<storages><storage name='FromTemp'/></storages>");
    {
        DxfMap map(kJob);
        ASSERT_EQ(map.Open(kJob), 1);
        EXPECT_EQ(LayerNames(map), (WStrings{L"FromTemp"}));
        // Reading the temporary leaves it in place; it goes only once a proper schema has been
        // written.
        EXPECT_TRUE(files::FileExists(kTemporary));
    }
    // The destructor's write replaced it; a temporary beside a schema is dropped at open.
    EXPECT_FALSE(files::FileExists(kTemporary));
    WriteText(kTemporary, "<storages><storage name='Stale'/></storages>");
    DxfMap map(kJob);
    ASSERT_EQ(map.Open(kJob), 1);
    EXPECT_EQ(LayerNames(map), (WStrings{L"FromTemp"}));
    EXPECT_FALSE(files::FileExists(kTemporary));
}

TEST_F(DxfSchema, xmllint_accepts_what_we_write) {
    if (std::system("command -v xmllint > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    DxfMap map(kJob);
    ASSERT_EQ(map.Save(kJob), 1);
    std::string host;
    ASSERT_TRUE(files::ToHostPath(kSchema, host));
    // Save alone has already left a schema without layers, and that must be well-formed too. The
    // outside program needs the host path, not the device path.
    EXPECT_EQ(std::system(("xmllint --noout '" + host + "'").c_str()), 0);
    NewLayer(map, L"Trees & 'shrubs' <1>", {L"Name", L"a&b", L"it's"});
    NewLayer(map, L"Roads");
    ASSERT_EQ(map.WriteSchema(), 1);
    EXPECT_EQ(std::system(("xmllint --noout '" + host + "'").c_str()), 0);
}
