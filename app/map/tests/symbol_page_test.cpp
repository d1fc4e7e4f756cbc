// The symbol page against the program's own dialog template, over a library with five file symbols.
#include <gtest/gtest.h>

#include "app/map/symbol_page.h"
#include "app/map/tests/bmp_file.h"
#include "app/map/tests/fake_layer.h"
#include "app/map/tests/map_fixture.h"
#include "platform/files/file_find.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <cstdlib>

namespace {

using map_testing::WriteBmp;

// Puts five file symbols, a.bmp to e.bmp, behind the built-in ones and shows the page for one
// layer. Two numberings meet here. List rows count the 57 built-in symbols and then the files, so
// d.bmp is row 60; image and layer indexes count the strip's 67 cells first, so d.bmp is 70.
class SymbolPageTest : public MapFolderTest {
protected:
    void SetUp() override {
        MapFolderTest::SetUp();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        icons_ = Symbols::IconsFolder();
        // IconsFolder ends with a separator, which is dropped to name the folder itself.
        ASSERT_TRUE(files::CreateFolders(icons_.substr(0, icons_.size() - 1)));
        // Each file has its own colour, so a pixel of a cell tells which symbol lies there. The
        // first is 48 by 48 and does not fit a 32-pixel cell as it is.
        const uint8_t shades[5][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}};
        for (int i = 0; i < 5; ++i)
            WriteBmp(icons_ + std::wstring(1, static_cast<wchar_t>(L'a' + i)) + L".bmp", i == 0 ? 48 : 32,
                     i == 0 ? 48 : 32, shades[i][0], shades[i][1], shades[i][2]);
        // The strip is loaded before the file symbols, whose images follow its cells.
        ASSERT_TRUE(symbols_.Load(ui::LoadBitmapResource(334), 32)); // the VGA strip of 67 cells
        symbols_.LoadFileSymbols();
        ASSERT_EQ(symbols_.GetSymbolCount(), 62);
    }

    // Shows the page in a sheet; `steps` act on the open page, then the sheet ends with `button`.
    void Run(const std::function<void(CSymbolPage&, ui::ListView&)>& steps, int button = ui::IdOk) {
        // The page works on the fixture's layer and library, so the tests can check both after the
        // sheet has closed.
        CSymbolPage page(layer_, symbols_);
        page.onSymbolsChanged = [this] {
            ++refreshes_;
            // The layer finds its index again from its name, since a removal may have moved the
            // symbol.
            layer_.ResolveSymbol();
        };
        ui::PropertySheet sheet(L"Layer");
        sheet.AddPage(page);
        // The hook is handed the sheet, while the steps get the page inside it; the button pressed
        // at the end is the sheet's.
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            auto* list = page.ItemAs<ui::ListView>(CSymbolPage::kListId);
            ASSERT_NE(list, nullptr);
            steps(page, *list);
            shown.PressButton(button);
        });
        EXPECT_EQ(sheet.DoModal(), button);
    }
    bool RemoveEnabled(CSymbolPage& page) { return page.Item(CSymbolPage::kRemoveId)->IsEnabled(); }

    std::wstring icons_;
    // One library is shared by the tests of this fixture. SetUp loads it again, and its count of
    // 62 would fail if file symbols of an earlier test were still in it.
    Symbols& symbols_ = TheSymbols; // what layers resolve their names against
    FakeLayer layer_{L"\\My Documents\\trees.csv"};
    int refreshes_ = 0;
};

TEST_F(SymbolPageTest, lists_every_symbol_and_selects_the_layers) {
    layer_.symbolName = L"d.bmp";
    // Gives 70, the image index, while the row selected below is 60.
    layer_.symbolIndex = symbols_.FindSymbol(L"d.bmp");
    Run([&](CSymbolPage& page, ui::ListView& list) {
        EXPECT_EQ(page.Caption(), L"Symbol");
        ASSERT_EQ(list.GetItemCount(), 62);
        EXPECT_EQ(list.GetItemText(0, 0), L"Diamond 1");
        EXPECT_EQ(list.GetItemText(56, 0), L"Road");
        EXPECT_EQ(list.GetItemText(57, 0), L"a.bmp");
        EXPECT_EQ(list.GetItemImage(56), 56);
        EXPECT_EQ(list.GetItemImage(57), 67); // file symbols follow the whole strip
        EXPECT_EQ(list.GetNextSelected(-1), 60);
        EXPECT_EQ(list.GetFocusedRow(), 60);
        EXPECT_TRUE(RemoveEnabled(page));
        ASSERT_TRUE(page.GrabToPng(Host("symbol_page.png")));
        if (const char* keep = std::getenv("VELTRA_SCREENSHOTS"))
            page.GrabToPng(std::string(keep) + "/symbol_page.png");

        list.ClickRowByUser(14); // "Cross 1": built-in symbols cannot be removed
        EXPECT_FALSE(RemoveEnabled(page));
        // A built-in symbol is kept by its index alone, so choosing one clears the file name.
        EXPECT_EQ(layer_.symbolName, L"");
        // Pressed although disabled, to show that the built-in symbol stays.
        page.PressButton(CSymbolPage::kRemoveId);
        EXPECT_EQ(list.GetItemCount(), 62);
    });
    EXPECT_EQ(layer_.symbolIndex, 14);
    EXPECT_EQ(layer_.symbolName, L"");
    // The click and the refused removal add no refresh of their own beyond the one counted here.
    EXPECT_EQ(refreshes_, 1);
    EXPECT_EQ(symbols_.GetSymbolCount(), 62);
}

