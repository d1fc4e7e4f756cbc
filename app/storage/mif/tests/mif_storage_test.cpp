// The MIF layer storage: its two states with the side file, appends, rewrites and their
// recovery, values of every column type, vertex budgets, and its line.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cfloat>
#include <csignal>
#include <cstring>

#include "app/receiver/position/job_coord_system.h"
#include "app/storage/mif/mif_feature_list.h"
#include "app/storage/mif/mif_line.h"
#include "app/storage/mif/mif_storage.h"
#include "app/storage/mif/tests/mif_test_support.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/files/file_ops.h"

namespace {

// Drives the storage, its line and its feature list directly, and checks both their answers and
// the bytes on disk. A test either creates a layer, sets the system, adds the fields and then
// features, or writes a pair by hand and opens it. Before its first feature a layer is an empty
// pair with its definition in a .geomif file; the first feature turns that into a .mif header, and
// deleting the last one turns it back. Where a second storage object opens the same files, it
// shows what is on disk and not what the first one remembers.
const std::wstring kWgs84 = L"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
                            L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],"
                            L"AXIS[\"Long\",EAST],AXIS[\"Lat\",NORTH]]";
// Built from kWgs84, which must stay above it: constants of one source are initialised in the
// order they are written. Its length enters the expected size of the side file.
const std::wstring kUtm33 = L"PROJCS[\"WGS 84 / UTM zone 33N\"," + kWgs84 +
                            L",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
                            L"PARAMETER[\"central_meridian\",15],PARAMETER[\"scale_factor\",0.9996],"
                            L"PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],"
                            L"UNIT[\"Meters\",1],AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";

class MifStorageTest : public MifDeviceTest {
protected:
    void SetUp() override {
        MifDeviceTest::SetUp();
        ASSERT_TRUE(files::CreateFolders(files::ProgramFolder()));
        KRAVStartLibrary(root_.c_str(), files::kProgramFile);
    }

    // Gives a line at height 0 that the caller owns. Nothing is closed here, so an area needs its
    // first point repeated at the end of the list.
    static std::unique_ptr<MifLine> LineOf(const std::vector<std::pair<double, double>>& points) {
        auto line = std::make_unique<MifLine>();
        for (const auto& p : points)
            line->AddPoint(MapPoint{p.first, p.second, 0});
        return line;
    }
    // A created line layer with a Name and a Height field.
    void CreateNamedLayer(MifStorage& storage) {
        // The system has to come before the fields, as AddField refuses without one. Name becomes
        // slot 0 and Height slot 1, the two slots that Values fills.
        ASSERT_EQ(storage.Create(kGeometryLine, 0), 1);
        storage.SetCoordinateSystem(kUtm33);
        ASSERT_EQ(storage.AddField(kFieldText, L"Name", 20, 0), 1);
        ASSERT_EQ(storage.AddField(kFieldNumeric, L"Height", 10, 3), 1);
    }
    // Returns one static array, so a second call overwrites what the first one gave. Use the
    // result before calling again, and do not keep two of them.
    static AttributeValues& Values(const std::wstring& name, double height) {
        static AttributeValues values;
        // Clears the slots beyond the two set here as well, so nothing of an earlier call or of a
        // longer name remains.
        std::memset(static_cast<void*>(values), 0, sizeof values);
        SetAttributeText(values[0], name);
        values[1].number = height;
        return values;
    }
};

TEST_F(MifStorageTest, CreatedLayerWaitsInItsSideFileUntilTheFirstFeature) {
    MifStorage storage(L"roads.mif");
    CreateNamedLayer(storage);
    const size_t n = kUtm33.size();
    EXPECT_EQ(Size("roads.mif"), 0u);
    EXPECT_EQ(Size("roads.mid"), 0u);
    // 8 bytes come first, then the system text at one byte a character, then 520 bytes for each of
    // the two fields, together 1040.
    ASSERT_EQ(Size("roads.geomif"), 8 + n + 1040);
    const std::string side = Read("roads.geomif");
    // Create writes the first four bytes and the system adds its length in the next four, low byte
    // first. The explicit sizes are needed because these strings contain zero bytes.
    EXPECT_EQ(side.substr(0, 8), std::string("\x02\0\0\0", 4) + std::string(1, static_cast<char>(n & 0xff)) +
                                     std::string(1, static_cast<char>(n >> 8)) + std::string(2, '\0'));
    // Field names take two bytes a character, unlike the system text before them.
    EXPECT_EQ(side.substr(8 + n, 10), std::string("N\0a\0m\0e\0\0\0", 10));
    // A field entry has 508 bytes for the name and then three four-byte numbers: type, width and
    // decimals. Here they are 1, 20 (0x14) and 0.
    EXPECT_EQ(side.substr(8 + n + 508, 12), std::string("\x01\0\0\0\x14\0\0\0\0\0\0\0", 12));
    // The second entry starts 520 bytes on. Its numbers are 4, 10 and 3, for the numeric type with
    // width 10 and three decimals.
    EXPECT_EQ(side.substr(8 + n + 520 + 508, 12), std::string("\x04\0\0\0\x0a\0\0\0\x03\0\0\0", 12));
    EXPECT_EQ(storage.GetFeatureCount(), 0);
    MapPoint point;
    EXPECT_EQ(storage.GetPoint(0, point), 0);

    // Opening the created layer finds it as it was left.
    MifStorage again(L"roads.mif");
    ASSERT_EQ(again.Open(), 1);
    EXPECT_EQ(again.GetFieldCount(), 2);
    EXPECT_EQ(again.GetCoordinateSystem(), kUtm33);
    EXPECT_EQ(again.GetFieldType(1), kFieldNumeric);

    auto line = LineOf({{500000, 0}, {500010, 5}, {500020, 0}});
    // The first feature moves the definition into the .mif header, and the side file goes away.
    ASSERT_EQ(storage.AddLine(*line, Values(L"Main", 12.5)), 1);
    EXPECT_FALSE(Exists("roads.geomif"));
    const std::string mif = Read("roads.mif");
    EXPECT_NE(mif.find("Columns 2\r\n  Name Char(20)\r\n  Height Decimal(10,3)\r\nData\r\n"), std::string::npos);
    // The extent grows with the feature, after its header: without SetExtent no bounds.
    EXPECT_NE(mif.find("CoordSys Earth Projection 8, 104, \"m\", 15, 0, 0.9996, 500000, 0\r\n"), std::string::npos)
        << mif;
    // The text is quoted and the number is set to the right in its ten characters: "12.500" has
    // six, so four blanks come before it.
    EXPECT_EQ(Read("roads.mid"), "\"Main\",    12.500\r\n");
}

