/*
 * Checks the panel's paging, hit testing, tab layout and launching without opening a window. The
 * fixture builds a model and a PanelModel over it, with callbacks that record launches and count
 * requests for the options. The tests change the model in place, send pen positions or call the
 * paging methods, and read the state back. Cell geometry follows the model at once, but a change
 * of enabled groups needs Refresh, and tabs need LayoutTabs before they are read again.
 */
#include "launcher/panel_model.h"

#include "platform/files/tests/temp_root.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace launcher;

namespace {

// Counts 7 pixels for every character, so tab widths do not depend on an installed font: "Group"
// is 35 pixels.
int FixedWidth(const std::wstring& s) {
    return static_cast<int>(s.size()) * 7;
}

// The number in the name and path shows which item a launch came from: item 4 runs \Program4.exe.
std::vector<LauncherItem> Items(int count) {
    std::vector<LauncherItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back({L"Item" + std::to_wstring(i), L"\\Program" + std::to_wstring(i) + L".exe", L"", L"", 0, i});
    return items;
}

class PanelModelTest : public files::testing::TempRoot {
protected:
    // Groups 0, 1 and 2 enabled, group 1 current with 20 items; 56-pixel icons in 58-pixel cells give
    // 4 columns and 3 rows (12 a page) on a 240 x 200 panel with the tab bar at the top.
    void SetUp() override {
        TempRoot::SetUp();
        Reset();
    }
    // Runs more than once within the table test, so it empties the records as well as replacing
    // the model and the panel.
    void Reset() {
        model_ = LauncherModel();
        executed_.clear();
        optionsOpened_ = 0;
        for (int g = 0; g < kGroupCount; ++g)
            model_.groups[g].groupCheck = g < 3;
        for (int g = 0; g < 3; ++g) {
            model_.groups[g].iconSize = 56;
            model_.groups[g].items = Items(g == 1 ? 20 : 3);
        }
        model_.settings.systemHeight = 200;
        // Each launch is kept as file|arguments, so one without arguments ends in a bar.
        panel_ = std::make_unique<PanelModel>(
            model_,
            PanelActions{[this](const std::wstring& f, const std::wstring& a) { executed_.push_back(f + L"|" + a); },
                         [this] { ++optionsOpened_; }});
        panel_->SetWidth(240);
        // Refresh takes up the enabled groups before group 1 is made current, and the tabs are
        // laid out last, when width and groups are known.
        panel_->Refresh();
        panel_->SetCurrentGroup(1);
        panel_->LayoutTabs(FixedWidth);
    }
    // Item 5 is in column 1, row 1, so its centre is {1 + 58 + 29, 21 + 58 + 29} = {88, 108}. The
    // 21 is the 20-pixel tab band plus a 1-pixel margin. Only items 0 to 11, the first page, have
    // a place on the panel this way.
    static std::pair<int, int> CentreOf(int item) { return {1 + (item % 4) * 58 + 29, 21 + (item / 4) * 58 + 29}; }
    void Gesture(std::pair<int, int> down, std::pair<int, int> up) {
        panel_->PenDown(down.first, down.second);
        panel_->PenUp(up.first, up.second);
    }

