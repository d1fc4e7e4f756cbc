// The MIF/MID module: the written header and objects byte for byte, the header reader, objects of
// every class, records and collections, counting, the accessor's rules and every report the pair
// makes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>

#include "app/storage/mif/mif_accessor.h"
#include "app/storage/mif/mif_charset.h"
#include "app/storage/mif/mif_pair.h"
#include "app/storage/mif/tests/mif_test_support.h"

namespace {

using ::testing::ElementsAre;

// Checks the MIF/MID module from both sides: pairs written through MifPair or MifAccessor are
// compared as bytes, and small pairs laid down as text are read back as features, record offsets
// and error reports. Objects and WriteOne serve the writing tests by making a pair of one feature
// and returning its object lines without the header. Writers are closed, by Close or by leaving
// their scope, before their files are read as bytes. Feature ids count from 1 when reading, while
// columns, parts and points count from 0.
class MifPairTest : public MifDeviceTest {
protected:
    // The object lines of a pair: what follows the empty line after "Data".
    std::string Objects(const std::string& name) const {
        const std::string mif = Read(name);
        const size_t data = mif.find("Data\r\n\r\n");
        // The 8 skipped bytes are "Data" with its CR LF and the CR LF of the empty line. A file
        // without that empty line gives an empty string, so a comparison with expected lines fails
        // instead of matching header text.
        return data == std::string::npos ? std::string() : mif.substr(data + 8);
    }
    // A pair of one feature made through the accessor: parts of (x, y) lists.
    std::string WriteOne(int objectClass, const std::vector<std::vector<std::pair<double, double>>>& parts) {
        MifAccessor accessor;
        EXPECT_EQ(accessor.Create(L"one.mif"), 0);
        EXPECT_EQ(accessor.NewFeature(objectClass, 0), 0);
        // The position in the outer list becomes the part number, so the parts reach the accessor
        // in the order in which they are expected in the file.
        for (size_t p = 0; p < parts.size(); ++p) {
            std::vector<double> x, y;
            for (const auto& point : parts[p]) {
                x.push_back(point.first);
                y.push_back(point.second);
            }
            accessor.SetGeometry(static_cast<int>(p), static_cast<int>(x.size()), x.data(), y.data());
        }
        // Starts at -1 so that the 0 expected below must come from WriteFeature: the first record
        // of a new pair starts at the beginning of the MID.
        int64_t offset = -1;
        EXPECT_EQ(accessor.WriteFeature(offset), 0);
        EXPECT_EQ(offset, 0);
        // Written bytes gather in the text file's buffer, so the pair is closed before its file is
        // read.
        accessor.Close();
        return Objects("one.mif");
    }
};

TEST_F(MifPairTest, NewPairHeaderObjectAndRecordByteForByte) {
    MifPair pair;
    ASSERT_EQ(pair.Open("new.mif", "w"), 0);
    // Columns, system and bounds are set before the first feature, because the header goes out
    // with that feature and columns are refused afterwards.
    ASSERT_EQ(pair.AddFieldNative("Name", kMifColumnChar, 20), 0);
    pair.SetCoordSysText("Earth Projection 1, 104");
    ASSERT_EQ(pair.SetBounds(0, 0, 100, 50), 0);
    MifFeature feature(kMifPoint, pair.GetLayerDefn());
    // SetGeometryDirectly hands the point over to the feature, which deletes it; the test must
    // not.
    feature.Ogr().SetGeometryDirectly(new OGRPoint(10, 20));
    feature.Ogr().SetField(0, "abc");
    EXPECT_GE(pair.SetFeature(&feature, -1), 0);
    pair.Close();
    // The bounds end up behind the projection text on the same CoordSys line. The symbol line is a
    // default, as the feature sets no symbol.
    EXPECT_EQ(Read("new.mif"), Crlf({"Version 300", "Charset \"Neutral\"", "Delimiter \",\"",
                                     "CoordSys Earth Projection 1, 104 Bounds (0, 0) (100, 50)", "Columns 1",
                                     "  Name Char(20)", "Data", "", "Point 10 20", "    Symbol (32,0,4)"}));
    EXPECT_EQ(Read("new.mid"), "\"abc\"\r\n");
}

TEST_F(MifPairTest, ObjectsAsWritten) {
    // A single part of two points is written as a Line with its coordinates on one line; from
    // three points on it becomes a Pline with a point count and one point a line.
    EXPECT_EQ(WriteOne(kMifPolyline, {{{1, 2}, {3.5, -4}}}), Crlf({"Line 1 2 3.5 -4", "    Pen (1,2,0)"}));
    EXPECT_EQ(WriteOne(kMifPolyline, {{{0.1, 2}, {1e-7, 1234567.890123}, {5, 6}}}),
              Crlf({"Pline 3", "0.1 2", "1e-07 1234567.890123", "5 6", "    Pen (1,2,0)"}));
    // The count of 5 includes the closing point: four corners and the first one again.
    EXPECT_EQ(
        WriteOne(kMifRegion, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}),
        Crlf({"Region 1", "  5", "0 0", "1 0", "1 1", "0 1", "0 0", "    Pen (1,2,0)", "    Brush (1,0,16777215)"}));
    // Several parts make a PLINE MULTIPLE: the number of parts first, then each part's own point
    // count ahead of its points, here 2, 2 and 3.
    EXPECT_EQ(WriteOne(kMifPolyline, {{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}}, {{4, 4}, {5, 5}, {6, 6}}}),
              Crlf({"PLINE MULTIPLE 3", "  2", "0 0", "1 1", "  2", "2 2", "3 3", "  3", "4 4", "5 5", "6 6",
                    "    Pen (1,2,0)"}));
    // Each call replaces one.mif, so the header check that follows sees the pair made by this one.
    EXPECT_EQ(WriteOne(kMifPoint, {{{10, 20}}}), Crlf({"Point 10 20", "    Symbol (32,0,4)"}));
    // A feature for a pair without columns brings the column NDX.
    EXPECT_NE(Read("one.mif").find("Columns 1\r\n  NDX Integer\r\nData"), std::string::npos);
}