// A layer without a system takes no fields, and an empty system text counts as none. Features can
// still be added to it.
TEST_F(MifStorageTest, FieldsNeedTheSystemFirst) {
    MifStorage before(L"a.mif");
    ASSERT_EQ(before.Create(kGeometryPoint, 0), 1);
    EXPECT_EQ(before.AddField(kFieldText, L"Name", 20, 0), 0);
    EXPECT_EQ(Size("a.geomif"), 4u);
    before.SetCoordinateSystem(L"");
    EXPECT_EQ(before.AddField(kFieldText, L"Name", 20, 0), 0);
    EXPECT_EQ(before.GetFieldCount(), 0);
    // Setting the empty text added its length, zero, to the four bytes from Create. The refused
    // field left nothing.
    EXPECT_EQ(Size("a.geomif"), 8u);
    EXPECT_EQ(before.AddField(kFieldDateTime, L"When", 20, 0), 0);

    // Without fields the first feature brings NDX.
    ASSERT_EQ(before.AddPoint(MapPoint{1, 2, 3}, nullptr, nullptr), 1);
    MifStorage after(L"a.mif");
    ASSERT_EQ(after.Open(), 1);
    ASSERT_EQ(after.GetFieldCount(), 1);
    wchar_t name[8];
    EXPECT_STREQ(after.GetFieldName(0, name, 8), L"NDX");
    EXPECT_EQ(after.GetFieldType(0), kFieldNumeric);
    EXPECT_EQ(after.GetFieldWidth(0), 10);
    // An empty system writes no CoordSys line at all.
    EXPECT_EQ(Read("a.mif").find("CoordSys"), std::string::npos);
    MapPoint point;
    ASSERT_EQ(after.GetPoint(0, point), 1);
    EXPECT_EQ(point.x, 1);
    // The height 3 given to AddPoint is not stored, so the point comes back with 0.
    EXPECT_EQ(point.z, 0);
}

// The kind follows from the vertices and not from the kind the layer was created with.
TEST_F(MifStorageTest, LinesClosedOnTheirFirstPointAreAreas) {
    struct Case {
        std::vector<std::pair<double, double>> points;
        int result, kind;
        const char* object;
    };
    // One vertex returning to the first makes an area, even in the second case, whose ring
    // encloses nothing. An open line of two vertices is written as "Line", a longer one as "Pline"
    // with its count, and a single vertex is refused.
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 1, kGeometryArea, "Region 1"},
        {{{0, 0}, {1, 0}, {0, 0}}, 1, kGeometryArea, "Region 1"},
        {{{0, 0}, {1, 0}}, 1, kGeometryLine, "Line 0 0 1 0"},
        {{{0, 0}, {1, 0}, {1, 1}}, 1, kGeometryLine, "Pline 3"},
        {{{0, 0}}, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        MifStorage storage(L"k.mif");
        // The same name is used in every round, so Create must start afresh over the pair of the
        // round before.
        ASSERT_EQ(storage.Create(kGeometryLine, 0), 1);
        auto line = LineOf(c.points);
        ASSERT_EQ(storage.AddLine(*line, nullptr), c.result);
        if (c.result == 0) {
            EXPECT_EQ(storage.GetFeatureCount(), 0);
            continue;
        }
        EXPECT_EQ(storage.GetFeatureKind(0), c.kind);
        // The empty line after "Data" ties the match to the first object of the file.
        EXPECT_NE(Read("k.mif").find(std::string("Data\r\n\r\n") + c.object + "\r\n"), std::string::npos);
    }
}

TEST_F(MifStorageTest, DeletingTheLastFeatureMakesACreatedLayerAgain) {
    MifStorage storage(L"d.mif");
    CreateNamedLayer(storage);
    auto line = LineOf({{0, 0}, {1, 1}});
    ASSERT_EQ(storage.AddLine(*line, Values(L"x", 1)), 1);
    ASSERT_EQ(storage.DeleteFeature(0), 1);
    EXPECT_EQ(storage.GetFeatureCount(), 0);
    EXPECT_EQ(Size("d.mif"), 0u);
    EXPECT_EQ(Size("d.mid"), 0u);
    // The same size as for a layer just created, so the system and both fields went back into the
    // side file.
    EXPECT_EQ(Size("d.geomif"), 8 + kUtm33.size() + 1040);
    // The delete works through a temporary pair, which must not stay behind.
    EXPECT_FALSE(Exists("dTEMP.mif") || Exists("dTEMP.mid"));
    // A layer created for lines takes a point as well. The columns in the header written for it
    // come from the restored side file.
    ASSERT_EQ(storage.AddPoint(MapPoint{5, 6, 0}, Values(L"y", 2), nullptr), 1);
    EXPECT_NE(Read("d.mif").find("  Height Decimal(10,3)\r\nData\r\n\r\nPoint 5 6\r\n"), std::string::npos);
}

