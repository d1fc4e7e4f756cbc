/*
 * Checks the list, edit and scroll controls by driving them as a program does and as a user does,
 * since the two differ: user actions notify the parent, while the program's own changes are
 * silent. The ...ByUser methods, TypeText and SimulateTap stand for the user. Controls are created
 * on a parent window whose handlers record what arrives, and the painting tests call Grab to force
 * drawing, then look at the recorded calls or the pixels.
 */
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_view.h"
#include "platform/ui/range_controls.h"

#include <gtest/gtest.h>
#include <array>
#include <set>
#include <vector>

namespace {

// The parent for the controls under test. A test declares it before its controls, so that they are
// destroyed first and their parent is still there.
struct Host {
    ui::Window window;
    Host() {
        window.Create(nullptr, ui::Rect{0, 0, 480, 400});
        window.Show();
    }
};

// The search begins at the item after startAfter and wraps at the end, so -1 begins at the top.
// After item 0, "NAD83" is found at 3; after item 3, "nad8" passes item 4 and wraps to 0. An exact
// search needs the whole text, so "nad8" finds nothing, and an empty text matches nothing in
// either search.
TEST(ComboBox, finds_by_leading_text_without_case_wrapping_after_the_start) {
    Host host;
    ui::ComboBox combo;
    ASSERT_TRUE(combo.Create(&host.window, ui::Rect{0, 0, 200, 30}, 1000, {"DROPDOWNLIST"}));
    for (const wchar_t* s : {L"NAD83 (HARN)", L"NAD27", L"ETRS89", L"nad83", L"WGS 84"})
        combo.AddString(s);
    struct Row {
        int startAfter;
        const wchar_t* text;
        int leading;
        int exact;
    } rows[] = {
        {-1, L"NAD83", 0, 3},  {0, L"NAD83", 3, 3}, {3, L"nad8", 0, -1},   {-1, L"wgs", 4, -1},
        {-1, L"WGS 84", 4, 4}, {-1, L"", -1, -1},   {-1, L"OSGB", -1, -1}, {4, L"ETRS89", 2, 2},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(combo.FindString(r.startAfter, r.text), r.leading) << r.startAfter << " " << r.text;
        EXPECT_EQ(combo.FindStringExact(r.startAfter, r.text), r.exact) << r.startAfter << " " << r.text;
    }
    EXPECT_EQ(combo.SelectString(-1, L"osgb"), -1);
    EXPECT_EQ(combo.GetCurSel(), -1); // a failed select leaves the choice alone
    EXPECT_EQ(combo.SelectString(-1, L"etrs"), 2);
    EXPECT_EQ(combo.GetText(), L"ETRS89");
}

// AddString returns the place where the text landed, not the order of the calls: "charlie" goes to
// 1 between "Alpha" and "delta", then "Bravo" takes 1 and moves "charlie" to 2. A value must
// therefore be attached by the returned or looked-up index. Item 9 does not exist and gives -1,
// and DeleteString returns the 3 items left.
TEST(ComboBox, sorted_box_inserts_in_order_and_keeps_item_values) {
    Host host;
    ui::ComboBox combo;
    ASSERT_TRUE(combo.Create(&host.window, ui::Rect{0, 0, 200, 30}, 1000, {"DROPDOWN", "SORT"}));
    EXPECT_EQ(combo.AddString(L"delta"), 0);
    EXPECT_EQ(combo.AddString(L"Alpha"), 0);
    EXPECT_EQ(combo.AddString(L"charlie"), 1);
    EXPECT_EQ(combo.AddString(L"Bravo"), 1);
    combo.SetItemData(2, 77);
    EXPECT_EQ(combo.GetLBText(2), L"charlie");
    EXPECT_EQ(combo.GetItemData(2), 77);
    EXPECT_EQ(combo.GetItemData(9), -1);
    EXPECT_EQ(combo.DeleteString(0), 3);
    EXPECT_EQ(combo.GetLBText(0), L"Bravo");
}

TEST(ComboBox, user_pick_notifies_selection_then_close_up_to_the_parent) {
    Host host;
    ui::ComboBox combo;
    combo.Create(&host.window, ui::Rect{0, 0, 200, 30}, 1002, {"DROPDOWNLIST"});
    combo.AddString(L"Left");
    combo.AddString(L"Right");
    std::vector<std::pair<ui::Notify, int>> seen;
    // The code is captured by value because the loop variable is gone when the handler runs.
    // Reading GetCurSel inside it proves that the new choice is already in place at the first
    // notification.
    for (ui::Notify n : {ui::Notify::SelChange, ui::Notify::CloseUp})
        host.window.OnNotify(1002, n, [&, n] { seen.push_back({n, combo.GetCurSel()}); });
    combo.SetCurSel(0); // programmatic: no notification
    combo.PickByUser(1);
    EXPECT_EQ(seen, (std::vector<std::pair<ui::Notify, int>>{{ui::Notify::SelChange, 1}, {ui::Notify::CloseUp, 1}}));
}

// Characters are filtered one by one, so "12a3-4" keeps its digits as "1234" instead of being
// refused, and a limit of 5 cuts "abcdefg" to "abcde". A read-only field takes nothing and its
// modify flag stays clear.
TEST(Edit, typing_follows_limit_digits_case_and_read_only_and_sets_the_modify_flag) {
    Host host;
    struct Row {
        std::set<std::string> flags;
        int limit;
        std::wstring typed;
        std::wstring result;
    } rows[] = {
        {{}, 5, L"abcdefg", L"abcde"},
        {{"NUMBER"}, 0, L"12a3-4", L"1234"},
        {{"UPPERCASE"}, 0, L"ab1", L"AB1"},
        {{"READONLY"}, 0, L"xyz", L""},
    };
    for (const Row& r : rows) {
        ui::Edit edit;
        edit.Create(&host.window, ui::Rect{0, 0, 200, 30}, 1000, r.flags);
        // In these rows a limit of 0 means that none is set.
        if (r.limit)
            edit.SetLimitText(r.limit);
        EXPECT_FALSE(edit.GetModify());
        edit.TypeText(r.typed);
        EXPECT_EQ(edit.GetText(), r.result);
        EXPECT_EQ(edit.GetModify(), !r.flags.count("READONLY"));
        edit.SetText(L"12345");
        EXPECT_FALSE(edit.GetModify()); // the program's text is not a user change
    }
    ui::Edit edit;
    edit.Create(&host.window, ui::Rect{0, 0, 200, 30}, 1001);
    edit.SetText(L"Survey");
    // The end of a selection is exclusive: 1 to 3 covers "ur", so replacing it leaves "S", "--"
    // and "vey".
    edit.SetSel(1, 3);
    int s = 0, e = 0;
    edit.GetSel(s, e);
    EXPECT_EQ(std::make_pair(s, e), std::make_pair(1, 3));
    edit.ReplaceSel(L"--");
    EXPECT_EQ(edit.GetText(), L"S--vey");
}

TEST(ListBox, multiple_selection_and_finding) {
    Host host;
    ui::ListBox list;
    list.Create(&host.window, ui::Rect{0, 0, 200, 100}, 1000, {"MULTISEL"});
    for (const wchar_t* s : {L"COM1", L"COM2", L"COM5"})
        list.AddString(s);
    // With MULTISEL a pick toggles its row: after 0 and 2 two rows are selected, and picking 0
    // again releases it.
    list.PickByUser(0);
    list.PickByUser(2);
    EXPECT_EQ(list.GetSelCount(), 2);
    list.PickByUser(0);
    EXPECT_FALSE(list.GetSel(0));
    EXPECT_EQ(list.FindStringExact(-1, L"com5"), 2);
}

// With two fields the number is the width; with three, the middle one is the alignment (1 centre,
// 2 right) and the last the width. A width of 0 becomes 1. "Broken" has no number and ends the
// reading, so "Later" is not added, yet the three columns before it stay and the call returns
// true.
TEST(ListView, appends_columns_from_a_specification) {
    Host host;
    ui::ListView list;
    list.Create(&host.window, ui::Rect{0, 0, 300, 200}, 1039, {"REPORT"});
    EXPECT_TRUE(list.AppendColumns(L"Name, 80; Distance,2, 0;Mount,1,60;Broken;Later,50"));
    ASSERT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.GetColumnText(0), L"Name");
    EXPECT_EQ(list.GetColumnText(1), L" Distance"); // a blank after ";" belongs to the title
    EXPECT_EQ(list.GetColumnWidth(0), 80);
    EXPECT_EQ(list.GetColumnWidth(1), 1);
    EXPECT_EQ(list.GetColumnAlign(1), ui::ColumnAlign::Right);
    EXPECT_EQ(list.GetColumnAlign(2), ui::ColumnAlign::Center);
}