TEST_F(MifPairTest, RegionOfThreeRingsIsOnePolygonWithTwoHoles) {
    const std::vector<std::pair<double, double>> outer = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    const std::vector<std::pair<double, double>> hole = {{1, 1}, {2, 1}, {2, 2}, {1, 1}};
    const std::string objects = WriteOne(kMifRegion, {outer, hole, hole});
    // rfind with position 0 can match at the start alone, which makes this a prefix test: three
    // rings, the first with 4 points including the closing one.
    EXPECT_EQ(objects.rfind("Region 3\r\n  4\r\n", 0), 0u) << objects;

    MifAccessor accessor;
    ASSERT_EQ(accessor.OpenAppend(L"one.mif"), 0);
    int64_t offset = -1;
    ASSERT_EQ(accessor.ReadFeature(1, offset), 0);
    // The polygon's outer ring and its two holes come back as separate parts: part 0 is the outer
    // ring, parts 1 and 2 are the holes.
    EXPECT_EQ(accessor.GetPartCount(), 3);
    double x = 0, y = 0;
    // Part 2, point 1 is the second point of the second hole, (2, 1).
    EXPECT_TRUE(accessor.GetPoint(2, 1, x, y));
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
}

TEST_F(MifPairTest, HeaderReaderTakesKeywordsTransformAndCoordSysLines) {
    // The header mixes what the reader has to accept: indented and lower-case keywords, a CoordSys
    // spread over three lines, a quoted column name, a lower-case type and no empty line after
    // "data".
    Write("t.mif", Crlf({"  version 1", "Charset \"Neutral\"", "DELIMITER \";\"", "CoordSys Earth Projection 8, 104,",
                         "  \"m\", 3, 0, 0.9996, 500000, 0 Bounds (-1, -2)", "   (3, 4)", "Transform 0, 2, 10, 0",
                         "Unique 2", "Index  1,2", "Columns 2", "  Name Char(5)", "  \"Value\" decimal(8, 2)", "data",
                         "Point 5 7", "Point 1 1"}));
    Write("t.mid", Crlf({"a;1.5", "b;2"}));
    MifPair pair;
    ASSERT_EQ(pair.Open("t.mif", "r"), 0);
    EXPECT_EQ(pair.GetVersion(), "1");
    EXPECT_EQ(pair.GetDelimiter(), ";");
    // The continuation lines are joined with one blank each, their indentation dropped, and the
    // word CoordSys is not part of the text.
    EXPECT_STREQ(pair.GetCoordSysText(),
                 "Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0 Bounds (-1, -2) (3, 4)");
    double b[4];
    ASSERT_EQ(pair.GetCoordSysBounds(b[0], b[1], b[2], b[3], false), 0);
    // The bounds come out as minimum x, minimum y, maximum x, maximum y, although the two corners
    // stood on different lines.
    EXPECT_THAT(std::vector<double>(b, b + 4), ElementsAre(-1, -2, 3, 4));
    EXPECT_EQ(pair.GetColumnType(1), kMifColumnDecimal);
    EXPECT_EQ(pair.GetLayerDefn()->GetFieldDefn(1)->GetWidth(), 8);
    EXPECT_EQ(pair.GetLayerDefn()->GetFieldDefn(1)->GetPrecision(), 2);
    // The file counts columns from 1 and the methods from 0: "Index 1,2" covers columns 0 and 1
    // here, while "Unique 2" means column 1 and leaves column 0 alone.
    EXPECT_TRUE(pair.IsColumnIndexed(0));
    EXPECT_TRUE(pair.IsColumnUnique(1));
    EXPECT_FALSE(pair.IsColumnUnique(0));
    EXPECT_NE(pair.GetSpatialRef(), nullptr);

    // Version 1 negates x before the transform; a zero multiplier counts as 1.
    MifFeature* first = pair.GetFeatureRef(1);
    ASSERT_NE(first, nullptr);
    // With the multipliers 0 and 2 and the displacements 10 and 0, "Point 5 7" gives x = -5 * 1 +
    // 10 = 5 and y = 7 * 2 + 0 = 14.
    EXPECT_EQ(first->Ogr().GetGeometryRef()->toPoint()->getX(), 5.0);
    EXPECT_EQ(first->Ogr().GetGeometryRef()->toPoint()->getY(), 14.0);
    EXPECT_DOUBLE_EQ(first->Ogr().GetFieldAsDouble(1), 1.5);
    MifFeature* second = pair.GetFeatureRef(2);
    ASSERT_NE(second, nullptr);
    // "Point 1 1" gives x = -1 * 1 + 10 = 9; without the negation it would be 11.
    EXPECT_EQ(second->Ogr().GetGeometryRef()->toPoint()->getX(), 9.0);
    // The first record, a;1.5, takes 5 bytes and its CR LF 2, so the second starts at 7.
    EXPECT_EQ(second->GetRecordOffset(), 7);
}

