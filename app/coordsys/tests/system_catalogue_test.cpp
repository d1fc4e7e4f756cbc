/*
 * Checks how a list of coordinate systems is built from the built-in default, a delivered file, a
 * user file and the job's own system, and how a saved system gets back into the user file. The
 * catalogue tests prepare entries with `Compound`, which writes a complete system text around a
 * name, a datum and an optional projection. Most file tests write their lists under a temporary
 * root, open a catalogue on them and compare the names in list order. The rest cover the limits of
 * list lines and the entries made from geoid files.
 */
#include "app/coordsys/system_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/coordsys/geoid_list.h"
#include "app/coordsys/system_list_file.h"
#include "app/coordsys/system_names.h"
#include "platform/files/device_folders.h"
#include "platform/files/tests/temp_root.h"

namespace coordsys {
namespace {

// A compound system line: geographic without a projection, else projected.
std::wstring Compound(const std::wstring& name, const std::wstring& datum, const std::wstring& projection = L"") {
    // The geographic part is built first and a projected system wraps it whole, so the datum name
    // stands in the same kind of text in both forms. The inner names are empty and only the
    // outermost one carries `name`.
    std::wstring geographic = L"GEOGCS[\"\",DATUM[\"" + datum +
                              L"\",SPHEROID[\"International 1924\",6378388,297] ,TOWGS84[-87,-98,-121,0,0,0,0]],"
                              L"PRIMEM[\"Greenwich\",0],UNIT[\"Radians\",1],AXIS[\"Long\",East],AXIS[\"Lat\",North]]";
    std::wstring head = projection.empty()
                            ? geographic
                            : L"PROJCS[\"\"," + geographic + L",PROJECTION[\"" + projection +
                                  L"\"],PARAMETER[\"central_meridian\",3],UNIT[\"Meters\",1],AXIS[\"East\",East],"
                                  L"AXIS[\"North\",North]]";
    return L"COMPD_CS[\"" + name + L"\"," + head +
           L",VERT_CS[\"\",VERT_DATUM[\"Ellipsoid\",2002],UNIT[\"Meters\",1],AXIS[\"Height\",Up]]]";
}

// A full name has the levels group, datum and projection, and missing ones are filled in from the
// system's own text: "Switzerland" on CH1903 becomes "Switzerland/CH1903". A suffix such as "~2"
// is cut, and a name that already has its three levels stays. The flag matters for an entry
// without a name, which becomes USER only when it does not come from a list.
TEST(SystemCatalogue, normalising_writes_datum_and_projection_into_compound_names) {
    const struct {
        std::wstring wkt;
        bool fromList;
        std::wstring name; // empty: the entry is dropped
    } rows[] = {
        {Compound(L"Switzerland", L"CH1903"), true, L"Switzerland/CH1903"},
        {Compound(L"Norway/NGO 1948", L"NGO 1948", L"Transverse_Mercator"), true,
         L"Norway/NGO 1948/Transverse_Mercator"},
        {Compound(L"Norway/NGO 1948", L"NGO 1948", L"Mercator_1SP"), true, L""},
        {Compound(L"Sweden/RT90~2", L"RT90"), false, L"Sweden/RT90"},
        {Compound(L"", L"ED50", L"Transverse_Mercator"), false, L"USER/ED50/Transverse_Mercator"},
        {Compound(L"", L"ED50"), false, L"USER/ED50"},
        {Compound(L"UTM/WGS 84/UTM zone 31N", L"WGS 84", L"Transverse_Mercator"), true, L"UTM/WGS 84/UTM zone 31N"},
    };
    for (const auto& row : rows) {
        SystemCatalogue catalogue;
        // `Work` hands out the entry itself, which normalising then rewrites in place.
        catalogue.Work() = row.wkt;
        catalogue.NormaliseListEntry(row.fromList);
        // A dropped entry leaves an empty text, whose name is empty too, so one comparison serves
        // both outcomes.
        EXPECT_EQ(GetSystemName(catalogue.Work()), row.name) << GetSystemName(row.wkt);
        if (!row.name.empty()) {
            // The name is only the first quoted text, so this also makes sure that it still
            // belongs to the compound system and not to an inner part.
            EXPECT_NE(catalogue.Work().find(L"COMPD_CS[\"" + row.name + L"\""), std::wstring::npos);
        }
    }
    // A list line without a name stays as it is; the job's own system is named USER.
    SystemCatalogue catalogue;
    catalogue.Work() = Compound(L"", L"ED50");
    catalogue.NormaliseListEntry(true);
    EXPECT_EQ(catalogue.Work(), Compound(L"", L"ED50"));
    // A bare projected system keeps its text, but an unknown class is still dropped.
    catalogue.Work() = L"PROJCS[\"Other\",GEOGCS[\"\",DATUM[\"D\",SPHEROID[\"S\",1,2]]],PROJECTION[\"Polyconic\"]]";
    catalogue.NormaliseListEntry(true);
    EXPECT_TRUE(catalogue.Work().empty());
}

class SystemListFiles : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        std::filesystem::create_directories(Host("Program Files/Veltra Field"));
    }
    // Each character is narrowed to one byte, so the lines must be plain ASCII. Each is ended with
    // a semicolon and a line feed, the form that saving is expected to write as well.
    void WriteList(const char* file, const std::vector<std::wstring>& lines) {
        std::string bytes;
        for (const auto& line : lines)
            bytes += std::string(line.begin(), line.end()) + ";\n";
        WriteHost(std::string("Program Files/Veltra Field/") + file, bytes);
    }
    // The job's system is set before the files are read, so the finished list can include it. An
    // empty text means no job system and adds no entry. Either file may be absent: the saving test
    // has no delivered list at all.
    SystemCatalogue Open(const std::wstring& incoming) {
        SystemCatalogue catalogue;
        catalogue.SetIncoming(incoming);
        catalogue.Load(files::PredefinedSystemsFile(), files::UserSystemsFile());
        return catalogue;
    }
    std::vector<std::wstring> Names(const SystemCatalogue& catalogue) {
        std::vector<std::wstring> names;
        for (const auto& wkt : catalogue.List())
            names.push_back(GetSystemName(wkt));
        return names;
    }
};