// An attribute change forms one record anew and copies the others. The header, the symbol clause
// and the first record must stay byte for byte.
TEST_F(MifStorageTest, RewriteKeepsThePairsHeaderObjectsAndOtherRecords) {
    const std::string mif =
        Crlf({"Version 300", "Charset \"WindowsLatin1\"", "Delimiter \"\t\"", "Columns 3", "  Name Char(20)",
              "  Day Date", "  Done Logical", "Data", "", "Point 1 1", "    Symbol (35,255,12)", "Point 2 2"});
    Write("t.mif", mif);
    // The first name has doubled quotes and a tab inside its quotes, so a reader that simply
    // splits at tabs would get it wrong.
    Write("t.mid", Crlf({"\"q \"\"x\"\"\t y\"\t\"20240115\"\t\"T\"", "\"b\"\t\"19991231\"\t\"F\""}));
    MifStorage storage(L"t.mif");
    ASSERT_EQ(storage.Open(), 1);
    // The delimiter comes from the pair's own header and must be the same after the rewrite, or
    // the old records could no longer be split.
    EXPECT_EQ(storage.GetDelimiter(), L"\t");
    AttributeValues values;
    ASSERT_EQ(storage.ReadAttributes(0, values, nullptr), 1);
    EXPECT_STREQ(values[0].text, L"q \"x\"\t y");
    EXPECT_EQ(values[1].date[0], 15);
    EXPECT_EQ(values[1].date[1], 1);
    EXPECT_EQ(values[1].date[2], 2024);
    EXPECT_EQ(values[2].logical, 1);
    ASSERT_EQ(storage.ReadAttributes(1, values, nullptr), 1);
    EXPECT_EQ(values[2].logical, 0);
    SetAttributeText(values[0], L"c, \"d\"");
    ASSERT_EQ(storage.WriteAttributes(1, values), 1);
    EXPECT_EQ(storage.GetDelimiter(), L"\t");
    // The copied record keeps its "T", while the record formed anew has "0" where "F" stood. Both
    // forms are read as logical values.
    EXPECT_EQ(Read("t.mid"),
              Crlf({"\"q \"\"x\"\"\t y\"\t\"20240115\"\t\"T\"", "\"c, \"\"d\"\"\"\t\"19991231\"\t\"0\""}));
    ASSERT_EQ(storage.ReadAttributes(1, values, nullptr), 1);
    EXPECT_STREQ(values[0].text, L"c, \"d\"");
    EXPECT_EQ(values[1].date[2], 1999);
    // The first record is read again to show that the positions of the records still fit after the
    // rewrite.
    ASSERT_EQ(storage.ReadAttributes(0, values, nullptr), 1);
    EXPECT_STREQ(values[0].text, L"q \"x\"\t y");
    EXPECT_EQ(Read("t.mif"), mif);
}

// The first half shows that a delete copies the remaining record unread, the second half that
// numbers keep their value when a record is formed anew.
TEST_F(MifStorageTest, ValuesOfEveryColumnTypeSurviveARewrite) {
    Write("v.mif",
          Crlf({"Version 300", "Delimiter \",\"", "Columns 6", "  I Integer", "  S SmallInt", "  D Decimal(8,2)",
                "  F Float", "  C Char(5)", "  X Date", "Data", "", "Point 1 1", "Point 2 2"}));
    Write("v.mid", Crlf({"-12,7,  123.45,0.1000000000000000055511151231257827,\"\",", "1,2,3,4,\"e\",\"20000229\""}));
    MifStorage storage(L"v.mif");
    ASSERT_EQ(storage.Open(), 1);
    ASSERT_EQ(storage.DeleteFeature(1), 1);
    // The padding of 123.45, the long fraction and the empty date are as they were, so the record
    // was copied and not formatted again.
    EXPECT_EQ(Read("v.mid"), "-12,7,  123.45,0.1000000000000000055511151231257827,\"\",\r\n");
    AttributeValues values;
    ASSERT_EQ(storage.ReadAttributes(0, values, nullptr), 1);
    EXPECT_EQ(values[0].number, -12);
    EXPECT_EQ(values[2].number, 123.45);
    EXPECT_EQ(values[3].number, 0.1);
    // One third has no finite decimal form. It comes back equal only if the Float column is
    // written with enough digits.
    values[3].number = 1.0 / 3.0;
    AttributeValues back;
    // A whole number beyond its column is refused, not written as another number.
    for (const double wide : {1e300, 2147483648.0, -2147483649.0}) {
        // The last two lie one step outside the Integer range, which runs from -2147483648 to
        // 2147483647. After a refusal the old record must still be there.
        values[0].number = wide;
        EXPECT_EQ(storage.WriteAttributes(0, values), 0) << wide;
        ASSERT_EQ(storage.ReadAttributes(0, back, nullptr), 1);
        EXPECT_EQ(back[0].number, -12);
    }
    // One more than a SmallInt holds. The Integer beside it is at its largest allowed value, so
    // the refusal comes from this column.
    values[1].number = 32768;
    values[0].number = 2147483647;
    EXPECT_EQ(storage.WriteAttributes(0, values), 0);
    // The lowest SmallInt is still accepted, so the limit itself belongs to the range.
    values[1].number = -32768;
    ASSERT_EQ(storage.WriteAttributes(0, values), 1);
    ASSERT_EQ(storage.ReadAttributes(0, back, nullptr), 1);
    EXPECT_EQ(back[3].number, 1.0 / 3.0);
    EXPECT_EQ(back[0].number, 2147483647);
    EXPECT_EQ(back[1].number, -32768);
}

