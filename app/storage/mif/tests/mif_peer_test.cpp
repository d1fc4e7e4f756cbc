// Our MIF/MID pairs against GDAL's MapInfo driver: we read the pairs GDAL wrote (the reference
// pairs and GDAL's own reading of them are made by tests/data/peer/make_reference_pairs.sh), and
// GDAL reads every pair the storage leaves behind.
#include <gtest/gtest.h>

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "app/storage/mif/mif_storage.h"
#include "app/storage/mif/tests/mif_test_support.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/files/file_ops.h"
#include "platform/text/code_page.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"

namespace {

// Checks the MIF storage against GDAL in both directions. Text dumps of GDAL's readings are parsed
// into a PeerReading and compared with what MifStorage returns for the same pair. The other way
// round, ReadWithGdal turns a pair on disk into a GdalReading of WKT, style and value strings,
// which is compared with literals or with a reading taken before an edit. The storage gets a bare
// wide name such as L"job.mif", while GDAL and the file calls get the Host path of the same file.
// The fixture registers GDAL's drivers before a test body runs, and GDAL opens the pair anew for a
// reading, so it sees what is on disk at that moment.
const std::string kPeer = std::string(VELTRA_TEST_DATA) + "/peer/";

// One feature of a dump. Its lists are filled in the order of the dump's lines, so values[k]
// belongs to fieldTypes[k] of the reading.
struct PeerFeature {
    std::vector<std::string> values; // bytes, or "-unset-"
    std::string style;
    // A part is a geometry name such as LINEARRING with its x and y pairs. A polygon's rings are
    // separate parts here, and the tests join them before they compare.
    std::vector<std::pair<std::string, std::vector<std::pair<double, double>>>> parts;
};

struct PeerReading {
    std::string srs;
    std::vector<std::string> fieldTypes;
    std::vector<PeerFeature> features;
};

// Turns two hex digits into one byte, so "4d61" becomes "Ma". The hex form lets a dump carry
// spaces and non-ASCII bytes in a line that is split at blanks. A single digit left at the end is
// dropped, and a pair such as "zz" makes std::stoi throw.
std::string Unhex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Parses a dump line by line, choosing by the first word. The value, style and part lines go to
// the feature added last, so they must come after a feature line. Lines of an unknown kind are
// skipped, and a path that cannot be opened gives an empty reading, not an error.
PeerReading ReadDump(const std::string& path) {
    PeerReading reading;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "srs") {
            // The WKT holds spaces, so the rest of the line is taken whole after the four
            // characters of "srs ". A bare "srs" stands for a pair without a system.
            reading.srs = line.size() > 4 ? line.substr(4) : "";
        } else if (kind == "field") {
            std::string name, type;
            // The name is read to get past it, so it must be one word for the type to come out
            // right.
            words >> name >> type;
            reading.fieldTypes.push_back(type);
        } else if (kind == "feature") {
            reading.features.emplace_back();
        } else if (kind == "value") {
            int index = 0;
            std::string hex;
            words >> index >> hex;
            // An empty value leaves no word after the index, so hex stays empty and the value
            // becomes "". The marker "-unset-" is kept as it is, which tells a missing value from
            // an empty one.
            reading.features.back().values.push_back(hex == "-unset-" ? hex : Unhex(hex));
        } else if (kind == "style") {
            // Skips the six characters of "style ". The blank must be there even when the style is
            // empty, as substr throws for a start beyond the end of the line.
            reading.features.back().style = line.substr(6);
        } else if (kind == "part") {
            std::string name, point;
            words >> name;
            std::vector<std::pair<double, double>> points;
            // A point is one word such as "1.5,2", split at its comma into 1.5 and 2. The loop
            // ends with the words of the line.
            while (words >> point) {
                const size_t comma = point.find(',');
                points.emplace_back(std::stod(point.substr(0, comma)), std::stod(point.substr(comma + 1)));
            }
            reading.features.back().parts.emplace_back(name, points);
        }
    }
    return reading;
}