TEST_F(MifPairTest, TransformAloneReadsPointOneOneAsElevenTwo) {
    Write("t.mif", Crlf({"Version 300", "Transform 0, 2, 10, 0", "Columns 1", "  A Integer", "Data", "", "Point 1 1"}));
    Write("t.mid", Crlf({"1"}));
    MifPair pair;
    ASSERT_EQ(pair.Open("t.mif", "r"), 0);
    MifFeature* feature = pair.GetFeatureRef(1);
    ASSERT_NE(feature, nullptr);
    // Version 300 keeps the sign of x: 1 * 1 + 10 = 11, where version 1 would give 9. The zero x
    // multiplier counts as 1 here too; y is 1 * 2 + 0 = 2.
    EXPECT_EQ(feature->Ogr().GetGeometryRef()->toPoint()->getX(), 11.0);
    EXPECT_EQ(feature->Ogr().GetGeometryRef()->toPoint()->getY(), 2.0);
}

TEST(MifRecordTest, SplitsAtDelimitersOutsideQuotes) {
    struct Case {
        std::string line, delimiter;
        std::vector<std::string> values;
    };
    // The cases fix the edges of the splitting: a delimiter inside quotes belongs to the value, a
    // doubled quote stands for one, a trailing delimiter adds an empty last value, an empty line
    // is one empty value, and an unclosed quote takes the rest of the line.
    const Case cases[] = {
        {"\"a\",\"b,c\",3", ",", {"a", "b,c", "3"}},
        {"\"q\"\"x\",", ",", {"q\"x", ""}},
        {",,", ",", {"", "", ""}},
        {"\"a\tb\"\t2", "\t", {"a\tb", "2"}},
        {"", ",", {""}},
        {"\"unclosed,x", ",", {"unclosed,x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitMifRecord(c.line, c.delimiter), c.values) << c.line;
    EXPECT_EQ(QuoteMifValue("q\"x, y"), "\"q\"\"x, y\"");
    // Quoting and splitting must undo each other, even for a value that holds both a quote and the
    // delimiter.
    EXPECT_EQ(SplitMifRecord(QuoteMifValue("q\"x, y"), ","), std::vector<std::string>{"q\"x, y"});
    // The text has to read back as exactly the same double, from the smallest subnormal (5e-324)
    // up to DBL_MAX.
    for (const double value : {0.1, 1.0 / 3.0, 123456.789012345, -1.5e-7, 5e-324, DBL_MAX})
        EXPECT_EQ(std::strtod(FormatMifFloat(value).c_str(), nullptr), value) << FormatMifFloat(value);
    // Exact reading back alone would also allow 0.10000000000000001; the text must be short as
    // well.
    EXPECT_EQ(FormatMifFloat(0.1), "0.1");
}

TEST_F(MifPairTest, ShortRecordLeavesFieldsUnsetAndTheMidOnIt) {
    Write("s.mif", Crlf({"Version 300", "Delimiter \",\"", "Columns 2", "  A Integer", "  B Integer", "Data", "",
                         "Point 1 1", "Point 2 2"}));
    Write("s.mid", Crlf({"1", "2,3"}));
    MifPair pair;
    ASSERT_EQ(pair.Open("s.mif", "r"), 0);
    MifFeature* first = pair.GetFeatureRef(1);
    ASSERT_NE(first, nullptr);
    // The record has one value for two columns. The feature is still returned, but not even the
    // value that is there gets set.
    EXPECT_FALSE(first->Ogr().IsFieldSet(0));
    EXPECT_EQ(first->GetRecordOffset(), 0);
    MifFeature* second = pair.GetFeatureRef(2);
    ASSERT_NE(second, nullptr);
    // The MID does not move on past a short record: the second feature is given offset 0 again,
    // not 3, where "2,3" starts.
    EXPECT_EQ(second->GetRecordOffset(), 0);
}

TEST_F(MifPairTest, CollectionPartsShareOneRecord) {
    const std::string hand = std::string(VELTRA_TEST_DATA) + "/peer/hand/";
    std::filesystem::copy_file(hand + "collection.mif", Host("c.mif"));
    std::filesystem::copy_file(hand + "collection.mid", Host("c.mid"));
    MifPair pair;
    ASSERT_EQ(pair.Open("c.mif", "r"), 0);
    bool homogeneous = true;
    EXPECT_EQ(pair.CountFeatures(homogeneous), 4);
    // The first three objects are the parts of one collection and share the first record; the
    // point after them stands alone with the second. The part count runs down 3, 2, 1 and is 0
    // outside a collection.
    const int classes[] = {kMifMultiPoint, kMifPolyline, kMifRegion, kMifPoint};
    const int parts[] = {3, 2, 1, 0};
    // The expected offset is looked up in the file: where the quoted value that opens the second
    // record starts.
    const int64_t secondRecord = static_cast<int64_t>(Read("c.mid").find("\"second\""));
    for (int id = 1; id <= 4; ++id) {
        MifFeature* feature = pair.GetFeatureRef(id);
        ASSERT_NE(feature, nullptr) << id;
        EXPECT_EQ(feature->GetObjectClass(), classes[id - 1]);
        EXPECT_EQ(feature->GetCollectionParts(), parts[id - 1]) << id;
        EXPECT_EQ(feature->GetRecordOffset(), id < 4 ? 0 : secondRecord) << id;
        EXPECT_STREQ(feature->Ogr().GetFieldAsString(0), id < 4 ? "first, \"one\"" : "second") << id;
    }
    // Random access lands on the same records.
    for (const int id : {3, 2, 4, 1}) {
        MifFeature* feature = pair.GetFeatureRef(id);
        ASSERT_NE(feature, nullptr) << id;
        EXPECT_EQ(feature->GetRecordOffset(), id < 4 ? 0 : secondRecord) << id;
        EXPECT_EQ(feature->Ogr().GetFieldAsInteger(1), id < 4 ? 1 : 2) << id;
    }
    pair.Close();

    MifAccessor accessor;
    ASSERT_EQ(accessor.OpenAppend(L"c.mif"), 0);
    int64_t offset = -1;
    ASSERT_EQ(accessor.ReadFeature(2, offset), 0);
    // IsCollection goes with the part count: true for feature 2 with its count of 2, false for
    // feature 4 with 0.
    EXPECT_TRUE(accessor.GetFeature()->IsCollection());
    EXPECT_EQ(accessor.GetFeature()->GetCollectionParts(), 2);
    ASSERT_EQ(accessor.ReadFeature(4, offset), 0);
    EXPECT_FALSE(accessor.GetFeature()->IsCollection());
}

TEST_F(MifPairTest, CountFeaturesHomogeneity) {
    struct Case {
        std::vector<std::string> objects;
        bool homogeneous;
    };
    // The order of the objects matters: a Pline followed by a Region counts as homogeneous, a
    // Region followed by a Pline does not. Line and Pline are taken as the same kind.
    const Case cases[] = {
        {{"Pline 2", "0 0", "1 1", "Line 0 0 1 1"}, true},
        {{"Point 0 0", "Region 1", "  3", "0 0", "1 0", "0 0"}, false},
        {{"Pline 2", "0 0", "1 1", "Region 1", "  3", "0 0", "1 0", "0 0"}, true},
        {{"Region 1", "  3", "0 0", "1 0", "0 0", "Pline 2", "0 0", "1 1"}, false},
        {{"Point 0 0", "Point 1 1"}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = {"Version 300", "Columns 1", "  A Integer", "Data", ""};
        lines.insert(lines.end(), c.objects.begin(), c.objects.end());
        Write("h.mif", Crlf(lines));
        Write("h.mid", Crlf({"1", "2"}));
        MifPair pair;
        ASSERT_EQ(pair.Open("h.mif", "r"), 0);
        // Starts as the opposite of the expected answer, so the check fails if CountFeatures
        // leaves it untouched.
        bool homogeneous = !c.homogeneous;
        EXPECT_EQ(pair.CountFeatures(homogeneous), 2);
        EXPECT_EQ(homogeneous, c.homogeneous) << c.objects[0];
        // Counting leaves the pair where reading starts.
        EXPECT_NE(pair.GetFeatureRef(2), nullptr);
    }
}

TEST_F(MifPairTest, ObjectsOfEveryClassBecomePoints) {
    const std::string hand = std::string(VELTRA_TEST_DATA) + "/peer/hand/";
    std::filesystem::copy_file(hand + "objects.mif", Host("o.mif"));
    std::filesystem::copy_file(hand + "objects.mid", Host("o.mid"));
    MifAccessor accessor;
    ASSERT_EQ(accessor.OpenAppend(L"o.mif"), 0);
    ASSERT_EQ(accessor.CountFeatures(), 7);
    // Version 1 and Transform 2, 0, 10, 0: x becomes 10 - 2x, y stays.
    struct Expected {
        int objectClass;
        int points;
        double firstX, firstY, lastX, lastY;
    };
    // Points are given after the transform. The ellipse and both rectangles end where they start,
    // so their outlines are closed; the plain rectangle has its four corners and the first again.
    // The arc runs a quarter turn, from (10, 1) to (6, 2).
    const Expected expected[] = {
        {kMifFontPoint, 1, 0, 7, 0, 7},   {kMifCustomPoint, 1, 8, 1, 8, 1}, {kMifArc, 46, 10, 1, 6, 2},
        {kMifEllipse, 181, 10, 1, 10, 1}, {kMifRectangle, 5, 2, 0, 2, 0},   {kMifRectangle, 185, 10, 1.5, 10, 1.5},
        {kMifText, 1, 8, 2, 8, 2},
    };
    for (int id = 1; id <= 7; ++id) {
        int64_t offset = -1;
        ASSERT_EQ(accessor.ReadFeature(id, offset), 0) << id;
        const Expected& e = expected[id - 1];
        EXPECT_EQ(accessor.GetObjectClass(), e.objectClass) << id;
        EXPECT_EQ(accessor.GetPartCount(), 1) << id;
        ASSERT_EQ(accessor.GetPointCount(0), e.points) << id;
        double x = 0, y = 0;
        accessor.GetPoint(0, 0, x, y);
        EXPECT_NEAR(x, e.firstX, 1e-12) << id;
        EXPECT_NEAR(y, e.firstY, 1e-12) << id;
        accessor.GetPoint(0, e.points - 1, x, y);
        EXPECT_NEAR(x, e.lastX, 1e-12) << id;
        EXPECT_NEAR(y, e.lastY, 1e-12) << id;
        // Curved outlines keep to their ellipse (centre 6, 1; radii 4, 1).
        if (e.objectClass == kMifArc || e.objectClass == kMifEllipse)
            for (int j = 0; j < e.points; ++j) {
                // Puts each point into the ellipse equation, which gives 1 on the outline: for
                // (10, 1) it is 16 / 16 + 0 = 1.
                accessor.GetPoint(0, j, x, y);
                EXPECT_NEAR((x - 6) * (x - 6) / 16 + (y - 1) * (y - 1), 1.0, 1e-12);
            }
    }
    int64_t offset = -1;
    ASSERT_EQ(accessor.ReadFeature(7, offset), 0);
    // The comma stands inside the label and must not cut it.
    EXPECT_EQ(accessor.GetFeature()->GetText(), "Label, here");
}

TEST_F(MifPairTest, PairNamesAndEmptyNewPairs) {
    {
        // The inner scope destroys the pair, which closes both files before their sizes are taken.
        MifPair pair;
        ASSERT_EQ(pair.Open("ROADS.MIF", "w"), 0);
    }
    // The partner's extension follows the case of the given one: ".MIF" brings ".MID".
    EXPECT_TRUE(Exists("ROADS.MIF") && Exists("ROADS.MID"));
    // Without a column or a feature no header is written, so both files exist but stay empty.
    EXPECT_EQ(Size("ROADS.MIF"), 0u);
    EXPECT_EQ(Size("ROADS.MID"), 0u);
    {
        MifPair pair;
        // The pair can be named by its MID as well, and "wb" is taken like "w". A mixed-case
        // extension ends up as lower case in both file names.
        ASSERT_EQ(pair.Open("tracks.Mid", "wb"), 0);
        // The title stays empty until the first column is added, then it is the file name without
        // its extension.
        EXPECT_STREQ(pair.GetTableTitle(), "");
        pair.AddFieldNative("A", kMifColumnInteger, 0);
        EXPECT_STREQ(pair.GetTableTitle(), "tracks");
    }
    EXPECT_TRUE(Exists("tracks.mif") && Exists("tracks.mid"));
}

TEST_F(MifPairTest, ColumnsAreCleanedAndCut) {
    ErrorCapture errors;
    MifPair pair;
    ASSERT_EQ(pair.Open("c.mif", "w"), 0);
    const std::string forty(40, 'n');
    // A width above 254 and a name above 31 characters are cut, each with a warning, and the
    // column is still added, hence the 0.
    ASSERT_EQ(pair.AddFieldNative(forty.c_str(), kMifColumnChar, 300), 0);
    // Blank and dot become underscores while the byte \xe9 stays as it is. The width of 0 is
    // written as 20 in the header.
    ASSERT_EQ(pair.AddFieldNative("a b.c\xe9", kMifColumnDecimal, 0, 2), 0);
    // An unsupported type is refused outright, so this column does not appear in the file.
    EXPECT_EQ(pair.AddFieldNative("x", 11, 5), -1);
    MifFeature feature(kMifPoint, pair.GetLayerDefn());
    feature.Ogr().SetGeometryDirectly(new OGRPoint(0, 0));
    ASSERT_GE(pair.SetFeature(&feature, -1), 0);
    // The feature before it has fixed the header, so a further column comes too late.
    EXPECT_EQ(pair.AddFieldNative("late", kMifColumnInteger, 0), -1);
    pair.Close();
    const std::string mif = Read("c.mif");
    EXPECT_NE(mif.find("  " + std::string(31, 'n') + " Char(254)\r\n"), std::string::npos);
    EXPECT_NE(mif.find("  a_b_c\xe9 Decimal(20,2)\r\n"), std::string::npos);
    const std::string cut(31, 'n');
    EXPECT_EQ(
        errors.Texts(),
        (std::vector<std::string>{
            "Invalid size (300) for field '" + forty + "'.  Size must be 254 or less.",
            "Field name '" + forty + "' is longer than the max of 31 characters. '" + cut + "' will be used instead.",
            "Field name 'a b.c\xe9' contains invalid characters. 'a_b_c\xe9' will be used instead.",
            "Unsupported type for field x",
            "AddFieldNative() must be called after opening a new dataset, but before writing the first "
            "feature to it.",
        }));
    // Reports 0 to 2 belong to columns that were adjusted and added; report 3 belongs to the
    // refused one, which makes it a failure and not a warning.
    EXPECT_EQ(errors.reports[0].first, CE_Warning);
    EXPECT_EQ(errors.reports[3].first, CE_Failure);
}

TEST_F(MifPairTest, AppendWritesWithTheHeadersDelimiter) {
    Write("a.mif", Crlf({"Version 300", "Delimiter \"\t\"", "Columns 2", "  A Char(5)", "  B Integer", "Data", "",
                         "Point 1 1"}));
    Write("a.mid", Crlf({"\"x\"\t1"}));
    MifAccessor accessor;
    ASSERT_EQ(accessor.OpenAppend(L"a.mif"), 0);
    ASSERT_EQ(accessor.NewFeature(kMifPoint, 0), 0);
    // Single numbers serve as coordinate arrays of length 1, matching the point count given to
    // SetGeometry.
    const double x = 2, y = 3;
    accessor.SetGeometry(0, 1, &x, &y);
    accessor.SetField(0, L"y\"z");
    accessor.SetField(1, L"7");
    int64_t offset = 0;
    ASSERT_EQ(accessor.WriteFeature(offset), 0);
    // The existing record has 5 bytes, the quoted x, a tab and the 1, plus CR LF, so the appended
    // one starts at 7.
    EXPECT_EQ(offset, 7);
    accessor.Close();
    // The new record takes the tab from the header, not the comma of a new pair. The text is
    // quoted with its inner quote doubled, the integer stays bare.
    EXPECT_EQ(Read("a.mid"), Crlf({"\"x\"\t1", "\"y\"\"z\"\t7"}));
    EXPECT_EQ(Objects("a.mif"), Crlf({"Point 1 1", "Point 2 3", "    Symbol (32,0,4)"}));
}

TEST_F(MifPairTest, CoordSysBoundsFromTheExtent) {
    // Minimum above maximum marks an extent that holds nothing yet.
    const double empty[4] = {DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
    const double extent[4] = {1, 2, 3, 4};
    const std::wstring wgs84 = L"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                               L"PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]";
    struct Case {
        std::wstring wkt;
        const double* extent;
        int result;
        std::string line;
    };
    // A local system gets fixed wide bounds whatever the extent. An earth system takes the extent,
    // or has no Bounds at all when it is empty, which the Columns line right behind it proves. A
    // text that is no system returns an error and leaves the CoordSys line out, yet the feature
    // can still be written.
    const Case cases[] = {
        {L"LOCAL_CS[\"grid\",LOCAL_DATUM[\"x\",0],UNIT[\"Meter\",1]]", extent, 0,
         "CoordSys NonEarth Units \"m\" Bounds (-100000000, -100000000) (100000000, 100000000)\r\n"},
        {wgs84, empty, 0, "CoordSys Earth Projection 1, 104\r\nColumns"},
        {wgs84, extent, 0, "CoordSys Earth Projection 1, 104 Bounds (1, 2) (3, 4)\r\n"},
        {L"not a system", extent, OGRERR_CORRUPT_DATA, "Delimiter \",\"\r\nColumns"},
    };
    ErrorCapture quiet;
    for (const Case& c : cases) {
        MifAccessor accessor;
        ASSERT_EQ(accessor.Create(L"b.mif"), 0);
        EXPECT_EQ(accessor.SetCoordSys(c.wkt, c.extent), c.result);
        ASSERT_EQ(accessor.NewFeature(kMifPoint, 0), 0);
        // Passes the single point (1, 2), the lower corner of the extent.
        accessor.SetGeometry(0, 1, &extent[0], &extent[1]);
        int64_t offset = 0;
        ASSERT_EQ(accessor.WriteFeature(offset), 0);
        accessor.Close();
        EXPECT_NE(Read("b.mif").find(c.line), std::string::npos) << Read("b.mif");
    }
}

TEST_F(MifPairTest, EveryFailureIsReportedWithItsText) {
    // Three of the four objects are broken, each in its own way: a point without y, a symbol with
    // five values, and a Pline that announces 5 points but has 2 before the next object.
    Write("good.mif", Crlf({"Version 300", "Columns 1", "  A Integer", "Data", "", "Point 1", "Point 1 2",
                            "    Symbol (1,2,3,4,5)", "Pline 5", "0 0", "1 1", "Point 3 3"}));
    Write("good.mid", Crlf({"1", "2", "3", "4"}));
    Write("nodata.mif", Crlf({"Version 300", "Columns 1", "  A Integer"}));
    Write("nodata.mid", "");
    Write("badcol.mif", Crlf({"Version 300", "Columns 1", "  A Blob", "Data"}));
    Write("badcol.mid", "");
    struct Case {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> texts;
    };
    // Texts are listed in the order of the reports. A header fault gives two: first the cause,
    // then the failed parsing of the header.
    std::vector<Case> cases = {
        {"open twice",
         [] {
             MifPair pair;
             pair.Open("good.mif", "r");
             EXPECT_EQ(pair.Open("good.mif", "r"), -1);
         },
         {"Open() failed: object already contains an open file"}},
        {"access",
         [] { EXPECT_EQ(MifPair().Open("good.mif", "x"), -1); },
         {"Open() failed: access mode \"x\" not supported"}},
        {"extension",
         [] { EXPECT_EQ(MifPair().Open("roads.txt", "w"), -1); },
         {"Open() failed for roads.txt: invalid filename extension"}},
        {"missing", [] { EXPECT_EQ(MifPair().Open("missing.mif", "r"), -1); }, {"Unable to open missing.mif."}},
        {"no data",
         [] { EXPECT_EQ(MifPair().Open("nodata.mif", "r"), -1); },
         {"DATA keyword not found in nodata.mif.  File may be corrupt.", "Failed parsing header in nodata.mif."}},
        {"column",
         [] { EXPECT_EQ(MifPair().Open("badcol.mif", "r"), -1); },
         {"Failed to parse field definition in file badcol.mif", "Failed parsing header in badcol.mif."}},
        {"read access",
         [] {
             MifPair pair;
             pair.Open("good.mif", "r");
             MifFeature feature(kMifPoint, pair.GetLayerDefn());
             EXPECT_EQ(pair.SetBounds(0, 0, 1, 1), -1);
             EXPECT_EQ(pair.SetFeature(&feature, -1), -1);
             // Reading goes on after a failure: each bad object gives its own report, and the next
             // id is tried on the same open pair.
             EXPECT_EQ(pair.GetFeatureRef(99), nullptr);
             EXPECT_EQ(pair.GetFeatureRef(1), nullptr);
             EXPECT_EQ(pair.GetFeatureRef(2), nullptr);
             EXPECT_EQ(pair.GetFeatureRef(3), nullptr);
             pair.Close();
             EXPECT_EQ(pair.GetFeatureRef(1), nullptr);
         },
         {"SetBounds() can be used only with Write access.", "SetFeature() can be used only with Write access.",
          "GetFeatureRef() failed: invalid feature id 99", "GetFeatureRef() failed: invalid point line: 'Point 1'",
          "GetFeatureRef() failed: invalid symbol line: '    Symbol (1,2,3,4,5)'", "Error during reading Geometry.",
          "GetFeatureRef() failed: file is not opened!"}},
        {"write access",
         [] {
             MifPair pair;
             pair.Open("w.mif", "w");
             OGRFeatureDefn* none = new OGRFeatureDefn("none");
             // GDAL counts the references to a definition; this one is the test's own, given back
             // by Release below instead of a delete.
             none->Reference();
             MifFeature bare(kMifPoint, none);
             EXPECT_EQ(pair.GetFeatureRef(1), nullptr);
             EXPECT_EQ(pair.GetNextFeatureId(0), -1);
             // An id other than -1 asks for random access and is refused before the missing
             // columns are noticed; the next call, with -1, gets as far as those.
             EXPECT_EQ(pair.SetFeature(&bare, 3), -1);
             EXPECT_EQ(pair.SetFeature(&bare, -1), -1);
             none->Release();
             pair.AddFieldNative("A", kMifColumnInteger, 0);
             MifFeature empty(kMifPoint, pair.GetLayerDefn());
             // A feature without geometry fails, and its number is not used up: the report names
             // id 0, and the next feature that succeeds gets 0.
             EXPECT_EQ(pair.SetFeature(&empty, -1), -1);
             empty.Ogr().SetGeometryDirectly(new OGRPoint(1, 1));
             EXPECT_EQ(pair.SetFeature(&empty, -1), 0);
             EXPECT_EQ(pair.SetFeatureDefn(pair.GetLayerDefn(), nullptr), -1);
             pair.Close();
             EXPECT_EQ(pair.SetFeature(&empty, -1), -1);
         },
         {"GetFeatureRef() can be used only with Read access.", "GetNextFeatureId() can be used only with Read access.",
          "SetFeature(): random access not implemented yet.", "File w.mif must contain at least 1 attribute field.",
          "Failed writing geometry for feature id 0 in w.mif",
          "SetFeatureDefn() must be called after opening a new dataset, but before writing the first feature to it.",
          "SetFeature() failed: file is not opened!"}},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, compared as a whole, so a missing, additional or
        // misplaced report fails it.
        ErrorCapture errors;
        c.run();
        EXPECT_EQ(errors.Texts(), c.texts) << c.what;
    }
    // A failed write leaves nothing behind: the header of the failed first feature went too.
    EXPECT_EQ(Read("w.mif"), Crlf({"Version 300", "Charset \"Neutral\"", "Delimiter \",\"", "Columns 1", "  A Integer",
                                   "Data", "", "Point 1 1", "    Symbol (32,0,4)"}));
}

TEST_F(MifPairTest, CharsetsNameTheirCodePages) {
    struct Case {
        const char* charset;
        bool utf8Text;
        unsigned codePage;
    };
    // A known charset name decides the code page, in any case and whatever the UTF-8 flag says.
    // Neutral and an empty name follow the flag and give 65001 when it is set; Neutral without it
    // gives 0, as does a charset outside the supported ones.
    const Case cases[] = {{"WindowsLatin2", false, 1250},
                          {"windowscyrillic", true, 1251},
                          {"WindowsGreek", false, 1253},
                          {"UTF-8", false, 65001},
                          {"Neutral", true, 65001},
                          {"Neutral", false, 0},
                          {"", true, 65001},
                          {"WindowsJapanese", true, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MifCharset(c.charset, c.utf8Text).GetCodePage(), c.codePage) << c.charset << c.utf8Text;
    EXPECT_STREQ(MifCharset::NameOf(1252), "WindowsLatin1");
    EXPECT_STREQ(MifCharset::NameOf(1255), "WindowsHebrew");
    EXPECT_STREQ(MifCharset::NameOf(65001), "UTF-8");
    // A code page without a charset name of its own is written as Neutral.
    EXPECT_STREQ(MifCharset::NameOf(1361), "Neutral");
    // A name of a Neutral UTF-8 pair that is no UTF-8 is read in the ANSI code page.
    EXPECT_EQ(MifCharset("Neutral", true).Decode("M\xfcller"), L"Müller");
    // The two bytes \xc3\xbc are valid UTF-8 for the same letter that the single byte \xfc stands
    // for above, so both spellings give one name.
    EXPECT_EQ(MifCharset("Neutral", true).Decode("M\xc3\xbcller"), L"Müller");
}

TEST_F(MifPairTest, Utf8FilesAreToldAcrossReadBlocks) {
    // A sequence cut at the 64 KiB block boundary, and faults there and at the end.
    const std::string ascii(65535, 'a');
    struct Case {
        std::string bytes;
        bool utf8;
    };
    // The two-byte and four-byte sequences are split by the boundary, the three-byte one starts
    // right behind it. Faults are a lead byte followed by a plain letter, a sequence cut off by
    // the end of the file, and a continuation byte with no lead. An empty file counts as UTF-8.
    const Case cases[] = {{ascii + "\xc3\xa9", true},
                          {ascii + "a\xe2\x82\xac", true},
                          {ascii + "\xe9z", false},
                          {ascii + "\xc3", false},
                          {"\x80" + ascii, false},
                          {"", true},
                          {ascii + "\xf0\x9f\x98\x80" + ascii, true}};
    for (const Case& c : cases) {
        Write("u.mid", c.bytes);
        EXPECT_EQ(MifCharset::IsUtf8File("u.mid"), c.utf8) << c.bytes.size();
    }
}

} // namespace