// Types without a slot of their own are handed out as text, and a rewrite must not change their
// type in the header.
TEST_F(MifStorageTest, ColumnsOfOtherTypesAreCarriedAsText) {
    const std::string header = Crlf({"Version 1520", "Delimiter \",\"", "Columns 4", "  When DateTime", "  At Time",
                                     "  Big LargeInt", "  N Integer", "Data", "", "Point 1 1", "Point 2 2"});
    Write("x.mif", header);
    // The second record has two empty columns and the lowest 64-bit number. It is not edited and
    // must come through unchanged.
    Write("x.mid", Crlf({"20201231235959123,235959123,123456789012345678,1", ",,-9223372036854775808,2"}));
    MifStorage storage(L"x.mif");
    ASSERT_EQ(storage.Open(), 1);
    ASSERT_EQ(storage.GetFieldCount(), 4);
    AttributeValues values;
    ASSERT_EQ(storage.ReadAttributes(0, values, nullptr), 1);
    // The LargeInt has 18 digits. A double cannot hold every whole number of that size, while as
    // text no digit is lost.
    const wchar_t* const read[] = {L"20201231235959123", L"235959123", L"123456789012345678"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(storage.GetFieldType(k), kFieldText) << k;
        EXPECT_EQ(std::wstring(values[k].text), read[k]) << k;
    }
    values[3].number = 3;
    ASSERT_EQ(storage.WriteAttributes(0, values), 1);
    EXPECT_EQ(Read("x.mif"), header);
    // The record formed anew has the three carried columns in quotes, as text is written. The
    // other record keeps its form without quotes.
    EXPECT_EQ(Read("x.mid"),
              Crlf({"\"20201231235959123\",\"235959123\",\"123456789012345678\",3", ",,-9223372036854775808,2"}));
}

TEST_F(MifStorageTest, WholeNumbersKeepEveryDigitOfTheirWidth) {
    MifStorage storage(L"w.mif");
    ASSERT_EQ(storage.Create(kGeometryPoint, 0), 1);
    storage.SetCoordinateSystem(kUtm33);
    ASSERT_EQ(storage.AddField(kFieldNumeric, L"Id", 18, 0), 1);
    ASSERT_EQ(storage.AddField(kFieldNumeric, L"Count", 10, 0), 1);
    AttributeValues values{};
    // The nearest double is 123456789012345680, as doubles of this size lie 16 apart. It must be
    // written with all its 18 digits to come back as the same double.
    values[0].number = 123456789012345678.0;
    values[1].number = -2147483648.0;
    ASSERT_EQ(storage.AddPoint(MapPoint{1, 1, 0}, values, nullptr), 1);
    // Without decimals a width of 10 becomes Integer, while a width of 18 needs a Decimal column
    // because an Integer cannot hold such numbers.
    EXPECT_NE(Read("w.mif").find("  Id Decimal(18,0)\r\n  Count Integer\r\n"), std::string::npos);
    AttributeValues back;
    ASSERT_EQ(storage.ReadAttributes(0, back, nullptr), 1);
    EXPECT_EQ(back[0].number, 123456789012345678.0);
    EXPECT_EQ(back[1].number, -2147483648.0);
    // Ten digits beyond the Integer column's range are refused, not cut to it.
    values[1].number = 9999999999.0;
    // The number would fit the ten characters of the width, but it lies above 2147483647. The
    // whole feature is refused, so the count stays at 1.
    EXPECT_EQ(storage.AddPoint(MapPoint{2, 2, 0}, values, nullptr), 0);
    EXPECT_EQ(storage.GetFeatureCount(), 1);
}

TEST_F(MifStorageTest, FieldRanges) {
    Write("r.mif", Crlf({"Version 300", "Columns 5", "  A Decimal(10,3)", "  B Decimal(4,0)", "  C Decimal(2,1)",
                         "  D Integer", "  E Char(3)", "Data", ""}));
    Write("r.mid", "");
    MifStorage storage(L"r.mif");
    ASSERT_EQ(storage.Open(), 1);
    struct Case {
        int field;
        double minimum, maximum;
    };
    // The width counts the point and the sign. Decimal(10,3) leaves six digits before the point,
    // up to 999999.999, and five after a minus, down to -99999.999. Decimal(4,0) gives 9999 and
    // -999 in the same way. Decimal(2,1) has no room before the point, and Char has no range.
    const Case cases[] = {
        {0, -99999.999, 999999.999}, {1, -999, 9999}, {2, 7, 8}, {3, -2147483648.0, 2147483647.0}, {4, 7, 8}};
    for (const Case& c : cases) {
        // The values 7 and 8 show whether the call wrote anything: for a column without a range
        // they must still be there.
        double minimum = 7, maximum = 8;
        storage.GetFieldRange(c.field, minimum, maximum);
        EXPECT_DOUBLE_EQ(minimum, c.minimum) << c.field;
        EXPECT_DOUBLE_EQ(maximum, c.maximum) << c.field;
    }
}