// Compares two systems by what they define, not by their text, so other names or another layout of
// the WKT need not matter. If GDAL cannot parse one of them the answer is false, even when both
// strings are equal.
bool SameSystem(const std::string& a, const std::string& b) {
    OGRSpatialReference first, second;
    return first.importFromWkt(a.c_str()) == OGRERR_NONE && second.importFromWkt(b.c_str()) == OGRERR_NONE &&
           first.IsSame(&second);
}

class MifPeerTest : public MifDeviceTest {
protected:
    // The base fixture goes first because root_ comes from it. GDALAllRegister must run before
    // GDALOpenEx or GetDriverByName can find the MapInfo driver; calling it again for the next
    // test does no harm.
    void SetUp() override {
        MifDeviceTest::SetUp();
        ASSERT_TRUE(files::CreateFolders(files::ProgramFolder()));
        KRAVStartLibrary(root_.c_str(), files::kProgramFile);
        GDALAllRegister();
    }
    // Both arguments are given without an extension. copy_file throws when the target exists, so a
    // test that uses a name twice must remove both halves in between.
    void CopyPair(const std::string& from, const std::string& name) {
        std::filesystem::copy_file(from + ".mif", Host(name + ".mif"));
        std::filesystem::copy_file(from + ".mid", Host(name + ".mid"));
    }
};

// Takes the reference pairs one after another under the same name "peer", and compares counts,
// system, vertices and values with the dump that lies beside the pair.
TEST_F(MifPeerTest, WeReadWhatGdalWrites) {
    // Neutral pairs of UTF-8 text and WindowsLatin1 ones.
    for (const char* pair :
         {"gdal/points_rd", "gdal/points_rd_latin1", "gdal/lines_rd", "gdal/polygons_rd", "gdal/wgs84"}) {
        SCOPED_TRACE(pair);
        CopyPair(kPeer + pair, "peer");
        const PeerReading peer = ReadDump(kPeer + pair + ".gdal.txt");
        MifStorage storage(L"peer.mif");
        ASSERT_EQ(storage.Open(), 1);
        // The counts are asserted, not just expected, because the loops below use the dump's sizes
        // as indexes into our answers.
        ASSERT_EQ(storage.GetFeatureCount(), static_cast<int>(peer.features.size()));
        ASSERT_EQ(storage.GetFieldCount(), static_cast<int>(peer.fieldTypes.size()));
        const std::wstring wkt = storage.GetCoordinateSystem();
        EXPECT_TRUE(SameSystem(text::WideToAnsi(wkt), peer.srs));
        for (size_t i = 0; i < peer.features.size(); ++i) {
            const PeerFeature& expected = peer.features[i];
            std::vector<std::pair<double, double>> vertices;
            // A MifLine gives its vertices as one run, so the parts are joined in order. A polygon
            // of two rings with four vertices apiece is expected as eight vertices.
            for (const auto& part : expected.parts)
                vertices.insert(vertices.end(), part.second.begin(), part.second.end());
            MifLine line;
            ASSERT_EQ(storage.GetLine(static_cast<int>(i), line), 1);
            ASSERT_EQ(line.GetPointCount(), static_cast<int>(vertices.size())) << i;
            // Vertex j lies at 2j and 2j + 1 of Vertices(). The comparison has no tolerance: our
            // reader must arrive at the very double that std::stod makes of the dump's text.
            for (size_t j = 0; j < vertices.size(); ++j) {
                EXPECT_EQ(line.Vertices()[2 * j], vertices[j].first) << i << " " << j;
                EXPECT_EQ(line.Vertices()[2 * j + 1], vertices[j].second) << i << " " << j;
            }
            AttributeValues values;
            ASSERT_EQ(storage.ReadAttributes(static_cast<int>(i), values, nullptr), 1);
            for (size_t k = 0; k < peer.fieldTypes.size(); ++k) {
                const std::string& value = expected.values[k];
                const std::string& type = peer.fieldTypes[k];
                if (type == "String") {
                    EXPECT_EQ(std::wstring(values[k].text), text::Utf8ToWide(value)) << i;
                } else if (type == "Integer" || type == "Real") {
                    // std::stod throws on "-unset-", so the number columns of these reference
                    // pairs must have a value in every feature.
                    EXPECT_EQ(values[k].number, std::stod(value)) << i;
                } else if (type == "Date") {
                    // Our date holds day, month and year in that order, while the dump has the
                    // year first: 15, 1, 2024 is compared as "2024/01/15".
                    EXPECT_EQ(value, text::WideToAnsi(text::Format(L"%04d/%02d/%02d", values[k].date[2],
                                                                   values[k].date[1], values[k].date[0])))
                        << i;
                }
            }
        }
        // Clears the name for the next round, whose CopyPair does not overwrite.
        std::filesystem::remove(Host("peer.mif"));
        std::filesystem::remove(Host("peer.mid"));
    }
}