    // Declared before panel_ so that it is destroyed after it: the panel keeps working on this
    // very object, which is why tests can edit it after Reset.
    LauncherModel model_;
    std::unique_ptr<PanelModel> panel_;
    std::vector<std::wstring> executed_;
    int optionsOpened_ = 0;
};

// Four 58-pixel columns take 232 of the 240 pixels. Three rows take 174 of the 178 left under the
// tab band and between the 1-pixel margins. Three 45-pixel tabs from 20 end at 155.
TEST_F(PanelModelTest, layout_of_the_test_panel) {
    const GroupLayout l = panel_->Layout();
    EXPECT_EQ(l.cellWidth, 58);
    EXPECT_EQ(l.cellHeight, 58);
    EXPECT_EQ(l.columns, 4);
    EXPECT_EQ(l.rows, 3);
    ASSERT_EQ(panel_->Tabs().size(), 3u);
    EXPECT_EQ(panel_->Tabs()[0].left, 20);
    EXPECT_EQ(panel_->Tabs()[2].right, 155);
    EXPECT_TRUE(panel_->AllTabsShown());
    const auto cells = panel_->PageCells();
    ASSERT_EQ(cells.size(), 12u);
    EXPECT_EQ(cells[5].rect.left, 59);
    EXPECT_EQ(cells[5].rect.top, 79);
}

// The distance between the pressed and the released item picks the action: none starts the item,
// one step changes the group, two steps change the page. Group 1 has 20 items at 12 a page, so its
// pages start at 0 and 12, and going back from the first wraps to 12.
TEST_F(PanelModelTest, press_and_release_rules) {
    // A press here acts like one just before item 0: released on item 0 it is one step forward, on
    // item 1 two.
    const std::pair<int, int> empty{0, 100}; // the left window margin
    const std::pair<int, int> gear{5, 10}, leftArrow{240 - 30, 10}, rightArrow{240 - 10, 10};
    // The tabs are 45 pixels wide from 20, so 40 falls in the first (20 to 65) and 80 in the
    // second (65 to 110).
    const std::pair<int, int> tab0{40, 10}, tab1{80, 10};
    struct Case {
        const char* label;
        std::pair<int, int> down, up;
        bool reverse;
        bool tapEmpty;
        int group;     // current group afterwards
        int firstItem; // of group 1
        int launched;  // item started, -1 none
        int options;
    } cases[] = {
        {"4 to 5: next group", CentreOf(4), CentreOf(5), false, true, 2, 0, -1, 0},
        {"4 to 6: next page", CentreOf(4), CentreOf(6), false, true, 1, 12, -1, 0},
        {"4 to 3: previous group", CentreOf(4), CentreOf(3), false, true, 0, 0, -1, 0},
        {"4 to 4: starts it", CentreOf(4), CentreOf(4), false, true, 1, 0, 4, 0},
        {"6 to 4: previous page", CentreOf(6), CentreOf(4), false, true, 1, 12, -1, 0},
        {"empty to 0: next group", empty, CentreOf(0), false, true, 2, 0, -1, 0},
        {"empty to 1: next page", empty, CentreOf(1), false, true, 1, 12, -1, 0},
        {"item to empty: next page", CentreOf(2), empty, false, true, 1, 12, -1, 0},
        {"tap on empty space", empty, empty, false, true, 2, 0, -1, 0},
        {"tap on empty space, switched off", empty, empty, false, false, 1, 0, -1, 0},
        {"gear tap opens the options", gear, gear, false, true, 1, 0, -1, 1},
        {"right arrow: next page", rightArrow, rightArrow, false, true, 1, 12, -1, 0},
        {"left arrow: previous page", leftArrow, leftArrow, false, true, 1, 12, -1, 0},
        {"reversed right arrow: previous page", rightArrow, rightArrow, true, true, 1, 12, -1, 0},
        {"reversed left arrow: next page", leftArrow, leftArrow, true, true, 1, 12, -1, 0},
        {"current tab: next page", tab1, tab1, false, true, 1, 12, -1, 0},
        {"other tab: that group", tab0, tab0, false, true, 0, 0, -1, 0},
        {"tab to tab: scrolls, all shown stay", tab0, tab1, false, true, 1, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Has to come before the two settings below, because it replaces the whole model and would
        // wipe them.
        Reset();
        model_.settings.reverseArrow = c.reverse;
        model_.settings.tapEmptyAdvances = c.tapEmpty;
        Gesture(c.down, c.up);
        EXPECT_EQ(panel_->Current(), c.group);
        EXPECT_EQ(panel_->FirstItem(1), c.firstItem);
        EXPECT_EQ(executed_.size(), c.launched >= 0 ? 1u : 0u);
        // The size check above does not stop the test when it fails, so the record is tested for
        // emptiness before it is indexed.
        if (c.launched >= 0 && !executed_.empty()) {
            EXPECT_EQ(executed_[0], L"\\Program" + std::to_wstring(c.launched) + L".exe|");
        }
        EXPECT_EQ(optionsOpened_, c.options);
        EXPECT_EQ(panel_->Pressed(), kHitNothing);
    }
}

// With nowhere else to go, a step right, a step left and a tap on empty space must leave the group
// as it is, and must not turn the page or start an item instead.
TEST_F(PanelModelTest, one_enabled_group_neither_drags_nor_taps_to_another) {
    for (int g = 0; g < kGroupCount; ++g)
        model_.groups[g].groupCheck = g == 1;
    panel_->Refresh();
    panel_->LayoutTabs(FixedWidth);
    Gesture(CentreOf(4), CentreOf(5));
    Gesture(CentreOf(5), CentreOf(4));
    Gesture({0, 100}, {0, 100});
    EXPECT_EQ(panel_->Current(), 1);
    EXPECT_EQ(panel_->FirstItem(), 0);
    EXPECT_TRUE(executed_.empty());
}

// SetHandled between press and release marks the gesture as used up: the same press and release
// without it starts item 4.
TEST_F(PanelModelTest, a_handled_press_and_hold_only_clears_the_press) {
    panel_->PenDown(CentreOf(4).first, CentreOf(4).second);
    EXPECT_EQ(panel_->Pressed(), 4);
    panel_->SetHandled();
    panel_->PenUp(CentreOf(4).first, CentreOf(4).second);
    EXPECT_TRUE(executed_.empty());
    EXPECT_EQ(panel_->Pressed(), kHitNothing);
}

// Paging wraps at both ends: 0 to 6, where the last 4 items are, then 0 again, and back to 6.
TEST_F(PanelModelTest, pages_of_ten_items_in_two_rows_of_three) {
    LauncherGroup& g = model_.groups[1];
    g.iconSize = 16; // 18-pixel cells: 3 columns on 60 pixels, 2 rows on 60 - 22
    g.items = Items(10);
    model_.settings.systemHeight = 60;
    panel_->SetWidth(60);
    ASSERT_EQ(panel_->Layout().PageSize(), 6);
    EXPECT_TRUE(panel_->HasSeveralPages());
    panel_->NextPage();
    EXPECT_EQ(panel_->FirstItem(), 6);
    EXPECT_EQ(panel_->PageCells().size(), 4u);
    panel_->NextPage();
    EXPECT_EQ(panel_->FirstItem(), 0);
    panel_->PreviousPage();
    EXPECT_EQ(panel_->FirstItem(), 6);
}

// A 252-pixel cell fits neither the width nor the height, so a page holds 0 items. Paging must
// cope with that size of 0 and stay at the first item.
TEST_F(PanelModelTest, a_cell_larger_than_the_icon_area_gives_empty_pages) {
    model_.groups[1].iconSize = 250;
    EXPECT_EQ(panel_->Layout().PageSize(), 0);
    EXPECT_TRUE(panel_->PageCells().empty());
    EXPECT_FALSE(panel_->HasSeveralPages());
    panel_->NextPage();
    panel_->PreviousPage();
    EXPECT_EQ(panel_->FirstItem(), 0);
    EXPECT_EQ(panel_->HitTest(100, 100), kHitNothing);
}

// With a height of 200 and a margin of 5 the band covers rows 174 to 193, 20 pixels. The icon area
// gives 175 / 58 = 3 rows.
TEST_F(PanelModelTest, tab_band_at_the_bottom_with_a_margin) {
    model_.settings.menuAtBottom = 1;
    model_.settings.menuBarMargin = 5;
    const int h = model_.settings.systemHeight;
    EXPECT_FALSE(panel_->InTabBand(h - 27));
    EXPECT_TRUE(panel_->InTabBand(h - 26));
    EXPECT_TRUE(panel_->InTabBand(h - 7));
    EXPECT_FALSE(panel_->InTabBand(h - 6));
    EXPECT_EQ(panel_->HitTest(5, h - 20), kHitSettings);
    EXPECT_EQ(panel_->HitTest(5, 10), 0); // the icons now start at the top margin
    EXPECT_EQ(panel_->Layout().rows, (h - 1 - 23 - 1) / 58);
}

// Refresh returns the larger of the system height and the tallest need of an enabled group. Group
// 2 needs 95 pixels, which beats 50 but not 120. The sum is menu bar margin, tab band, top margin,
// icon, twice vMargin, name and bottom margin.
TEST_F(PanelModelTest, panel_height_rises_to_the_tallest_enabled_group) {
    model_.settings.menuBarMargin = 5;
    for (LauncherGroup& g : model_.groups)
        g.iconSize = 16;
    LauncherGroup& g = model_.groups[2];
    g.iconSize = 32;
    g.vMargin = 3;
    g.winTopMargin = 5;
    g.winBottomMargin = 7;
    g.iconNameEnable = 1;
    g.iconNameBottom = 1;
    g.iconNameHeight = 20;
    // If it were counted, the icon, band and menu bar margin alone would need 97 pixels, more than
    // the 95 expected.
    model_.groups[5].iconSize = 72; // disabled: not counted
    model_.settings.systemHeight = 50;
    EXPECT_EQ(panel_->Refresh(), 5 + 20 + 5 + 32 + 6 + 20 + 7);
    model_.settings.systemHeight = 120;
    EXPECT_EQ(panel_->Refresh(), 120);
    // With no group enabled, Refresh switches group 0 on in the model itself, so there is still a
    // group to show.
    for (LauncherGroup& each : model_.groups)
        each.groupCheck = 0;
    panel_->Refresh();
    EXPECT_EQ(model_.groups[0].groupCheck, 1);
    EXPECT_EQ(panel_->EnabledGroups(), std::vector<int>{0});
}

// Names starting with # drive the panel itself and reach the launch callback only when they match
// no command. Folders are handed to fexplore.exe with their path as the argument, which replaces
// the item's own arguments.
TEST_F(PanelModelTest, special_file_names_and_folders) {
    std::filesystem::create_directories(Host("My Documents/Jobs"));
    panel_->LaunchItem(L"#Arrow right", L"");
    EXPECT_EQ(panel_->Current(), 2);
    panel_->LaunchItem(L"#Arrow left", L"");
    EXPECT_EQ(panel_->Current(), 1);
    panel_->LaunchItem(L"#Arrow down", L"");
    EXPECT_EQ(panel_->FirstItem(), 12);
    panel_->LaunchItem(L"#arrow down", L""); // compared exactly: goes to the shell
    panel_->LaunchItem(L"\\My Documents\\Jobs", L"ignored");
    panel_->LaunchItem(L"\\", L"");
    panel_->LaunchItem(L"#Settings", L"");
    EXPECT_EQ(optionsOpened_, 1);
    EXPECT_EQ(executed_,
              (std::vector<std::wstring>{L"#arrow down|", L"fexplore.exe|\\My Documents\\Jobs", L"fexplore.exe|\\"}));
}

// ScrollTabs goes by the last layout: it moves on to the first group that did not fit, or back to
// 0 once the last group was shown. Only the next LayoutTabs changes the tabs themselves.
TEST_F(PanelModelTest, tabs_that_run_out_of_room_scroll) {
    for (int g = 0; g < kGroupCount; ++g) {
        model_.groups[g].groupCheck = 1;
        model_.groups[g].groupName = L"Group"; // within the fixed width: every tab 45 pixels
    }
    panel_->Refresh();
    panel_->LayoutTabs(FixedWidth); // 45-pixel tabs from 20 to 202: four fit
    ASSERT_EQ(panel_->Tabs().size(), 4u);
    EXPECT_FALSE(panel_->AllTabsShown());
    panel_->ScrollTabs();
    EXPECT_EQ(panel_->FirstTab(), 4);
    panel_->LayoutTabs(FixedWidth);
    EXPECT_EQ(panel_->Tabs().front().group, 4);
    EXPECT_EQ(panel_->Tabs().back().group, 7);
    EXPECT_FALSE(panel_->AllTabsShown());
    panel_->ScrollTabs(); // group 7 was reached: back to the first
    EXPECT_EQ(panel_->FirstTab(), 0);
    // Switching to a group whose tab is not shown scrolls to it.
    panel_->LayoutTabs(FixedWidth);
    // Group 3 has the last visible tab, so the step to group 4 is the one that has to scroll.
    panel_->SetCurrentGroup(3);
    panel_->NextGroup();
    EXPECT_EQ(panel_->Current(), 4);
    EXPECT_EQ(panel_->FirstTab(), 4);
}

// A tab is the larger of 35 pixels and its name, plus 10: 45 for "Main" and 73 for "Utilities".
// The next tab moves along, so no gap or overlap appears.
TEST_F(PanelModelTest, a_fixed_tab_width_is_widened_for_a_longer_name) {
    model_.groups[0].groupName = L"Main";      // 28 pixels: the fixed 35
    model_.groups[1].groupName = L"Utilities"; // 63 pixels
    panel_->LayoutTabs(FixedWidth);
    ASSERT_EQ(panel_->Tabs().size(), 3u);
    EXPECT_EQ(panel_->Tabs()[0].right - panel_->Tabs()[0].left, 45);
    EXPECT_EQ(panel_->Tabs()[1].right - panel_->Tabs()[1].left, 73);
    EXPECT_EQ(panel_->Tabs()[2].left, panel_->Tabs()[1].right);
}

// The text gets the given width less 2 pixels, and the dots count towards it: 38 pixels hold 5
// characters, so 3 letters and two dots.
TEST(FitName, long_names_end_in_two_dots) {
    EXPECT_EQ(FitName(L"Short", 40, FixedWidth), L"Short");       // 35 <= 38
    EXPECT_EQ(FitName(L"Longer name", 40, FixedWidth), L"Lon.."); // 5 characters fit in 38
    // Only 3 pixels are left here, less than one character, and the two dots are returned all the
    // same.
    EXPECT_EQ(FitName(L"ABCDEF", 5, FixedWidth), L"..");
}

} // namespace
