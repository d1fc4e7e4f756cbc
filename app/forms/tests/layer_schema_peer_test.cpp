// GDAL reads the "new" copies the Attributes page writes: after a Numeric field of 6 digits and a
// Text field widened to 30, ogrinfo -al and dbfdump give what they give for reference layers that
// ogr2ogr wrote with that schema and the old values (data/schema_copy/make_expected.sh). A CSV
// copy reads as the old layer with the new column added, empty.
#include "app/forms/tests/layer_schema_fixture.h"
#include "tests/support/command_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>

namespace {

std::string RunPeer(const std::string& command) {
    return test_support::CommandOutput(command + " 2>/dev/null");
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
            // A MIF layer sets its integers to 10 digits by itself.
            const bool mif = layerPath.ends_with(L".mif");
            AddField(page, L"Count", csv ? kKindText : kKindNumeric, csv || mif ? L"" : L"6");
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
    EXPECT_EQ(Keep(RunPeer("ogrinfo -ro -al " + Quoted(L"\\My Documents\\job\\newtrees.shp"))),
              Expected("shp_ogrinfo.txt"));
    EXPECT_EQ(Keep(RunPeer("dbfdump -h " + Quoted(L"\\My Documents\\job\\newtrees.dbf"))), Expected("shp_dbfdump.txt"));
}

TEST_F(LayerSchemaPeerTest, ogrinfo_reads_a_mif_copy_as_the_reference_within_the_old_bounds) {
    WriteCopy(L"\\My Documents\\job\\trees.mif", false);
    EXPECT_EQ(Keep(RunPeer("ogrinfo -ro -al " + Quoted(L"\\My Documents\\job\\newtrees.mif"))),
              Expected("mif_ogrinfo.txt"));
    // The header's bounds are the old layer's extent, so coordinates keep their resolution.
    double extent[4] = {};
    Reopen(L"\\My Documents\\job\\trees.mif")->GetStorage()->GetExtent(extent);
    const std::string header = ReadFile(L"\\My Documents\\job\\newtrees.mif");
    const size_t at = header.find("Bounds");
    ASSERT_NE(at, std::string::npos) << header.substr(0, 400);
    double bounds[4] = {};
    ASSERT_EQ(std::sscanf(header.c_str() + at, "Bounds (%lf, %lf) (%lf, %lf)", &bounds[0], &bounds[1], &bounds[2],
                          &bounds[3]),
              4)
        << header.substr(at, 80);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(bounds[i], extent[i], 1e-6) << i;
    EXPECT_DOUBLE_EQ(extent[0], 500000.0);
    EXPECT_DOUBLE_EQ(extent[3], 6000080.0);
}

TEST_F(LayerSchemaPeerTest, ogrinfo_reads_a_csv_copy_as_the_old_layer_with_an_empty_new_column) {
    WriteCopy(L"\\My Documents\\job\\trees.csv", true);
    const std::string old = Keep(RunPeer("ogrinfo -ro -al " + Quoted(L"\\My Documents\\job\\trees.csv")));
    const std::string copy = Keep(RunPeer("ogrinfo -ro -al " + Quoted(L"\\My Documents\\job\\newtrees.csv")));
    ASSERT_NE(old.find("Tree 5"), std::string::npos) << old;
    // GDAL reads every line of the file as a row of numbered columns: the job's WKT line (the
    // widest, so the schema), the column names, then one row a feature with the three fields and
    // the position. The copy must read as the old layer with a fourth column before the position
    // ("Count" in the names' row, empty in every feature's), every later column one further on,
    // under the copy's layer name.
    static const std::regex column(R"(^  field_([0-9]+)( .*)$)");
    std::string expected, block;
    int features = 0;
    const auto flush = [&] {
        // The column names' row gains the new name, a feature's row an empty value.
        const bool names = block.find("  field_4 (String) = X\n") != std::string::npos;
        const bool feature = block.find("= Tree ") != std::string::npos;
        if (!names && !feature) {
            expected += block;
        } else {
            features += feature ? 1 : 0;
            std::istringstream rows(block);
            std::string row;
            while (std::getline(rows, row)) {
                std::smatch m;
                if (std::regex_match(row, m, column) && std::stoi(m[1]) >= 4) {
                    if (std::stoi(m[1]) == 4)
                        expected += names ? "  field_4 (String) = Count\n" : "  field_4 (String) = \n";
                    row = "  field_" + std::to_string(std::stoi(m[1]) + 1) + std::string(m[2]);
                }
                expected += row + "\n";
            }
        }
        block.clear();
    };
    std::istringstream lines(old);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("OGRFeature(trees)", 0) == 0) {
            flush();
            line.replace(0, 17, "OGRFeature(newtrees)");
        }
        block += line + "\n";
    }
    flush();
    EXPECT_EQ(features, 5);
    EXPECT_EQ(copy, expected);
}

} // namespace