// GDAL sees two features here and we see four: the three parts of the collection, which all show
// the collection's one record, and then the plain point.
TEST_F(MifPeerTest, WeReadGdalsCollectionAsItsParts) {
    CopyPair(kPeer + "hand/collection", "c");
    const PeerReading peer = ReadDump(kPeer + "hand/collection.gdal.txt");
    ASSERT_EQ(peer.features.size(), 2u);
    MifStorage storage(L"c.mif");
    ASSERT_EQ(storage.Open(), 1);
    ASSERT_EQ(storage.GetFeatureCount(), 4);
    // GDAL lists the region, the line and the points of the collection in that order.
    std::map<int, std::vector<std::pair<double, double>>> byKind;
    // The parts are matched by kind because their order differs between the two readers.
    // Inserting, rather than assigning, lets several GDAL parts of one kind add up to one of our
    // features.
    for (const auto& part : peer.features[0].parts) {
        const int kind = part.first == "LINEARRING"   ? kGeometryArea
                         : part.first == "LINESTRING" ? kGeometryLine
                                                      : kGeometryPoint;
        auto& list = byKind[kind];
        list.insert(list.end(), part.second.begin(), part.second.end());
    }
    AttributeValues values;
    for (int i = 0; i < 3; ++i) {
        const int kind = storage.GetFeatureKind(i);
        MifLine line;
        ASSERT_EQ(storage.GetLine(i, line), 1);
        std::vector<std::pair<double, double>> ours;
        for (int j = 0; j < line.GetPointCount(); ++j)
            ours.emplace_back(line.Vertices()[2 * j], line.Vertices()[2 * j + 1]);
        EXPECT_EQ(ours, byKind[kind]) << i;
        ASSERT_EQ(storage.ReadAttributes(i, values, nullptr), 1);
        EXPECT_EQ(text::WideToAnsi(values[0].text), peer.features[0].values[0]);
        EXPECT_EQ(values[1].number, 1);
    }
    // Feature 3 is the first one after the collection's parts and must take the second record,
    // although three features before it shared the first.
    ASSERT_EQ(storage.ReadAttributes(3, values, nullptr), 1);
    EXPECT_STREQ(values[0].text, L"second");
}

// What GDAL's MapInfo driver reads from a pair we left.
struct GdalReading {
    // Stays false when GDAL refuses the pair, which tells a refused pair from one that opens
    // without features.
    bool opened = false;
    std::string srs;
    // These lists and values run in parallel: entry i of each belongs to feature i. An empty
    // string stands for a missing geometry or style.
    std::vector<std::string> geometries, styles;
    std::vector<std::vector<std::string>> values;
};