TEST_F(MifStorageTest, OpenRingsGetTheirClosingVertex) {
    // The last ring ends at 0 1e-9, very close to its start but not equal to it, so it counts as
    // open like the others.
    Write("g.mif", Crlf({"Version 300", "Columns 1", "  A Integer", "Data", "", "Region 2", "  3", "0 0", "4 0", "4 4",
                         "  3", "1 1", "2 1", "1 2", "Region 1", "  3", "0 0", "1 0", "0 1e-9"}));
    Write("g.mid", Crlf({"1", "2"}));
    MifStorage storage(L"g.mif");
    ASSERT_EQ(storage.Open(), 1);
    // The three rings have three vertices each in the file and four in memory.
    EXPECT_EQ(storage.GetVertexCount(), 12);
    MifLine line;
    ASSERT_EQ(storage.GetLine(0, line), 1);
    // The rings follow one another, and each gets its own first vertex again at its end: 0 0 for
    // the first, 1 1 for the second.
    const double expected[] = {0, 0, 4, 0, 4, 4, 0, 0, 1, 1, 2, 1, 1, 2, 1, 1};
    ASSERT_EQ(line.GetPointCount(), 8);
    EXPECT_EQ(std::vector<double>(line.Vertices(), line.Vertices() + 16), std::vector<double>(expected, expected + 16));
    double extent[4];
    line.GetExtent(extent);
    // The order is smallest x, smallest y, largest x, largest y. The inner ring does not widen it.
    EXPECT_EQ(std::vector<double>(extent, extent + 4), (std::vector<double>{0, 0, 4, 4}));
    // A rewrite leaves the objects as they are in the file.
    const std::string before = Read("g.mif");
    // The added closing vertices live in memory alone. A null for the values is accepted, and the
    // .mif must stay as it was.
    ASSERT_EQ(storage.WriteAttributes(1, nullptr), 1);
    EXPECT_EQ(Read("g.mif"), before);
}

TEST_F(MifStorageTest, VertexBudgetCountsEveryVertexStored) {
    // A pair of one line of 999,999 vertices, written here (formatting them through the module
    // would take most of a minute under the sanitizers).
    std::string mif = Crlf({"Version 300", "Columns 1", "  A Integer", "Data", "", "Pline 999999"});
    // A line of coordinates has at most nine bytes, as in "999 999" with its line end, so the text
    // stays below this and is not moved while it grows.
    mif.reserve(12000000);
    for (int i = 0; i < 999999; ++i)
        mif += std::to_string(i % 1000) + " " + std::to_string(i / 1000) + "\r\n";
    Write("big.mif", mif);
    Write("big.mid", "1\r\n");
    MifStorage storage(L"big.mif");
    ASSERT_EQ(storage.Open(), 1);
    EXPECT_EQ(storage.GetVertexCount(), 999999);
    auto two = LineOf({{0, 0}, {1, 1}});
    // Two more vertices would make 1,000,001, one over the budget, so the line is refused whole.
    // The single point after it takes the last free place, and the next point finds none.
    EXPECT_EQ(storage.AddLine(*two, nullptr), 0);
    EXPECT_EQ(storage.AddPoint(MapPoint{1, 1, 0}, nullptr, nullptr), 1);
    EXPECT_EQ(storage.AddPoint(MapPoint{2, 2, 0}, nullptr, nullptr), 0);
    EXPECT_EQ(storage.GetFeatureCount(), 2);
    EXPECT_EQ(storage.GetVertexCount(), 1000000);
    // One vertex more and the pair no longer opens.
    Write("big.mif", mif + "Point 1 1\r\nPoint 2 2\r\n");
    // One record for each of the three objects. Their vertices add up to 999,999 + 2 = 1,000,001.
    Write("big.mid", "1\r\n2\r\n3\r\n");
    MifStorage over(L"big.mif");
    // Has to exist before Open runs, so that it can catch the report.
    ErrorCapture errors;
    EXPECT_EQ(over.Open(), 0);
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_NE(errors.reports[0].second.find("more than the 1000000 vertices"), std::string::npos)
        << errors.reports[0].second;
}

TEST_F(MifStorageTest, DeletedAndFailedFeaturesKeepTheirVertices) {
    MifStorage storage(L"n.mif");
    ASSERT_EQ(storage.Create(kGeometryLine, 0), 1);
    auto line = LineOf({{0, 0}, {1, 1}, {2, 0}});
    ASSERT_EQ(storage.AddLine(*line, nullptr), 1);
    ASSERT_EQ(storage.AddPoint(MapPoint{5, 5, 0}, nullptr, nullptr), 1);
    ASSERT_EQ(storage.DeleteFeature(0), 1);
    // Three vertices of the line and one of the point. The delete removed the feature, but its
    // vertices still count against the budget.
    EXPECT_EQ(storage.GetVertexCount(), 4);
    MapPoint point;
    // The point has moved to index 0 and must still find its own coordinates, although the line's
    // vertices are still counted.
    ASSERT_EQ(storage.GetPoint(0, point), 1);
    EXPECT_EQ(point.x, 5);
    // An append whose pair cannot be opened stores nothing.
    std::filesystem::remove(Host("n.mid"));
    // A folder with the name of the .mid cannot be opened as a file. The append fails before it
    // stores the line, so the vertex count does not move.
    std::filesystem::create_directory(Host("n.mid"));
    EXPECT_EQ(storage.AddLine(*line, nullptr), 0);
    EXPECT_EQ(storage.GetVertexCount(), 4);
    EXPECT_EQ(storage.GetFeatureCount(), 1);
}