// The comparison gets the values set with SetItemData, not the row numbers or texts. That gives 9,
// 10, 100, where sorting by text would give 10, 100, 9.
TEST(ListView, rows_keep_texts_values_and_sort_by_a_comparison_of_values) {
    Host host;
    ui::ListView list;
    list.Create(&host.window, ui::Rect{0, 0, 300, 200}, 1039, {"REPORT", "SINGLESEL"});
    list.InsertColumn(0, L"ID", 100);
    list.InsertColumn(1, L"Dist", 100, ui::ColumnAlign::Right);
    const int values[] = {10, 9, 100};
    for (int i = 0; i < 3; ++i) {
        int row = list.InsertItem(i, L"P" + std::to_wstring(values[i]));
        list.SetItemText(row, 1, std::to_wstring(values[i]));
        list.SetItemData(row, values[i]);
    }
    // Row 2 holds 100, the largest value, so it is expected at index 2 after the sort as well.
    list.SetSelected(2);
    list.SortItems([](std::intptr_t a, std::intptr_t b) { return a < b ? -1 : a > b ? 1 : 0; });
    EXPECT_EQ(list.GetItemText(0, 1), L"9");
    EXPECT_EQ(list.GetItemText(2, 0), L"P100");
    EXPECT_EQ(list.GetNextSelected(-1), 2); // the selection moved with its row
    int clicked = -2;
    host.window.OnNotifyInfo(1039, ui::Notify::ColumnClick, [&](const ui::NotifyInfo& i) { clicked = i.column; });
    list.ClickHeaderByUser(1);
    EXPECT_EQ(clicked, 1);
}

