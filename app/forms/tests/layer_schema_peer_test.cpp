// GDAL reads the "new" copies the Attributes page writes: after a Numeric field of 6 digits and a
// Text field widened to 30, ogrinfo -al and dbfdump give what they give for reference layers that
// ogr2ogr wrote with that schema and the old values (data/schema_copy/make_expected.sh). A CSV
// copy reads as the old layer with the new column added, empty.
#include "app/forms/tests/layer_schema_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>

namespace {

std::string Run(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    pclose(pipe);
    return output;
}

// The rule of make_expected.sh: schema lines, every line from the first feature on and dbfdump's
// field lines, without MIF symbol styles.
std::string Keep(const std::string& output) {
    static const std::regex schema(R"(^[A-Za-z0-9_ ]+: [A-Za-z]+ \([0-9]+\.[0-9]+\)$)");
    std::istringstream in(output);
    std::string line, kept;
    bool features = false;
    while (std::getline(in, line)) {
        if (line.rfind("OGRFeature(", 0) == 0)
            features = true;
        if ((features || std::regex_match(line, schema) || line.rfind("Field ", 0) == 0) &&
            line.rfind("  Style = ", 0) != 0)
            kept += line + "\n";
    }
    return kept;
}

std::string Expected(const std::string& name) {
    std::ifstream in(std::string(VELTRA_SCHEMA_COPY_DATA) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LayerSchemaPeerTest : public LayerSchemaTest {
protected:
    // Writes the copy of `layerPath` with the new Count field (and Name widened unless CSV).
    void WriteCopy(const std::wstring& layerPath, bool csv) {
        std::unique_ptr<VectorLayer> layer = MakeLayer(layerPath, csv);
        ASSERT_NE(layer, nullptr);
        CLayerAttributePage page;
        page.layer = layer.get();
        page.jobMap = &map_;
        RunSheet(page, [&] {
            AddField(page, L"Count", csv ? kKindText : kKindNumeric, csv ? L"" : L"6");
            if (!csv)
                Widen(page, 0, L"30");
        });
        ASSERT_EQ(page.newLayerName, L"newtrees");
    }
    std::string Quoted(const std::wstring& device) const {
        std::string host;
        files::ToHostPath(device, host);
        return "'" + host + "'";
    }
};

TEST_F(LayerSchemaPeerTest, ogrinfo_and_dbfdump_read_a_shapefile_copy_as_the_reference) {
    WriteCopy(L"\\My Documents\\job\\trees.shp", false);
    EXPECT_EQ(Keep(Run("ogrinfo -ro -al " + Quoted(L"\\My Documents\\job\\newtrees.shp"))),
              Expected("shp_ogrinfo.txt"));
    EXPECT_EQ(Keep(Run("dbfdump -h " + Quoted(L"\\My Documents\\job\\newtrees.dbf"))), Expected("shp_dbfdump.txt"));
}

TEST_F(LayerSchemaPeerTest, ogrinfo_reads_a_mif_copy_as_the_reference_within_the_old_bounds) {
    WriteCopy(L"\\My Documents\\job\\trees.mif", false);
    EXPECT_EQ(Keep(Run("ogrinfo -ro -al " + Quoted(L"\\My Documents\\job\\newtrees.mif"))),
              Expected("mif_ogrinfo.txt"));
    // The header's CoordSys line, bounds included, is the old layer's.
    const auto coordSys = [](const std::string& header) {
        const size_t at = header.find("CoordSys");
        return at == std::string::npos ? std::string() : header.substr(at, header.find('\n', at) - at);
    };
    const std::string old = coordSys(ReadFile(L"\\My Documents\\job\\trees.mif"));
    EXPECT_NE(old.find("Bounds"), std::string::npos) << old;
    EXPECT_EQ(coordSys(ReadFile(L"\\My Documents\\job\\newtrees.mif")), old);
}

TEST_F(LayerSchemaPeerTest, ogrinfo_reads_a_csv_copy_as_the_old_layer_with_an_empty_new_column) {
    WriteCopy(L"\\My Documents\\job\\trees.csv", true);
    const std::string old = Keep(Run("ogrinfo -ro -al " + Quoted(L"\\My Documents\\job\\trees.csv")));
    const std::string copy = Keep(Run("ogrinfo -ro -al " + Quoted(L"\\My Documents\\job\\newtrees.csv")));
    ASSERT_NE(old.find("Tree 5"), std::string::npos) << old;
    // Every line of the old layer reads the same in the copy, the layer's name aside...
    std::string expected;
    std::istringstream lines(old);
    std::string line;
    int features = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("OGRFeature(trees)", 0) == 0) {
            line.replace(0, 17, "OGRFeature(newtrees)");
            ++features;
        }
        expected += line + "\n";
    }
    EXPECT_EQ(features, 5);
    // ...and each feature and the schema gain the new column, empty.
    for (const std::string& must : {std::string("Count: String (0.0)\n"), std::string("  Count (String) = \n")})
        EXPECT_NE(copy.find(must), std::string::npos) << must << copy;
    std::string withoutCount;
    std::istringstream copyLines(copy);
    while (std::getline(copyLines, line))
        if (line.find("Count") == std::string::npos)
            withoutCount += line + "\n";
    EXPECT_EQ(withoutCount, expected);
}

} // namespace
