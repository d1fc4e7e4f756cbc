// The copy of a layer with a new field schema put in place of the layer's files, against ogr2ogr's
// files and read back by ogrinfo, also when a copy fails half-way.
#include <gtest/gtest.h>

#include "app/forms/layer_file_swap.h"
#include "app/forms/tests/layer_swap_fixture.h"
#include "platform/files/file_find.h"
#include "platform/files/file_ops.h"

#include <filesystem>

namespace {

// Each test hands SwapInLayerCopy a layer's path, its name and the name of a copy, then judges the
// outcome from outside: by the files left in the folder and by the field and feature lines of
// OgrSummary. The depth field belongs to the copies alone. Finding it under the old name shows
// that the new schema arrived; not finding it shows that the old files are still in place.
class LayerFileSwap : public LayerSwapFixture {
protected:
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (const files::FindData& found : files::ListFiles(L"\\My Documents\\*.*"))
            names.push_back(found.name);
        return names;
    }
};

TEST_F(LayerFileSwap, the_copy_takes_the_place_of_every_file_and_goes) {
    WriteCopy();
    // The two lists hold different text, 0 and 3, so the last check can tell which of them ended
    // up as pts.mnd.
    WriteHost("My Documents/pts.mnd", "0\r\n");
    WriteHost("My Documents/newpts.mnd", "3\r\n");
    ASSERT_TRUE(SwapInLayerCopy(L"\\My Documents\\pts.shp", L"pts", L"newpts"));
    const std::string summary = OgrSummary("My Documents/pts.shp");
    EXPECT_NE(summary.find("Feature Count: 5"), std::string::npos) << summary;
    EXPECT_NE(summary.find("depth: Integer (7.0)"), std::string::npos) << summary;
    EXPECT_NE(summary.find("name: String"), std::string::npos) << summary;
    // With position 0, rfind tests the prefix: it gives 0 for a name starting with "new" and npos
    // for other names.
    for (const std::wstring& name : Names())
        EXPECT_NE(name.rfind(L"new", 0), 0u) << "a copy file is left";
    EXPECT_EQ(ReadHost("My Documents/pts.mnd"), "3\r\n") << "the copy's own list replaces the old one";
}

TEST_F(LayerFileSwap, a_failure_before_the_renames_keeps_the_old_layer_and_the_copy) {
    WriteCopy();
    WriteHost("My Documents/pts.mnd", "1\r\n");
    // The listings are compared whole and in order, so a lost, added or renamed file fails the
    // check after the swap.
    const std::vector<std::wstring> before = Names();
    {
        files::ScopedCopyFault fault(3); // the third of the copy's files
        EXPECT_FALSE(SwapInLayerCopy(L"\\My Documents\\pts.shp", L"pts", L"newpts"));
    }
    EXPECT_EQ(Names(), before) << "no temporary file is left and nothing is gone";
    const std::string summary = OgrSummary("My Documents/pts.shp");
    EXPECT_NE(summary.find("Feature Count: 5"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("depth"), std::string::npos) << "the old schema stays: " << summary;
    EXPECT_NE(OgrSummary("My Documents/newpts.shp").find("depth"), std::string::npos);
    EXPECT_EQ(ReadHost("My Documents/pts.mnd"), "1\r\n");
}

TEST_F(LayerFileSwap, nothing_to_swap_changes_nothing) {
    const std::vector<std::wstring> before = Names();
    // WriteCopy is not called in this test, so newpts names no copy.
    struct Case {
        const wchar_t* copyName;
    } cases[] = {{L"newpts"}, {L"new"}, {L""}};
    for (const Case& c : cases)
        EXPECT_FALSE(SwapInLayerCopy(L"\\My Documents\\pts.shp", L"pts", c.copyName));
    EXPECT_EQ(Names(), before);
}

TEST_F(LayerFileSwap, a_mif_layer_swaps_its_two_files_the_same_way) {
    const std::string folder = Host("My Documents/");
    ASSERT_EQ(
        Run("ogr2ogr -f 'MapInfo File' -dsco FORMAT=MIF '" + folder + "site.mif' '" + folder + "pts.shp' -nln site"),
        0);
    // The cast of NULL adds depth with a type but no values; the feature count stays at five and
    // the schema alone tells the copy from site.
    ASSERT_EQ(
        Run("ogr2ogr -f 'MapInfo File' -dsco FORMAT=MIF '" + folder + "newsite.mif' '" + folder +
            "site.mif' -sql \"SELECT name, kind, height, CAST(NULL AS numeric(7,0)) AS depth FROM site\" -nln newsite"),
        0);
    ASSERT_TRUE(SwapInLayerCopy(L"\\My Documents\\site.mif", L"site", L"newsite"));
    const std::string summary = OgrSummary("My Documents/site.mif");
    EXPECT_NE(summary.find("Feature Count: 5"), std::string::npos) << summary;
    EXPECT_NE(summary.find("depth: Integer"), std::string::npos) << summary;
    // The wildcard covers both the .mif and the .mid file of the copy.
    EXPECT_TRUE(files::ListFiles(L"\\My Documents\\newsite.*").empty());
}

} // namespace