TEST(ListView, a_new_image_list_keeps_the_selection_and_focus) {
    Host host;
    ui::ListView list;
    list.Create(&host.window, ui::Rect{0, 0, 300, 200}, 1039, {"REPORT", "SINGLESEL"});
    list.InsertColumn(0, L"Symbol", 200);
    for (int i = 0; i < 3; ++i)
        list.InsertItem(i, L"S" + std::to_wstring(i), i);
    list.SetSelected(1);
    list.SetFocusedRow(1);
    gdi::ImageList images(16, 16);
    // One strip 48 wide holds three pictures of 16, matching the image numbers 0 to 2 given to the
    // rows.
    images.Add(gdi::Bitmap(48, 16, gdi::Rgb(0, 0, 255)));
    list.SetSmallImageList(&images);
    EXPECT_EQ(list.GetNextSelected(-1), 1);
    EXPECT_EQ(list.GetFocusedRow(), 1);
    // Taking the image list away must spare the selection just as setting one does.
    list.SetSmallImageList(nullptr);
    EXPECT_EQ(list.GetNextSelected(-1), 1);
}

// A parent that records the state changes its list reports.
struct StateHost : ui::Window {
    std::vector<std::array<int, 3>> changes; // row, old, new
    bool HandleNotify(const ui::NotifyInfo& info) override {
        // Changes that carry no new state are left out, so the record holds state pictures alone.
        if (info.code == ui::Notify::ItemChanged && info.newState != 0)
            changes.push_back({info.row, info.oldState, info.newState});
        return true;
    }
};