TEST_F(SystemListFiles, lines_lose_their_terminator_however_the_file_ends) {
    const std::string longLine(2047, 'x'); // with its line feed one byte over
    // The empty third line stays as an empty entry, while the overlong one vanishes without
    // stopping the reading, so C still follows.
    const std::vector<std::wstring> lines = SplitListLines("A;\nB;\r\n\n" + longLine + "\nC;");
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"A", L"B", L"", L"C"}));
    // A line may take 2047 bytes with its line feed. Here 2045 letters, the semicolon and the feed
    // just fit. Without an ending the feed is counted all the same, so 2047 letters are one too
    // many and 2046 fit.
    EXPECT_EQ(SplitListLines(std::string(2045, 'y') + ";\n").size(), 1u);
    EXPECT_TRUE(SplitListLines("").empty());
    EXPECT_TRUE(SplitListLines(std::string(2047, 'z')).empty()); // unterminated, measured as if ended
    EXPECT_EQ(SplitListLines(std::string(2046, 'z')).size(), 1u);
}

// WGS 84 comes from neither file and always leads. The delivered "X/D" entry is missing from each
// expected list because its projection class is not accepted, and "Switzerland" appears with its
// datum added.
TEST_F(SystemListFiles, list_holds_default_files_and_an_unlisted_job_system) {
    WriteList("Predefined.csl", {Compound(L"Switzerland", L"CH1903"), Compound(L"X/D", L"D", L"Mercator_1SP"),
                                 Compound(L"Sweden/RT90/RT90 2.5 gon V", L"RT90", L"Transverse_Mercator")});
    WriteList("User.csl", {Compound(L"USER/ED50", L"ED50")});
    const struct {
        std::wstring incoming;
        std::vector<std::wstring> names;
    } rows[] = {
        // Listed by name after the unique-name suffix is cut: not appended.
        {Compound(L"Sweden/RT90/RT90 2.5 gon V~2", L"RT90", L"Transverse_Mercator"),
         {L"WGS 84", L"Switzerland/CH1903", L"Sweden/RT90/RT90 2.5 gon V", L"USER/ED50"}},
        // A geographic system counts as listed when a delivered system of its group and datum is.
        {Compound(L"Sweden/RT90", L"RT90"),
         {L"WGS 84", L"Switzerland/CH1903", L"Sweden/RT90/RT90 2.5 gon V", L"USER/ED50"}},
        // ... but not through the user list.
        {Compound(L"USER/ED50/Transverse_Mercator", L"ED50", L"Transverse_Mercator"),
         {L"WGS 84", L"Switzerland/CH1903", L"Sweden/RT90/RT90 2.5 gon V", L"USER/ED50",
          L"USER/ED50/Transverse_Mercator"}},
        {kDefaultSystemWkt, {L"WGS 84", L"Switzerland/CH1903", L"Sweden/RT90/RT90 2.5 gon V", L"USER/ED50"}},
        {L"", {L"WGS 84", L"Switzerland/CH1903", L"Sweden/RT90/RT90 2.5 gon V", L"USER/ED50"}},
    };
    for (const auto& row : rows) {
        const SystemCatalogue catalogue = Open(row.incoming);
        EXPECT_EQ(Names(catalogue), row.names) << GetSystemName(row.incoming);
        EXPECT_EQ(catalogue.DefaultIndex(), 0);
    }
}