TEST_F(SymbolPageTest, removing_the_third_file_symbol_moves_the_later_ones_down) {
    // A second layer that the page does not know. Its index goes stale when c.bmp is removed, and
    // ResolveSymbol has to find it again by name.
    FakeLayer naming(L"\\My Documents\\poles.csv");
    naming.symbolName = L"e.bmp";
    naming.symbolIndex = symbols_.FindSymbol(L"e.bmp");
    ASSERT_EQ(naming.symbolIndex, 71);
    layer_.symbolName = L"c.bmp";
    layer_.symbolIndex = symbols_.FindSymbol(L"c.bmp");
    Run([&](CSymbolPage& page, ui::ListView& list) {
        // Takes away c.bmp, row 59 and image 69. The selection and the layer go to b.bmp in row
        // 58, d.bmp moves to row 59 and image 69, and e.bmp to image 70.
        page.PressButton(CSymbolPage::kRemoveId);
        ASSERT_EQ(list.GetItemCount(), 61);
        EXPECT_EQ(list.GetNextSelected(-1), 58); // the item before
        EXPECT_EQ(layer_.symbolName, L"b.bmp");
        EXPECT_EQ(list.GetItemText(59, 0), L"d.bmp");
        EXPECT_EQ(list.GetItemImage(59), 69);
        EXPECT_EQ(list.GetItemImage(60), 70);
    });
    // Removal deletes the file too, so it would not return at the next load.
    EXPECT_TRUE(files::ListFiles(icons_ + L"c.bmp").empty());
    EXPECT_EQ(layer_.symbolName, L"b.bmp");
    EXPECT_EQ(layer_.symbolIndex, 68);
    naming.ResolveSymbol();
    EXPECT_EQ(naming.symbolIndex, 70);
    // Cyan is the colour of e.bmp, so the pixels moved down together with the name.
    EXPECT_EQ(symbols_.GetImageList()->GetImage(70).GetPixel(16, 16), gdi::Rgb(0, 255, 255));
}

TEST_F(SymbolPageTest, adds_a_bitmap_file_unless_its_name_is_taken) {
    WriteBmp(L"\\My Documents\\flag.bmp", 64, 64, 10, 20, 30);
    // Shares its name with a symbol in the icons folder but has another colour, so an overwrite
    // would show.
    WriteBmp(L"\\My Documents\\b.bmp", 32, 32, 1, 2, 3);
    ui::MessageBoxRecorder boxes;
    Run([&](CSymbolPage& page, ui::ListView& list) {
        for (const wchar_t* chosen : {L"\\My Documents\\flag.bmp", L"\\My Documents\\b.bmp"}) {
            // Answers the file dialog that Add opens, and so has to be set before the press;
            // returning true accepts the path.
            ui::ScopedFileDialogHook files([&](const ui::FileDialogCall& call, std::wstring& path) {
                EXPECT_FALSE(call.save);
                EXPECT_EQ(call.filter, L"Bitmap Files (*.bmp)|*.bmp||");
                path = chosen;
                return true;
            });
            page.PressButton(CSymbolPage::kAddId);
        }
        // One of the two files was added: 62 + 1 rows, with its image at 67 + 5 = 72.
        ASSERT_EQ(list.GetItemCount(), 63);
        EXPECT_EQ(list.GetItemText(62, 0), L"flag.bmp");
        EXPECT_EQ(list.GetItemImage(62), 72);
    });
    // The single message belongs to b.bmp; flag.bmp was added without one.
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, ui::LoadString(CSymbolPage::kCannotAddString));
    EXPECT_FALSE(files::ListFiles(icons_ + L"flag.bmp").empty());
    EXPECT_EQ(symbols_.GetImageList()->GetImage(72).GetPixel(16, 16), gdi::Rgb(10, 20, 30));
    EXPECT_EQ(symbols_.GetImageList()->GetImage(68).GetPixel(16, 16), gdi::Rgb(0, 255, 0)); // b.bmp kept
}

TEST_F(SymbolPageTest, cancel_keeps_the_layers_symbol) {
    layer_.symbolName = L"a.bmp";
    layer_.symbolIndex = symbols_.FindSymbol(L"a.bmp");
    Run(
        [&](CSymbolPage&, ui::ListView& list) {
            list.ClickRowByUser(59);
            // The click changes the layer at once, before the sheet is closed, so Cancel has to
            // put back both name and index.
            EXPECT_EQ(layer_.symbolName, L"c.bmp");
        },
        ui::IdCancel);
    EXPECT_EQ(layer_.symbolName, L"a.bmp");
    EXPECT_EQ(layer_.symbolIndex, 67);
    // Nothing has changed in the end, so the callback is not run.
    EXPECT_EQ(refreshes_, 0);
}

} // namespace
