// File symbols of the icons folder beside the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "app/map/symbols.h"
#include "platform/files/device_folders.h"
#include "platform/files/device_root.h"
#include "platform/files/file_find.h"
#include "platform/files/tests/temp_root.h"

namespace {

// A 24-bit BMP of one colour with a black border pixel at (0, 0).
void WriteBmp(const std::wstring& devicePath, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::string host;
    ASSERT_TRUE(files::ToHostPath(devicePath, host));
    // Rows of a BMP are padded to a multiple of 4 bytes: 16 pixels take 48 bytes and need none,
    // while 5 pixels would take 15 and be padded to 16.
    const int row = (w * 3 + 3) / 4 * 4;
    // The pixels start after 54 bytes, a 14-byte file header and a 40-byte info header.
    const uint32_t size = 54 + static_cast<uint32_t>(row * h);
    std::string bytes(size, '\0');
    // BMP fields are little-endian; shifting the bytes out one by one gives that order on any
    // host.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B', bytes[1] = 'M';
    // File size, start of the pixels, info header size, width and height. A positive height stores
    // the bottom row first, which does not matter for a picture of one colour.
    put32(2, size), put32(10, 54), put32(14, 40), put32(18, static_cast<uint32_t>(w)),
        put32(22, static_cast<uint32_t>(h));
    // One plane and 24 bits per pixel. Both fields are 16 bits wide, and their high bytes are
    // already zero.
    bytes[26] = 1, bytes[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = 54 + static_cast<size_t>(y * row + x * 3);
            // Pixels are stored blue first, then green and red.
            bytes[at] = static_cast<char>(b), bytes[at + 1] = static_cast<char>(g), bytes[at + 2] = static_cast<char>(r);
        }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // caller loads it.
    std::ofstream(host, std::ios::binary) << bytes;
}

class SymbolFiles : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        // A blue strip of 67 cells, 32 pixels each, so a file symbol in another colour stands out.
        ASSERT_TRUE(symbols_.Load(gdi::Bitmap(32 * 67, 32, gdi::Rgb(0, 0, 255)), 32));
    }
    Symbols symbols_;
};

TEST_F(SymbolFiles, without_a_folder_the_folder_is_made_and_only_built_ins_are_listed) {
    symbols_.LoadFileSymbols();
    EXPECT_EQ(symbols_.GetSymbolCount(), 57);
    // The folder is looked up by its own name, without the closing separator.
    EXPECT_FALSE(files::ListFiles(Symbols::IconsFolder().substr(0, Symbols::IconsFolder().size() - 1)).empty());
    symbols_.RemoveSymbol(3); // built-ins stay
    EXPECT_EQ(symbols_.GetSymbolCount(), 57);
}

TEST_F(SymbolFiles, are_scaled_into_a_cell_and_renumbered_on_removal) {
    // Makes the icons folder, which WriteBmp needs because opening a stream creates no folders.
    symbols_.LoadFileSymbols();
    const std::wstring icons = Symbols::IconsFolder();
    WriteBmp(icons + L"a.bmp", 48, 48, 255, 0, 0);
    WriteBmp(icons + L"b.bmp", 32, 32, 0, 255, 0);
    WriteBmp(icons + L"c.bmp", 16, 16, 0, 0, 255);
    WriteBmp(icons + L"d.bmp", 32, 32, 255, 255, 0);
    WriteBmp(icons + L"e.bmp", 32, 32, 255, 0, 255);
    // A second library, loaded once the files exist, picks them up: 57 + 5 = 62.
    Symbols fresh;
    ASSERT_TRUE(fresh.Load(gdi::Bitmap(32 * 67, 32, gdi::Rgb(0, 0, 255)), 32));
    fresh.LoadFileSymbols();
    ASSERT_EQ(fresh.GetSymbolCount(), 62);
    EXPECT_EQ(fresh.GetSymbolName(57), L"a.bmp");
    EXPECT_EQ(fresh.FindSymbol(L"a.bmp"), 67); // the strip's 67 cells come first
    // The 48 by 48 picture has been brought to the cell's 32 pixels, and its middle is still red.
    const gdi::Bitmap scaled = fresh.GetImageList()->GetImage(67);
    EXPECT_EQ(scaled.Width(), 32);
    EXPECT_EQ(scaled.GetPixel(16, 16), gdi::Rgb(255, 0, 0));
    EXPECT_EQ(fresh.FindSymbol(L"d.bmp"), 70);

    // RemoveSymbol takes the list position, 57 + 2, not the image index 69. The symbols behind it
    // move down by one in both numberings.
    fresh.RemoveSymbol(59); // c.bmp, the third of five
    EXPECT_EQ(fresh.GetSymbolCount(), 61);
    EXPECT_EQ(fresh.FindSymbol(L"d.bmp"), 69);
    EXPECT_EQ(fresh.FindSymbol(L"e.bmp"), 70);
    // An unknown name gives 0, which is also the index of the first built-in symbol.
    EXPECT_EQ(fresh.FindSymbol(L"c.bmp"), 0);
    // Yellow is d.bmp, so its picture moved into the freed cell.
    EXPECT_EQ(fresh.GetImageList()->GetImage(69).GetPixel(16, 16), gdi::Rgb(255, 255, 0));
    EXPECT_TRUE(files::ListFiles(icons + L"c.bmp").empty());

    // A file of a name the folder holds is refused.
    WriteBmp(L"\\d.bmp", 32, 32, 1, 2, 3);
    EXPECT_EQ(fresh.AddSymbolFromFile(L"\\d.bmp"), -1);
    EXPECT_EQ(fresh.GetSymbolCount(), 61);
    WriteBmp(L"\\f.bmp", 32, 32, 1, 2, 3);
    // The four files left hold 67 to 70, so the new one gets 71.
    EXPECT_EQ(fresh.AddSymbolFromFile(L"\\f.bmp"), 71);
}

} // namespace