TEST_F(MifStorageTest, UnreadableRecordClearsTheSlots) {
    MifStorage storage(L"u.mif");
    CreateNamedLayer(storage);
    ASSERT_EQ(storage.AddPoint(MapPoint{1, 1, 0}, Values(L"abc", 5), nullptr), 1);
    // Empties the .mid behind the storage's back: the feature is still known, but its record is
    // gone.
    Write("u.mid", "");
    AttributeValues values;
    // Fills every byte with a pattern, so a slot that was cleared can be told from one that was
    // not touched.
    std::memset(static_cast<void*>(values), 0x7f, sizeof values);
    EXPECT_EQ(storage.ReadAttributes(0, values, nullptr), 0);
    EXPECT_EQ(values[0].text[0], L'\0');
    EXPECT_EQ(values[1].number, 0);
    // The layer has two fields, so slot 2 is outside them and must keep the pattern.
    EXPECT_EQ(values[2].logical, 0x7f);
}

TEST_F(MifStorageTest, FailedAppendLeavesThePairAsItWas) {
    MifStorage storage(L"f.mif");
    CreateNamedLayer(storage);
    ASSERT_EQ(storage.AddPoint(MapPoint{1, 1, 0}, Values(L"one", 1), nullptr), 1);
    // The bytes before the failing appends, to be compared at the end.
    const std::string mif = Read("f.mif"), mid = Read("f.mid");
    // A full disk: writes beyond the current size fail.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // A write beyond the size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write just fails, as on a full disk.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old;
    // Ten more bytes are too few for the new object, while the shorter .mid still has room for its
    // record. Both files must therefore be brought back. Lowering rlim_cur alone leaves the hard
    // limit, so the old value can be restored.
    limit.rlim_cur = mif.size() + 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The result is kept and checked after the limit is lifted, because the limit holds for every
    // file the process writes, test output included.
    const int added = storage.AddPoint(MapPoint{123456.789, 987654.321, 0}, Values(L"two", 2), nullptr);
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    auto line = LineOf({{1, 1}, {2, 2}, {3, 3}});
    const int vertices = storage.GetVertexCount();
    const int addedLine = storage.AddLine(*line, Values(L"line", 3));
    setrlimit(RLIMIT_FSIZE, &old);
    // The old handler comes back after the limit is lifted, so no write can raise the signal under
    // it.
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(addedLine, 0);
    // The line's vertices were stored before the write failed; they stay counted.
    EXPECT_EQ(storage.GetVertexCount(), vertices + 3);
    EXPECT_EQ(storage.GetFeatureCount(), 1);
    EXPECT_EQ(Read("f.mif"), mif);
    EXPECT_EQ(Read("f.mid"), mid);
    // An append after the two failures has to work, and a fresh Open must count two features, so
    // no half-written object is left in the pair.
    ASSERT_EQ(storage.AddPoint(MapPoint{2, 2, 0}, Values(L"three", 3), nullptr), 1);
    MifStorage again(L"f.mif");
    ASSERT_EQ(again.Open(), 1);
    EXPECT_EQ(again.GetFeatureCount(), 2);
}

TEST_F(MifStorageTest, AppendAfterAStopBetweenItsTwoWritesTakesItsOwnRecord) {
    // A record written without its object (the program stopped between the two writes), and a
    // .mif that ends within its last line, as a hand-made one may.
    Write("s.mif", Crlf({"Version 300", "Delimiter \",\"", "Columns 2", "  Name Char(10)", "  Height Decimal(10,3)",
                         "Data", "", "Point 1 1"}) +
                       "Point 2 2");
    // Three records for two objects: the last one has no object.
    Write("s.mid", Crlf({"\"one\",1", "\"two\",2", "\"lost\",3"}));
    {
        MifStorage storage(L"s.mif");
        ASSERT_EQ(storage.Open(), 1);
        ASSERT_EQ(storage.GetFeatureCount(), 2);
        // The append has to cut off the record without an object, or the new point would be read
        // with "lost". It must also end the last line of the .mif first, or the two points would
        // run together on one line.
        ASSERT_EQ(storage.AddPoint(MapPoint{3, 3, 0}, Values(L"three", 4), nullptr), 1);
        AttributeValues values;
        ASSERT_EQ(storage.ReadAttributes(2, values, nullptr), 1);
        EXPECT_STREQ(values[0].text, L"three");
    }
    // The old records keep their short numbers. The new one has its height in ten characters,
    // "4.000" after five blanks.
    EXPECT_EQ(Read("s.mid"), Crlf({"\"one\",1", "\"two\",2", "\"three\",     4.000"}));
    MifStorage again(L"s.mif");
    ASSERT_EQ(again.Open(), 1);
    ASSERT_EQ(again.GetFeatureCount(), 3);
    MapPoint point;
    ASSERT_EQ(again.GetPoint(2, point), 1);
    EXPECT_EQ(point.x, 3);
    AttributeValues values;
    ASSERT_EQ(again.ReadAttributes(2, values, nullptr), 1);
    EXPECT_STREQ(values[0].text, L"three");
    EXPECT_EQ(values[1].number, 4);
}

