/*
 * Checks how a menu of item texts gets its file name, edits its list and stores it as a text file
 * with one item per line. The name is built from a base path and a suffix, and Save, Load, Exists
 * and DeleteStore then work on that path. The file tests run in the fixture's folder and compare
 * raw bytes as well as items, so the line format is pinned from both sides.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/map/menu_attribute.h"
#include "app/map/tests/map_fixture.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"

namespace {

using MenuFileTest = MapFolderTest;

TEST(FileMenuAttribute, names_come_from_the_last_dot_of_the_whole_path) {
    struct Case {
        std::wstring base, suffix;
        const wchar_t* second;
        std::wstring expected;
    };
    // The name is cut at the last dot and the suffix and .mnu are put on: Roads.shp with Type
    // gives RoadsType.mnu. The dot may lie in a folder name, so Maps 2.0\roads is cut to Maps 2
    // and becomes Maps 2Type.mnu. Without a dot nothing is cut, and the name of 300 letters gives
    // an empty path.
    const Case cases[] = {
        {L"\\My Documents\\Roads.shp", L"Type", nullptr, L"\\My Documents\\RoadsType.mnu"},
        {L"\\My Documents\\Roads.shp", L"Type", L"Main", L"\\My Documents\\RoadsTypeMain.mnu"},
        {L"\\My Documents\\FeatureCodes", L"", nullptr, L"\\My Documents\\FeatureCodes.mnu"},
        {L"\\Storage Card\\Maps 2.0\\roads", L"Type", nullptr, L"\\Storage Card\\Maps 2Type.mnu"},
        {L"\\My Documents\\a.b.csv", L"Id", nullptr, L"\\My Documents\\a.bId.mnu"},
        {L"\\" + std::wstring(300, L'x') + L".csv", L"Id", nullptr, L""},
    };
    for (const Case& c : cases) {
        FileMenuAttribute menu(c.base, c.suffix);
        // SetName builds the path anew from the same base, with the second part after the suffix,
        // and returns what GetPath then gives.
        if (c.second != nullptr) {
            const std::wstring second = c.second;
            EXPECT_EQ(menu.SetName(c.suffix, &second), c.expected);
        }
        EXPECT_EQ(menu.GetPath(), c.expected);
    }
}

TEST(MenuAttribute, list_keeps_at_most_fifty_and_edits_in_place) {
    FileMenuAttribute menu(L"\\x.csv", L"F");
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(menu.AddItem(std::to_wstring(i)), 1);
    EXPECT_EQ(menu.AddItem(L"more"), 0);
    EXPECT_EQ(menu.GetCount(), 50);
    // Indexes just outside 0 to 49 are ignored; removing 0 then moves the later items down by one.
    menu.RemoveItem(-1);
    menu.RemoveItem(50);
    EXPECT_EQ(menu.GetCount(), 50);
    menu.RemoveItem(0);
    EXPECT_EQ(menu.GetCount(), 49);
    EXPECT_EQ(menu.GetItem(0), L"1");

    menu.Clear();
    menu.AddItem(L"Birch");
    menu.AddItem(L"Oak");
    menu.AddItem(L"");
    // Cutting to 3 turns Birch into Bir and leaves Oak, which just fits, and the empty item as
    // they are.
    menu.TruncateItems(3);
    EXPECT_EQ(menu.GetItem(0), L"Bir");
    EXPECT_EQ(menu.GetItem(1), L"Oak");
    menu.TruncateItems(0);
    EXPECT_EQ(menu.GetItem(0), L"");
    EXPECT_EQ(menu.GetItem(1), L"");
}

TEST_F(MenuFileTest, items_read_back_as_saved_whatever_their_length) {
    FileMenuAttribute menu(L"\\My Documents\\Roads.shp", L"Type");
    EXPECT_EQ(menu.Exists(), 0);
    EXPECT_EQ(menu.Load(), 0);
    // An empty text, one past thirty characters and one with letters outside ASCII must survive
    // the round trip.
    const std::wstring items[] = {L"Main", L"", L"A very long item text that runs past thirty characters", L"Größe"};
    for (const std::wstring& item : items)
        menu.AddItem(item);
    ASSERT_EQ(menu.Save(), 1);
    EXPECT_EQ(menu.Exists(), 1);

    std::string bytes;
    ASSERT_TRUE(files::ReadBinaryFile(L"\\My Documents\\RoadsType.mnu", bytes));
    // Main and its line end take 6 bytes; the empty item is a bare line end of 2.
    EXPECT_EQ(bytes.substr(0, 8), "Main\r\n\r\n");

    FileMenuAttribute again(L"\\My Documents\\Roads.shp", L"Type");
    again.AddItem(L"kept");
    ASSERT_EQ(again.Load(), 1);
    // One item held before the load plus four from the file, so file item i is found at i + 1.
    ASSERT_EQ(again.GetCount(), 5);
    EXPECT_EQ(again.GetItem(0), L"kept"); // Load appends
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(again.GetItem(i + 1), items[i]);

    EXPECT_EQ(again.DeleteStore(), 1);
    EXPECT_EQ(again.Exists(), 0);
}

TEST_F(MenuFileTest, file_lines_become_items_up_to_fifty) {
    struct Case {
        const char* label;
        std::string bytes;
        std::vector<std::wstring> items;
    };
    std::string many;
    for (int i = 0; i < 55; ++i)
        many += std::to_string(i) + "\r\n";
    // A line end closes an item and does not start another, so a and b with two line ends give two
    // items, not three. An empty file still loads with 1, unlike a file that does not exist.
    const Case cases[] = {
        {"empty file", "", {}},
        {"last line without end", "a\r\nbc", {L"a", L"bc"}},
        {"empty line in the middle", "a\r\n\r\nb\r\n", {L"a", L"", L"b"}},
        {"bare line feeds", "a\nb\n", {L"a", L"b"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(files::WriteBinaryFile(L"\\My Documents\\FeatureCodes.mnu", c.bytes));
        // A base without a dot and an empty suffix lead to the file just written.
        FileMenuAttribute menu(L"\\My Documents\\FeatureCodes", L"");
        ASSERT_EQ(menu.Load(), 1) << c.label;
        ASSERT_EQ(menu.GetCount(), static_cast<int>(c.items.size())) << c.label;
        for (size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(menu.GetItem(static_cast<int>(i)), c.items[i]) << c.label;
    }
    ASSERT_TRUE(files::WriteBinaryFile(L"\\My Documents\\FeatureCodes.mnu", many));
    FileMenuAttribute menu(L"\\My Documents\\FeatureCodes", L"");
    // Of 55 lines the first fifty are kept, 0 to 49, and Load still reports success.
    ASSERT_EQ(menu.Load(), 1);
    EXPECT_EQ(menu.GetCount(), 50);
    EXPECT_EQ(menu.GetItem(49), L"49");
}

} // namespace