// An entry of the same name is replaced where it stands, even if its datum text changed, as with
// OSGB to OSGB 1936. A new projected system goes in front of the geographic one on its datum.
// Anything else goes to the end.
TEST_F(SystemListFiles, saving_replaces_inserts_before_its_datum_or_appends) {
    const std::wstring geographic = Compound(L"USER/ED50", L"ED50");
    const std::wstring other = Compound(L"USER/OSGB", L"OSGB");
    const std::wstring projected = Compound(L"USER/ED50/Transverse_Mercator", L"ED50", L"Transverse_Mercator");
    const std::wstring edited = Compound(L"USER/OSGB", L"OSGB 1936");
    const struct {
        std::vector<std::wstring> before;
        std::wstring saved;
        std::vector<std::wstring> after;
        bool wasEmpty;
    } rows[] = {
        {{other, geographic}, projected, {other, projected, geographic}, false},
        {{other}, geographic, {other, geographic}, false},
        {{other, geographic}, edited, {edited, geographic}, false},
        {{}, projected, {projected}, true},
    };
    for (const auto& row : rows) {
        // Removes what the previous row saved. The row with nothing before it therefore starts
        // without a user file, and saving has to create one.
        std::filesystem::remove(Host("Program Files/Veltra Field/User.csl"));
        if (!row.before.empty())
            WriteList("User.csl", row.before);
        SystemCatalogue catalogue = Open(L"");
        bool wasEmpty = false;
        ASSERT_TRUE(catalogue.SaveUserSystem(row.saved, wasEmpty));
        EXPECT_EQ(wasEmpty, row.wasEmpty);
        std::vector<std::wstring> lines;
        ASSERT_TRUE(ReadListFile(files::UserSystemsFile(), lines));
        EXPECT_EQ(lines, row.after);
        // The in-memory list follows the file.
        std::vector<std::wstring> expected{L"WGS 84"};
        for (const auto& line : row.after)
            expected.push_back(GetSystemName(line));
        EXPECT_EQ(Names(catalogue), expected);
    }
    // These are the bytes of the last row, a file written by saving alone, so the line ending is
    // the catalogue's own and not the one from `WriteList`.
    const std::string bytes = ReadHost("Program Files/Veltra Field/User.csl");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), ";\n");
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
}

// The job's system is in no file at first and is appended on opening. Saving it gives the user
// list an entry of the same name, which must take the place of the appended one instead of showing
// it twice.
TEST_F(SystemListFiles, a_saved_job_system_replaces_its_appended_entry) {
    const std::wstring job = Compound(L"USER/HD72", L"HD72");
    SystemCatalogue catalogue = Open(job);
    EXPECT_EQ(Names(catalogue), (std::vector<std::wstring>{L"WGS 84", L"USER/HD72"}));
    bool wasEmpty = false;
    ASSERT_TRUE(catalogue.SaveUserSystem(job, wasEmpty));
    EXPECT_TRUE(wasEmpty);
    EXPECT_EQ(Names(catalogue), (std::vector<std::wstring>{L"WGS 84", L"USER/HD72"}));
}

TEST_F(SystemListFiles, geoid_files_name_the_geoid_entries) {
    std::filesystem::create_directories(Host("Program Files/Geoids Data"));
    WriteHost("Program Files/Geoids Data/Geoid1.geo", "g");
    WriteHost("Program Files/Geoids Data/geoid2.GEO", "g");
    WriteHost("Program Files/Geoids Data/notes.txt", "n");
    EXPECT_EQ(GeoidFileEntries(), (std::vector<std::wstring>{L"Geoid1", L"geoid2"}));
    // The extension is cut as often as it occurs, but only when written wholly in small or wholly
    // in capital letters. A mixed "c.Geo" keeps it.
    EXPECT_EQ(GeoidEntryName(L"a.geo.geo"), L"a");
    EXPECT_EQ(GeoidEntryName(L"B.GEO"), L"B");
    EXPECT_EQ(GeoidEntryName(L"c.Geo"), L"c.Geo");
}

} // namespace
} // namespace coordsys