// States are numbered from 1, and with four pictures 4 is followed by 1, never by 0. Row 0 starts
// at 3 and three taps take it to 4, 1 and 2; row 1 goes from 1 to 2.
TEST(ListView, a_tap_on_a_state_image_advances_it_cyclically_and_only_the_user_notifies) {
    StateHost host;
    host.Create(nullptr, ui::Rect{0, 0, 480, 400});
    host.Show();
    ui::ListView list;
    ASSERT_TRUE(list.Create(&host, ui::Rect{0, 0, 300, 200}, 1133, {"REPORT"}));
    list.SetCheckBoxes();
    list.InsertColumn(0, L"Point ID", 150);
    gdi::ImageList states(16, 16);
    for (int k = 0; k < 4; ++k)
        states.Add(gdi::Bitmap(16, 16, gdi::Rgb(60 * k, 0, 0)));
    list.SetStateImageList(&states);
    for (int i = 0; i < 2; ++i)
        list.InsertItem(i, L"P" + std::to_wstring(i));
    // Programmatic changes are silent.
    ASSERT_TRUE(list.SetItemStateImage(0, 3));
    ASSERT_TRUE(list.SetItemStateImage(1, 1));
    EXPECT_TRUE(host.changes.empty());
    EXPECT_EQ(list.GetItemStateImage(0), 3);
    // Row 5 does not exist, so the call is refused.
    EXPECT_FALSE(list.SetItemStateImage(5, 1));

    // The user's taps on the picture: through the real input path, then the shortcut.
    const ui::Rect row = list.GetItemRect(0);
    // An offset of 6 falls inside the picture, which is 16 wide; the offset of 100 used further
    // down lies well past it, on the text.
    ui::SimulateTap(list, ui::Point{row.left + 6, (row.top + row.bottom) / 2});
    list.ClickStateImageByUser(0);
    list.ClickStateImageByUser(0);
    list.ClickStateImageByUser(1);
    const std::vector<std::array<int, 3>> expected = {{0, 3, 4}, {0, 4, 1}, {0, 1, 2}, {1, 1, 2}};
    EXPECT_EQ(host.changes, expected);
    EXPECT_EQ(list.GetItemStateImage(0), 2);
    // A tap on the text of the row selects it and leaves its state alone.
    ui::SimulateTap(list, ui::Point{row.left + 100, (row.top + row.bottom) / 2});
    EXPECT_EQ(list.GetItemStateImage(0), 2);
    EXPECT_TRUE(list.IsSelected(0));
}

// The list stores no texts: it announces a range of rows through cacheHint and fetches them
// through getItemText. With 10000 rows, asking for more than the visible ones would be costly, so
// each requested row must lie inside the announced range.
TEST(ListView, owner_data_list_asks_only_for_the_rows_it_shows) {
    Host host;
    ui::ListView list;
    list.Create(&host.window, ui::Rect{0, 0, 240, 300}, 1039, {"REPORT", "OWNERDATA"});
    list.InsertColumn(0, L"ID", 120);
    list.InsertColumn(1, L"Name", 120);
    std::set<int> asked;
    std::vector<std::pair<int, int>> hints;
    list.getItemText = [&](int row, int column) {
        asked.insert(row);
        return L"r" + std::to_wstring(row) + L"c" + std::to_wstring(column);
    };
    list.cacheHint = [&](int from, int to) { hints.push_back({from, to}); };
    list.SetItemCount(10000);
    // Grab makes the list paint, and painting is what brings the hint and the requests for text.
    list.Grab();
    int perPage = list.GetCountPerPage();
    ASSERT_GT(perPage, 3);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].first, 0);
    EXPECT_LE(hints[0].second, perPage);
    ASSERT_FALSE(asked.empty());
    // The last row of a hint is included in its range, hence "at most" and not "less than".
    EXPECT_LE(*asked.rbegin(), hints[0].second);

    // Forgetting the first page makes sure that the rows checked below were asked for after the
    // jump.
    asked.clear();
    list.EnsureVisible(5000);
    list.Grab();
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_LE(hints[1].first, 5000);
    EXPECT_GE(hints[1].second, 5000);
    for (int r : asked)
        EXPECT_TRUE(r >= hints[1].first && r <= hints[1].second) << r;

    list.Grab(); // same rows again: no new hint
    EXPECT_EQ(hints.size(), 2u);
    // Row 42 is off screen by now; reading it still works, because the text comes from the
    // callback.
    EXPECT_EQ(list.GetItemText(42, 1), L"r42c1");
}

