// File symbols of the icons folder beside the program.
#include <gtest/gtest.h>

#include <string>

#include "app/map/symbols.h"
#include "app/map/tests/bmp_file.h"
#include "platform/files/device_folders.h"
#include "platform/files/device_root.h"
#include "platform/files/file_find.h"
#include "platform/files/tests/temp_root.h"

namespace {

using map_testing::WriteBmp;

class SymbolFiles : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        ASSERT_TRUE(symbols_.Load(gdi::Bitmap(32 * 67, 32, gdi::Rgb(0, 0, 255)), 32));
    }
    Symbols symbols_;
};

TEST_F(SymbolFiles, without_a_folder_the_folder_is_made_and_only_built_ins_are_listed) {
    symbols_.LoadFileSymbols();
    EXPECT_EQ(symbols_.GetSymbolCount(), 57);
    EXPECT_FALSE(files::ListFiles(Symbols::IconsFolder().substr(0, Symbols::IconsFolder().size() - 1)).empty());
    symbols_.RemoveSymbol(3); // built-ins stay
    EXPECT_EQ(symbols_.GetSymbolCount(), 57);
}

TEST_F(SymbolFiles, are_scaled_into_a_cell_and_renumbered_on_removal) {
    symbols_.LoadFileSymbols();
    const std::wstring icons = Symbols::IconsFolder();
    WriteBmp(icons + L"a.bmp", 48, 48, 255, 0, 0);
    WriteBmp(icons + L"b.bmp", 32, 32, 0, 255, 0);
    WriteBmp(icons + L"c.bmp", 16, 16, 0, 0, 255);
    WriteBmp(icons + L"d.bmp", 32, 32, 255, 255, 0);
    WriteBmp(icons + L"e.bmp", 32, 32, 255, 0, 255);
    Symbols fresh;
    ASSERT_TRUE(fresh.Load(gdi::Bitmap(32 * 67, 32, gdi::Rgb(0, 0, 255)), 32));
    fresh.LoadFileSymbols();
    ASSERT_EQ(fresh.GetSymbolCount(), 62);
    EXPECT_EQ(fresh.GetSymbolName(57), L"a.bmp");
    EXPECT_EQ(fresh.FindSymbol(L"a.bmp"), 67); // the strip's 67 cells come first
    const gdi::Bitmap scaled = fresh.GetImageList()->GetImage(67);
    EXPECT_EQ(scaled.Width(), 32);
    EXPECT_EQ(scaled.GetPixel(16, 16), gdi::Rgb(255, 0, 0));
    EXPECT_EQ(fresh.FindSymbol(L"d.bmp"), 70);

    fresh.RemoveSymbol(59); // c.bmp, the third of five
    EXPECT_EQ(fresh.GetSymbolCount(), 61);
    EXPECT_EQ(fresh.FindSymbol(L"d.bmp"), 69);
    EXPECT_EQ(fresh.FindSymbol(L"e.bmp"), 70);
    EXPECT_EQ(fresh.FindSymbol(L"c.bmp"), 0);
    EXPECT_EQ(fresh.GetImageList()->GetImage(69).GetPixel(16, 16), gdi::Rgb(255, 255, 0));
    EXPECT_TRUE(files::ListFiles(icons + L"c.bmp").empty());

    // A file of a name the folder holds is refused.
    WriteBmp(L"\\d.bmp", 32, 32, 1, 2, 3);
    EXPECT_EQ(fresh.AddSymbolFromFile(L"\\d.bmp"), -1);
    EXPECT_EQ(fresh.GetSymbolCount(), 61);
    WriteBmp(L"\\f.bmp", 32, 32, 1, 2, 3);
    EXPECT_EQ(fresh.AddSymbolFromFile(L"\\f.bmp"), 71);
}

} // namespace