// A rewrite makes a temporary pair and then moves its two files, the .mid first. What Open finds
// left over tells how far it came.
TEST_F(MifStorageTest, InterruptedRewritesAreFinishedOrDiscarded) {
    const std::string header = Crlf({"Version 300", "Columns 1", "  A Integer", "Data", ""});
    // Before the move: both temporary files are left and the old pair is whole.
    Write("p.mif", header + Crlf({"Point 1 1", "Point 2 2"}));
    Write("p.mid", Crlf({"1", "2"}));
    Write("pTEMP.mif", header + Crlf({"Point 1 1"}));
    Write("pTEMP.mid", Crlf({"1"}));
    {
        MifStorage storage(L"p.mif");
        // With both temporary files there nothing was moved yet, so the old pair is valid and the
        // leftovers are deleted.
        ASSERT_EQ(storage.Open(), 1);
        EXPECT_EQ(storage.GetFeatureCount(), 2);
        EXPECT_FALSE(Exists("pTEMP.mif") || Exists("pTEMP.mid"));
    }
    // Half way: the new .mid is in place, the new .mif still waits.
    Write("p.mid", Crlf({"1"}));
    // Here p.mif still has two points while p.mid has one record. The lone temporary .mif fits
    // that record.
    Write("pTEMP.mif", header + Crlf({"Point 1 1"}));
    {
        MifStorage storage(L"p.mif");
        // Open finishes the move, so the count becomes 1 and object and record match again.
        ASSERT_EQ(storage.Open(), 1);
        EXPECT_EQ(storage.GetFeatureCount(), 1);
        EXPECT_FALSE(Exists("pTEMP.mif"));
        AttributeValues values;
        EXPECT_EQ(storage.ReadAttributes(0, values, nullptr), 1);
        EXPECT_EQ(values[0].number, 1);
    }
    // A temporary pair that cannot be made changes nothing.
    std::filesystem::create_directory(Host("pTEMP.mif"));
    MifStorage storage(L"p.mif");
    // A folder now stands where the temporary .mif would go. Open gets past it, but the delete
    // cannot create its file and has to fail before it touches the pair.
    ASSERT_EQ(storage.Open(), 1);
    EXPECT_EQ(storage.DeleteFeature(0), 0);
    EXPECT_EQ(storage.GetFeatureCount(), 1);
    EXPECT_EQ(Read("p.mid"), Crlf({"1"}));
}

TEST_F(MifStorageTest, BoundsOfNonEarthAndOfAnEmptyExtent) {
    struct Case {
        std::wstring wkt;
        bool extent;
        std::string line;
    };
    // NonEarth systems get fixed bounds of 100000000 either way, even though an extent was set.
    // Earth systems show Bounds only after SetExtent, whose arguments are smallest x and y, then
    // largest x and y.
    const Case cases[] = {
        {L"LOCAL_CS[\"grid\",LOCAL_DATUM[\"x\",0],UNIT[\"Meter\",1],AXIS[\"X\",EAST],AXIS[\"Y\",NORTH]]", true,
         "CoordSys NonEarth Units \"m\" Bounds (-100000000, -100000000) (100000000, 100000000)\r\n"},
        {kWgs84, false, "CoordSys Earth Projection 1, 104\r\n"},
        {kWgs84, true, "CoordSys Earth Projection 1, 104 Bounds (10, 20) (30, 40)\r\n"},
    };
    for (const Case& c : cases) {
        MifStorage storage(L"b.mif");
        ASSERT_EQ(storage.Create(kGeometryPoint, 0), 1);
        storage.SetCoordinateSystem(c.wkt);
        if (c.extent)
            storage.SetExtent(10, 20, 30, 40);
        ASSERT_EQ(storage.AddPoint(MapPoint{15, 25, 0}, nullptr, nullptr), 1);
        // The expected text includes the line end, so the case without an extent also proves that
        // no Bounds follow.
        EXPECT_NE(Read("b.mif").find(c.line), std::string::npos) << Read("b.mif");
    }
}

TEST_F(MifStorageTest, SystemReadBackIsTheSameSystem) {
    // The inner block ends the writing object before the pair is opened again, so the system is
    // read from the CoordSys line.
    for (const std::wstring& wkt : {kUtm33, kWgs84}) {
        {
            MifStorage storage(L"s.mif");
            ASSERT_EQ(storage.Create(kGeometryPoint, 0), 1);
            storage.SetCoordinateSystem(wkt);
            ASSERT_EQ(storage.AddPoint(MapPoint{1, 2, 0}, nullptr, nullptr), 1);
        }
        MifStorage storage(L"s.mif");
        ASSERT_EQ(storage.Open(), 1);
        JobCoordSystem original;
        ASSERT_TRUE(original.SetWkt(wkt, false));
        const std::wstring back = storage.GetCoordinateSystem();
        // The systems are compared by meaning, as the text made from a CoordSys line need not be
        // the text that was given.
        EXPECT_TRUE(original.IsSameSystem(back)) << std::string(back.begin(), back.end());
    }
}