// The bar only tells its parent what the user did. The position stays 0 even after a drag to 40,
// so a page that wants the bar to follow has to set the new position itself.
TEST(ScrollBar, reports_the_user_action_without_moving_itself) {
    struct Page : ui::Window {
        std::vector<std::pair<int, int>> scrolls;
        void OnScroll(ui::Window*, int code, int pos) override { scrolls.push_back({code, pos}); }
    } page;
    page.Create(nullptr, ui::Rect{0, 0, 200, 300});
    ui::ScrollBar bar;
    bar.Create(&page, ui::Rect{186, 0, 200, 142}, 64000, {"VERTICAL"});
    // The arguments are the lowest and highest value, the page size and the position, as the
    // checks at the end read them back.
    bar.SetScrollInfo(0, 352, 264, 0);
    bar.ActByUser(ui::SbLineDown);
    bar.ActByUser(ui::SbThumbTrack, 40);
    EXPECT_EQ(page.scrolls, (std::vector<std::pair<int, int>>{{ui::SbLineDown, 0}, {ui::SbThumbTrack, 40}}));
    EXPECT_EQ(bar.GetScrollPos(), 0);
    int min = -1, max = -1;
    bar.GetScrollRange(min, max);
    EXPECT_EQ(std::make_pair(min, max), std::make_pair(0, 352));
    EXPECT_EQ(bar.GetPage(), 264);
}

} // namespace

namespace {

// Notes which rows it is asked to draw, and paints the selected one blue and the others green, so
// that a pixel tells the state passed in.
class SampleRows : public ui::ListView {
public:
    std::vector<int> drawn;
    int width = 0;
    void OnDrawItem(gdi::DeviceContext& dc, int row, const ui::Rect& rect, bool selected, bool) override {
        drawn.push_back(row);
        width = rect.Width();
        dc.FillSolidRect(rect, selected ? gdi::Rgb(0, 0, 128) : gdi::Rgb(0, 200, 0));
    }
};

// Paints in red, a colour the rows do not use, so a red pixel can only come from the header.
class SortHeader : public ui::Header {
public:
    std::vector<int> drawn;
    void OnDrawItem(gdi::DeviceContext& dc, int column, const ui::Rect& rect, bool) override {
        drawn.push_back(column);
        dc.FillSolidRect(rect, gdi::Rgb(255, 0, 0));
    }
};

// The header is attached before the column is inserted, and column 0 is then marked for owner
// drawing. A single Grab must call the list once for each of its three rows and the header once
// for its column.
TEST(ListView, owner_drawn_rows_and_header_items_paint_through_the_owner) {
    Host host;
    SampleRows list;
    list.Create(&host.window, ui::Rect{0, 0, 240, 200}, 1039, {"REPORT", "SINGLESEL", "OWNERDRAWFIXED"});
    SortHeader header;
    list.AttachHeader(header);
    list.InsertColumn(0, L"Layers", 240);
    for (const wchar_t* name : {L"roads", L"rivers", L"poles"})
        list.InsertItem(-1, name);
    list.SetSelected(1);
    header.SetOwnerDrawItem(0);
    gdi::Bitmap shot = list.Grab();
    EXPECT_EQ(list.drawn, (std::vector<int>{0, 1, 2}));
    // The rectangle spans the row, not just its text; the bound stays below the column's 240 and
    // so asks for no exact width.
    EXPECT_GT(list.width, 200);
    EXPECT_EQ(header.drawn, std::vector<int>{0});
    EXPECT_EQ(shot.GetPixel(120, 5), gdi::Rgb(255, 0, 0)); // the header item
    // The rectangle is in the coordinates of the grabbed picture, so the middle of row 1 can be
    // read directly and must be the blue of the selected row.
    ui::Rect row1 = list.GetItemRect(1);
    EXPECT_EQ(shot.GetPixel(120, (row1.top + row1.bottom) / 2), gdi::Rgb(0, 0, 128));
    EXPECT_EQ(&list.GetHeader(), &header);
}

} // namespace