// Opens the pair for reading with the MapInfo driver alone, so no other driver can claim it.
// Everything is copied into strings before GDALClose, because the layer, its features and their
// texts belong to the dataset.
GdalReading ReadWithGdal(const std::string& host) {
    GdalReading reading;
    const char* drivers[] = {"MapInfo File", nullptr};
    GDALDataset* dataset = static_cast<GDALDataset*>(
        GDALOpenEx(host.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
    if (dataset == nullptr)
        return reading;
    reading.opened = true;
    OGRLayer* layer = dataset->GetLayer(0);
    // A pair without a system gives a null pointer here, and srs then stays empty.
    if (const OGRSpatialReference* srs = layer->GetSpatialRef()) {
        char* wkt = nullptr;
        // GDAL allocates the text, so it is copied and then released with CPLFree.
        srs->exportToWkt(&wkt);
        reading.srs = wkt;
        CPLFree(wkt);
    }
    for (auto& feature : *layer) {
        const OGRGeometry* geometry = feature->GetGeometryRef();
        char* wkt = nullptr;
        if (geometry != nullptr)
            geometry->exportToWkt(&wkt, wkbVariantIso);
        reading.geometries.push_back(wkt != nullptr ? wkt : "");
        // For a feature without geometry wkt is still null, which CPLFree accepts.
        CPLFree(wkt);
        reading.styles.push_back(feature->GetStyleString() != nullptr ? feature->GetStyleString() : "");
        std::vector<std::string> values;
        // GDAL's formatted text is kept, so the number of decimals counts in the comparisons.
        // "-unset-" is the same marker as in the dumps.
        for (int i = 0; i < feature->GetFieldCount(); ++i)
            values.push_back(feature->IsFieldSetAndNotNull(i) ? feature->GetFieldAsString(i) : "-unset-");
        reading.values.push_back(values);
    }
    GDALClose(dataset);
    return reading;
}

// Takes one storage object through an append, an attribute change, deletes down to nothing and a
// new first feature. GDAL reads the pair in between, while the storage object is still alive, so
// the files must be complete after every call that is checked.
TEST_F(MifPeerTest, GdalReadsEveryPairWeLeave) {
    const std::wstring utm33 =
        L"PROJCS[\"WGS 84 / UTM zone 33N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
        L"298.257223563],TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]],"
        L"PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\",15],"
        L"PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],"
        L"UNIT[\"Meters\",1]]";
    // The yardstick is GDAL's own definition of EPSG 32633, not the text given to the storage. A
    // parameter lost on the way into the CoordSys line would show as a difference.
    OGRSpatialReference utm;
    utm.importFromEPSG(32633);

    MifStorage storage(L"job.mif");
    ASSERT_EQ(storage.Create(kGeometryPoint, 0), 1);
    storage.SetCoordinateSystem(utm33);
    ASSERT_EQ(storage.AddField(kFieldText, L"Name", 20, 0), 1);
    ASSERT_EQ(storage.AddField(kFieldNumeric, L"Height", 10, 3), 1);
    ASSERT_EQ(storage.AddField(kFieldNumeric, L"Count", 5, 0), 1);
    ASSERT_EQ(storage.AddField(kFieldLogical, L"Done", 1, 0), 1);
    ASSERT_EQ(storage.AddField(kFieldDate, L"Day", 8, 0), 1);
    // Zeroed once and then reused: put writes all five slots, so nothing is left over from the
    // feature before.
    AttributeValues values{};
    // The slots follow the order of the AddField calls above. The date is the same for all
    // features and comes back from GDAL as "2024/01/15".
    auto put = [&](const std::wstring& name, double height, double count, int done) {
        SetAttributeText(values[0], name);
        values[1].number = height;
        values[2].number = count;
        values[3].logical = static_cast<unsigned char>(done);
        values[4].date[0] = 15;
        values[4].date[1] = 1;
        values[4].date[2] = 2024;
    };
    put(L"Pünkt, \"q\"", 12.5, 7, 1);
    // The name has a comma, quotes and an umlaut, so it tests quoting and charset together. The
    // height 3 of the point is not stored, and GDAL reports a point of two coordinates.
    ASSERT_EQ(storage.AddPoint(MapPoint{500000.25, 5000000.125, 3}, values, nullptr), 1);
    const std::string host = Host("job.mif");
    {
        const GdalReading gdal = ReadWithGdal(host);
        ASSERT_TRUE(gdal.opened);
        ASSERT_EQ(gdal.geometries, std::vector<std::string>{"POINT (500000.25 5000000.125)"});
        EXPECT_NE(gdal.styles[0].find("mapinfo-sym-32"), std::string::npos) << gdal.styles[0];
        // The value 12.5 reads as "12.500" because the column was added with three decimals. The
        // logical value comes back as "1" and the name as UTF-8.
        EXPECT_EQ(gdal.values[0],
                  (std::vector<std::string>{text::WideToUtf8(L"Pünkt, \"q\""), "12.500", "7", "1", "2024/01/15"}));
        OGRSpatialReference read;
        ASSERT_EQ(read.importFromWkt(gdal.srs.c_str()), OGRERR_NONE);
        // The option leaves the order of the data axes out of the comparison. That order can
        // differ between a system made from an EPSG code and one read from a file, although the
        // system is the same.
        EXPECT_TRUE(
            read.IsSame(&utm, std::vector<const char*>{"IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=YES", nullptr}.data()));
    }

    auto line = storage.NewLine();
    for (const auto& p :
         std::vector<std::pair<double, double>>{{500000, 5000000}, {500010, 5000005}, {500020, 5000000}})
        line->AddPoint(MapPoint{p.first, p.second, 0});
    put(L"line", -1.25, 0, 0);
    ASSERT_EQ(storage.AddLine(*line, values), 1);
    // An area goes through the same AddLine call as a line. Its last vertex repeats the first one,
    // and this makes it a POLYGON for GDAL.
    auto area = storage.NewLine();
    for (const auto& p : std::vector<std::pair<double, double>>{
             {500000, 5000000}, {500010, 5000000}, {500010, 5000010}, {500000, 5000000}})
        area->AddPoint(MapPoint{p.first, p.second, 0});
    put(L"area", 0.001, 3, 1);
    ASSERT_EQ(storage.AddLine(*area, values), 1);
    // In the order of adding, so the readings after a delete can be compared with the tail of this
    // list.
    const std::vector<std::string> all = {"POINT (500000.25 5000000.125)",
                                          "LINESTRING (500000 5000000,500010 5000005,500020 5000000)",
                                          "POLYGON ((500000 5000000,500010 5000000,500010 5000010,500000 5000000))"};
    {
        const GdalReading gdal = ReadWithGdal(host);
        EXPECT_EQ(gdal.geometries, all);
        ASSERT_EQ(gdal.styles.size(), 3u);
        EXPECT_NE(gdal.styles[1].find("mapinfo-pen-2"), std::string::npos) << gdal.styles[1];
        EXPECT_NE(gdal.styles[2].find("mapinfo-brush-1"), std::string::npos) << gdal.styles[2];
        EXPECT_EQ(gdal.values[1], (std::vector<std::string>{"line", "-1.250", "0", "0", "2024/01/15"}));
    }

    // Rewritten after an attribute change and after a delete.
    put(L"renamed", 2, 9, 0);
    // Index 1 is the line. Its record changes, while the geometries and the point's record must
    // come through the rewrite as they were.
    ASSERT_EQ(storage.WriteAttributes(1, values), 1);
    {
        const GdalReading gdal = ReadWithGdal(host);
        EXPECT_EQ(gdal.geometries, all);
        EXPECT_EQ(gdal.values[1], (std::vector<std::string>{"renamed", "2.000", "9", "0", "2024/01/15"}));
        EXPECT_EQ(gdal.values[0][0], text::WideToUtf8(L"Pünkt, \"q\""));
    }
    ASSERT_EQ(storage.DeleteFeature(0), 1);
    {
        const GdalReading gdal = ReadWithGdal(host);
        // The later features move down by one: the line is now 0 and the area 1.
        EXPECT_EQ(gdal.geometries, std::vector<std::string>(all.begin() + 1, all.end()));
        EXPECT_EQ(gdal.values[1][0], "area");
    }
    // Emptied: a created layer again, whose next feature writes a fresh header.
    ASSERT_EQ(storage.DeleteFeature(0), 1);
    // Index 0 again, as the features move down after a delete. This one removes the last feature.
    ASSERT_EQ(storage.DeleteFeature(0), 1);
    EXPECT_FALSE(ReadWithGdal(host).opened);
    put(L"again", 1, 1, 1);
    // No field is added again, so the columns must have outlived the emptying for this feature to
    // be written with its name.
    ASSERT_EQ(storage.AddPoint(MapPoint{1, 2, 0}, values, nullptr), 1);
    {
        const GdalReading gdal = ReadWithGdal(host);
        EXPECT_EQ(gdal.geometries, std::vector<std::string>{"POINT (1 2)"});
        EXPECT_EQ(gdal.values[0][0], "again");
    }
}

// Changes feature 4 and deletes feature 1, then applies the same two steps to the reading taken
// before. Whatever else differs afterwards was damaged by the rewrite.
TEST_F(MifPeerTest, GdalReadsARewriteWithEveryUntouchedObjectAsItWas) {
    // Every object type with its style clauses, and DateTime and Time columns.
    CopyPair(kPeer + "hand/styled", "s");
    const std::string host = Host("s.mif");
    const GdalReading before = ReadWithGdal(host);
    ASSERT_TRUE(before.opened);
    ASSERT_EQ(before.geometries.size(), 12u);
    MifStorage storage(L"s.mif");
    ASSERT_EQ(storage.Open(), 1);
    ASSERT_EQ(storage.GetFeatureCount(), 12);
    AttributeValues values;
    ASSERT_EQ(storage.ReadAttributes(4, values, nullptr), 1);
    // The DateTime and Time columns come as digits: 20201231235954123 is 23:59:54.123 on 31
    // December 2020, and 120004000 is 12:00:04. They are written back with the changed record, and
    // GDAL must still read the same moments.
    EXPECT_EQ(std::wstring(values[1].text), L"20201231235954123");
    EXPECT_EQ(std::wstring(values[2].text), L"120004000");
    SetAttributeText(values[0], L"Brücke");
    ASSERT_EQ(storage.WriteAttributes(4, values), 1);
    ASSERT_EQ(storage.DeleteFeature(1), 1);

    GdalReading expected = before;
    expected.values[4][0] = "Brücke";
    // The edit at index 4 is made before index 1 is erased, as in the storage. After the erase the
    // edited feature is number 3.
    for (auto* list : {&expected.geometries, &expected.styles})
        list->erase(list->begin() + 1);
    expected.values.erase(expected.values.begin() + 1);
    const GdalReading after = ReadWithGdal(host);
    ASSERT_TRUE(after.opened);
    EXPECT_EQ(after.geometries, expected.geometries);
    EXPECT_EQ(after.styles, expected.styles);
    EXPECT_EQ(after.values, expected.values);
}

// Builds the expected .mif from slices of the original, so a byte changed in an untouched part
// fails the test. GDAL and a second storage object then read the result as well.
TEST_F(MifPeerTest, CollectionPartsKeepTheirTypesAndStylesThroughARewrite) {
    const std::string source = kPeer + "hand/collection";
    std::ifstream in(source + ".mif", std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The offsets are in file order: the collection line, its three parts, then the point after
    // it. The slices below depend on this order.
    const size_t collection = original.find("COLLECTION 3\r\n");
    const size_t multipoint = original.find("  MULTIPOINT");
    const size_t pline = original.find("  PLINE");
    const size_t region = original.find("  REGION");
    const size_t point = original.find("Point 7 8");
    ASSERT_TRUE(collection != std::string::npos && point != std::string::npos);
    // Everything before the collection, which a rewrite has to copy unchanged.
    const std::string header = original.substr(0, collection);
    // Takes the bytes from the first offset up to, but not including, the second one.
    auto part = [&](size_t from, size_t to) { return original.substr(from, to - from); };
    // The two .mid records, with a tab as delimiter. Doubled quotes stand for one quote, so the
    // first text is: first, "one".
    const std::string first = "\"first, \"\"one\"\"\"\t1\r\n", second = "\"second\"\t2\r\n";
    struct Case {
        bool deleting;
        int feature;
        std::string mif, mid;
        // GDAL counts a collection as one feature. After the delete it sees the collection and the
        // point, 2. After the split it sees a collection, the line, a collection and the point, 4.
        size_t gdalFeatures;
    } cases[] = {
        // A deleted part leaves the others in their collection.
        {true, 0, header + "Collection 2\r\n" + part(pline, region) + part(region, point) + original.substr(point),
         first + second, 2},
        // A part of its own values leaves the collection; the parts around it keep theirs.
        {false, 1,
         header + "Collection 1\r\n" + part(multipoint, pline) + part(pline, region) + "Collection 1\r\n" +
             part(region, point) + original.substr(point),
         first + "\"new\"\t5\r\n" + first + second, 4},
    };
    for (const Case& c : cases) {
        // remove does not mind a missing file, so the first round needs no special case.
        std::filesystem::remove(Host("c.mif"));
        std::filesystem::remove(Host("c.mid"));
        CopyPair(source, "c");
        const GdalReading before = ReadWithGdal(Host("c.mif"));
        MifStorage storage(L"c.mif");
        ASSERT_EQ(storage.Open(), 1);
        AttributeValues values{};
        SetAttributeText(values[0], L"new");
        values[1].number = 5;
        ASSERT_EQ(c.deleting ? storage.DeleteFeature(c.feature) : storage.WriteAttributes(c.feature, values), 1);
        EXPECT_EQ(Read("c.mif"), c.mif) << c.deleting;
        EXPECT_EQ(Read("c.mid"), c.mid) << c.deleting;
        const GdalReading after = ReadWithGdal(Host("c.mif"));
        ASSERT_EQ(after.geometries.size(), c.gdalFeatures) << c.deleting;
        // The last feature is the point behind the collection. Neither case touches it, so its
        // style and geometry must match the earlier reading.
        EXPECT_EQ(after.styles.back(), before.styles.back());
        EXPECT_EQ(after.geometries.back(), before.geometries.back());
        // Our reading after the rewrite is the one before without the deleted part or with the new values.
        MifStorage again(L"c.mif");
        ASSERT_EQ(again.Open(), 1);
        ASSERT_EQ(again.GetFeatureCount(), c.deleting ? 3 : 4);
        // Without feature 0, the multipoint, our kinds begin with the line. After the split all
        // four stay in their old order.
        const std::vector<int> kinds =
            c.deleting ? std::vector<int>{kGeometryLine, kGeometryArea, kGeometryPoint}
                       : std::vector<int>{kGeometryPoint, kGeometryLine, kGeometryArea, kGeometryPoint};
        for (int i = 0; i < again.GetFeatureCount(); ++i) {
            EXPECT_EQ(again.GetFeatureKind(i), kinds[static_cast<size_t>(i)]) << i;
            ASSERT_EQ(again.ReadAttributes(i, values, nullptr), 1);
            const bool changed = !c.deleting && i == c.feature;
            // The last feature has the number 2 and the collection's parts have 1, apart from the
            // changed one. The split case therefore expects 1, 5, 1, 2.
            EXPECT_EQ(values[1].number, changed ? 5 : i + 1 < again.GetFeatureCount() ? 1 : 2) << i;
        }
    }
}

// A pair written by GDAL's driver: one Name column and a point a name (given in UTF-8), in the
// encoding asked for ("" for GDAL's own, Neutral UTF-8).
void WriteWithGdal(const std::string& host, const std::vector<std::string>& names, const char* encoding) {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("MapInfo File");
    // A failed assertion leaves just this helper. The caller goes on and finds out when it opens
    // the pair.
    ASSERT_NE(driver, nullptr);
    // Selects the text pair instead of the driver's binary form. A list started from null is ours,
    // so it is destroyed after use.
    char** options = CSLSetNameValue(nullptr, "FORMAT", "MIF");
    GDALDataset* dataset = driver->Create(host.c_str(), 0, 0, 0, GDT_Unknown, options);
    CSLDestroy(options);
    ASSERT_NE(dataset, nullptr);
    // An empty encoding passes no option at all, and CSLDestroy accepts the null list.
    char** layerOptions = *encoding != '\0' ? CSLSetNameValue(nullptr, "ENCODING", encoding) : nullptr;
    OGRLayer* layer = dataset->CreateLayer("n", nullptr, wkbPoint, layerOptions);
    CSLDestroy(layerOptions);
    ASSERT_NE(layer, nullptr);
    OGRFieldDefn field("Name", OFTString);
    field.SetWidth(60);
    ASSERT_EQ(layer->CreateField(&field), OGRERR_NONE);
    for (size_t i = 0; i < names.size(); ++i) {
        OGRFeature feature(layer->GetLayerDefn());
        feature.SetField(0, names[i].c_str());
        OGRPoint point(static_cast<double>(i), 1);
        feature.SetGeometry(&point);
        ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
    }
    // Closing writes out what GDAL still holds, so the pair may be read after this and not before.
    GDALClose(dataset);
}

// Reads and edits a pair GDAL wrote in a charset, then has GDAL read a pair we created under the
// matching code page.
TEST_F(MifPeerTest, GdalAndWeReadTheSameNamesInEveryCharset) {
    struct Case {
        const char* encoding; // GDAL's, for its pair
        unsigned codePage;    // ours, for the pair we create
        std::vector<std::wstring> names;
    };
    const std::vector<std::wstring> all = {L"Müller-Straße", L"Příliš žluťoučký kůň", L"Αθήνα", L"Москва"};
    // A single-byte code page gets the one name it can hold, while UTF-8 takes all four names in
    // one pair.
    const Case cases[] = {{"CP1252", 1252, {all[0]}},
                          {"CP1250", 1250, {all[1]}},
                          {"CP1253", 1253, {all[2]}},
                          {"CP1251", 1251, {all[3]}},
                          {"", text::kCodePageUtf8, all}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        std::vector<std::string> utf8;
        for (const std::wstring& name : c.names)
            utf8.push_back(text::WideToUtf8(name));
        std::filesystem::remove(Host("n.mif"));
        std::filesystem::remove(Host("n.mid"));
        WriteWithGdal(Host("n.mif"), utf8, c.encoding);
        MifStorage read(L"n.mif");
        ASSERT_EQ(read.Open(), 1);
        ASSERT_EQ(read.GetFeatureCount(), static_cast<int>(c.names.size()));
        AttributeValues values;
        for (size_t i = 0; i < c.names.size(); ++i) {
            ASSERT_EQ(read.ReadAttributes(static_cast<int>(i), values, nullptr), 1);
            EXPECT_EQ(std::wstring(values[0].text), c.names[i]);
        }
        // An edited record is written in the pair's own charset.
        SetAttributeText(values[0], c.names.back() + L" 2");
        ASSERT_EQ(read.WriteAttributes(0, values), 1);
        std::vector<std::vector<std::string>> expected;
        for (const std::string& name : utf8)
            expected.push_back({name});
        // Record 0 took the last name plus " 2". In the UTF-8 round that replaces the German name
        // by the Russian one, and the other three records must stay.
        expected[0][0] = utf8.back() + " 2";
        EXPECT_EQ(ReadWithGdal(Host("n.mif")).values, expected);

        // A pair we create names the code page of its bytes.
        ASSERT_TRUE(text::SetAnsiCodePage(c.codePage));
        // The code page set above must stay in force while this pair is created and filled, as it
        // decides the bytes of the names.
        MifStorage made(L"m.mif");
        ASSERT_EQ(made.Create(kGeometryPoint, 0), 1);
        made.SetCoordinateSystem(L"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                                 L"PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]]");
        ASSERT_EQ(made.AddField(kFieldText, L"Name", 60, 0), 1);
        for (const std::wstring& name : c.names) {
            SetAttributeText(values[0], name);
            ASSERT_EQ(made.AddPoint(MapPoint{1, 1, 0}, values, nullptr), 1);
        }
        // Put back to 1252, so that the next round and later tests do not run under this round's
        // code page.
        ASSERT_TRUE(text::SetAnsiCodePage(text::kCodePage1252));
        // Undoes the edit made for GDAL's pair, as the created pair holds the plain names.
        expected[0][0] = utf8[0];
        EXPECT_EQ(ReadWithGdal(Host("m.mif")).values, expected);
        std::filesystem::remove(Host("m.mif"));
        std::filesystem::remove(Host("m.mid"));
    }
}

} // namespace