TEST(MifFeatureListTest, EveryRecordOffsetReadsBackAsGiven) {
    // Steps of every size around the aside limit, one backwards, a run of shared records, over
    // several blocks of 64.
    std::vector<int64_t> offsets;
    int64_t at = 0;
    for (int k = 0; k < 300; ++k) {
        // The steps are 65535 at k = 5, 102, 199 and 296, 65534 at 7, 96, 185 and 274, -40 at 150
        // and 0 at 3, 53 and so on. The rest grow as 17 + k, so k = 10 gives 27.
        const int64_t step = k % 97 == 5 ? 65535 : k % 89 == 7 ? 65534 : k == 150 ? -40 : k % 50 == 3 ? 0 : 17 + k;
        at += step;
        // One offset is raised by 2 to the power 40 and the next one falls back, which makes a
        // jump up and one down beyond 32 bits.
        offsets.push_back(at + (k == 200 ? int64_t(1) << 40 : 0));
    }
    MifFeatureList list;
    for (int k = 0; k < 300; ++k) {
        // Points and runs take turns, so the offsets must come out right for both ways of adding.
        if (k % 2 == 0)
            list.AddPoint(kGeometryPoint, k, -k, offsets[static_cast<size_t>(k)]);
        else
            list.AddRun(kGeometryArea, k, 3, -1, offsets[static_cast<size_t>(k)]);
    }
    for (size_t k = 0; k < offsets.size(); ++k)
        ASSERT_EQ(list.RecordOffset(k), offsets[k]) << k;
    EXPECT_EQ(list.Kind(10), kGeometryPoint);
    // A point needs no vertex array to be read: with nullptr its own coordinates, 10 and -10,
    // still come back.
    EXPECT_EQ(list.Vertices(10, nullptr)[1], -10);
    EXPECT_EQ(list.Kind(11), kGeometryArea);
    EXPECT_EQ(list.VertexCount(11), 3);
    // After a deletion the offsets are given again.
    list.Erase(0);
    offsets.erase(offsets.begin());
    // The list must have one offset for each remaining feature, 299 here, so the same entry is
    // erased from both before they are matched again.
    list.SetRecordOffsets(offsets);
    ASSERT_EQ(list.Size(), offsets.size());
    for (size_t k = 0; k < offsets.size(); ++k)
        ASSERT_EQ(list.RecordOffset(k), offsets[k]) << k;
    // The area that was number 1 is now the first.
    EXPECT_EQ(list.Kind(0), kGeometryArea);
}

TEST(MifLineTest, PointsExtentAndRecoveryLog) {
    MifLine line;
    EXPECT_EQ(line.GetPointCount(), 0);
    EXPECT_EQ(line.GetPartCount(), 1);
    double extent[4];
    line.GetExtent(extent);
    // An empty line has an inverted extent, smallest above largest. Any first point then lowers
    // one and raises the other to its own place.
    EXPECT_EQ(std::vector<double>(extent, extent + 4), (std::vector<double>{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX}));
    // AddPoint returns the index of the new vertex, so the first call gives 0.
    EXPECT_EQ(line.AddPoint(MapPoint{1, 2, 5}), 0);
    EXPECT_EQ(line.AddPoint(MapPoint{3, 0, 7}), 1);
    line.GetExtent(extent);
    EXPECT_EQ(std::vector<double>(extent, extent + 4), (std::vector<double>{1, 0, 3, 2}));
    MapPoint point;
    ASSERT_EQ(line.GetPoint(1, point), 1);
    EXPECT_EQ(point.x, 3);
    EXPECT_EQ(point.y, 0);
    // A line stores x and y alone, so the 7 given as height reads back as 0.
    EXPECT_EQ(point.z, 0);
    int size = -1;
    EXPECT_EQ(line.Serialize(size), nullptr);
    // Starts at -1 above, so the 0 shows that Serialize sets the size even when it returns null.
    EXPECT_EQ(size, 0);
}

TEST_F(MifStorageTest, RecoveryLogHoldsRawVertices) {
    auto line = LineOf({{1, 2}, {3, 4}, {-5.5, 6}});
    ASSERT_EQ(line->SaveRecoveryLog(L"track"), 1);
    const std::string bytes = Read("track.log");
    // Three vertices of two doubles at eight bytes, with no header before them. The third vertex
    // therefore starts at byte 32.
    ASSERT_EQ(bytes.size(), 48u);
    double value = 0;
    std::memcpy(&value, bytes.data() + 32, 8);
    EXPECT_EQ(value, -5.5);
    MifLine empty;
    ASSERT_EQ(empty.SaveRecoveryLog(L"none"), 1);
    EXPECT_EQ(Size("none.log"), 0u);
    // Saving an empty line succeeds and leaves an empty file, but loading it gives 0, just as for
    // a missing one. A result of 1 means that vertices were read.
    EXPECT_EQ(empty.LoadRecoveryLog(L"none"), 0);
    EXPECT_EQ(empty.LoadRecoveryLog(L"missing"), 0);

    // 40 bytes are two whole vertices and the x of a third, as after a write that was cut short.
    Write("cut.log", bytes.substr(0, 40));
    MifLine loaded;
    ASSERT_EQ(loaded.LoadRecoveryLog(L"cut"), 1);
    // The half vertex at the end is dropped, and the two before it are still recovered.
    EXPECT_EQ(loaded.GetPointCount(), 2);
    double extent[4];
    loaded.GetExtent(extent);
    // The extent is built from the loaded vertices. Had the third one been counted, the smallest x
    // would be -5.5.
    EXPECT_EQ(std::vector<double>(extent, extent + 4), (std::vector<double>{1, 2, 3, 4}));
}

} // namespace
