// The search form and its two result lists offscreen over layers in memory.
#include "app/forms/edit_text_attribute_dlg.h"
#include "app/forms/edit_yes_no_attribute_dlg.h"
#include "app/forms/point_form_ids.h"
#include "app/forms/point_info_dlg.h"
#include "app/forms/search_dlg.h"
#include "app/forms/search_results_dlg.h"
#include "app/forms/tests/page_picture.h"
#include "app/forms/tests/point_forms_fixture.h"
#include "platform/files/device_root.h"
#include "platform/ui/menu.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

using Texts = std::vector<std::wstring>;

// Reads the cells through the same call that supplies the list's text, so the result is in display
// order; an empty list gives an empty vector.
std::vector<std::wstring> Column(ui::ListView& list, int column) {
    std::vector<std::wstring> cells;
    for (int row = 0; row < list.GetItemCount(); ++row)
        cells.push_back(list.OnGetItemText(row, column));
    return cells;
}

// Every kind of field, with pick lists for "Species" and, depending on it, "Variety".
class SearchTest : public PointFormsTest {
protected:
    void SetUp() override {
        PointFormsTest::SetUp();
        // The process id keeps test programs that run at the same time apart. Tests within one
        // process share the directory, which is why it is removed before it is made again.
        root_ = testing::TempDir() + "/search_forms_" + std::to_string(getpid());
        ASSERT_EQ(std::system(("rm -rf '" + root_ + "' && mkdir -p '" + root_ + "/My Documents/job'").c_str()), 0);
        // From here on the forms look for device paths below the temporary directory, so the pick
        // lists written next are the ones they find.
        ASSERT_TRUE(files::SetDeviceRoot(root_));
        const std::string job = root_ + "/My Documents/job/";
        // A pick list is found by layer name plus field name, and a dependent one adds the
        // parent's value, as in treesVarietyOak. Each stream is a temporary that closes at the end
        // of its statement, so the files are complete before a form reads them.
        std::ofstream(job + "treesSpecies.mnu") << "Oak\r\nBirch\r\n";
        std::ofstream(job + "treesVariety.mnu"); // empty: follows Species
        std::ofstream(job + "treesVarietyOak.mnu") << "Sessile\r\nPedunculate\r\n";
        AddLayer(L"roads");
        trees_ = &AddLayer(L"trees");
        // The second number is the field's type: 0 text, 1 number, 2 yes/no, 3 date, 4 date with
        // time, 5 time. "Time", "Picture 1" and "Sound" are text fields too, which the form tells
        // apart by their names.
        trees_->storage.fields = {{L"Name", 0, 20, 0},       {L"Species", 0, 20, 0}, {L"Variety", 0, 20, 0},
                                  {L"Height", 1, 10, 2},     {L"Healthy", 2, 1, 0},  {L"Planted", 3, 8, 0},
                                  {L"Seen", 4, 8, 0},        {L"Duration", 5, 8, 0}, {L"Time", 0, 8, 0},
                                  {L"Picture 1", 0, 250, 0}, {L"Sound", 0, 250, 0}};
        // The features lie at x = 10, 8, 6, 4 and 2, so storage order is the reverse of their
        // distance from the origin.
        for (int i = 0; i < 5; ++i)
            trees_->storage.Add(L"T" + std::to_wstring(i), {double(10 - 2 * i), 0, 0});
    }
    void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }

    std::string root_;
    RegisterLayer* trees_ = nullptr;
};

TEST_F(SearchTest, opens_on_the_last_layer_with_a_row_and_icon_per_field) {
    CSearchDlg dialog(nullptr, false);
    dialog.map = &map_;
    dialog.used[0] = 1; // every showing starts without criteria
    Run(dialog, [&] {
        EXPECT_EQ(dialog.GetLayer(), trees_);
        EXPECT_EQ(dialog.LayerBox().GetCurSel(), 1);
        EXPECT_TRUE(dialog.LayerBox().IsVisible());
        ui::ListView& list = dialog.List();
        ASSERT_EQ(list.GetItemCount(), 11);
        using I = CSearchDlg;
        // One icon for each field in the order of SetUp. Species and Variety get the menu icon
        // because they have pick list files, although their type is the same as that of Name.
        const int icons[] = {I::TextIcon, I::MenuIcon, I::MenuIcon,      I::NumberIcon, I::YesNoIcon, I::DateIcon,
                             I::DateIcon, I::DateIcon, I::TimeFieldIcon, I::ImageIcon,  I::VoiceIcon};
        for (int row = 0; row < 11; ++row) {
            EXPECT_EQ(list.GetItemImage(row), icons[row]) << row;
            EXPECT_EQ(list.GetItemText(row, 1), L"") << row;
        }
        EXPECT_EQ(list.GetColumnText(0), L"Attribute");
        EXPECT_EQ(list.GetColumnText(1), L"Value");
        ASSERT_NE(dialog.Icons(), nullptr);
        // Eleven rows share eight pictures, since the two pick lists use one and the three date
        // and time types another.
        EXPECT_EQ(dialog.Icons()->Count(), 8);
        // Magenta is see-through: the corner of the text icon's cell.
        EXPECT_TRUE(dialog.Icons()->IsTransparent(CSearchDlg::TextIcon, 0, 0));
        EXPECT_FALSE(dialog.Icons()->IsTransparent(CSearchDlg::MenuIcon, dialog.Icons()->CellWidth() / 2,
                                                   dialog.Icons()->CellHeight() / 2));
        ASSERT_TRUE(TakePicture(dialog, "search_dlg.png"));
    });
    // The second constructor argument hides the layer choice, and its label must go with it.
    CSearchDlg hidden(nullptr, true);
    hidden.map = &map_;
    Run(hidden, [&] {
        EXPECT_FALSE(hidden.LayerBox().IsVisible());
        EXPECT_FALSE(hidden.Item(IDC_SEARCH_LAYER_LABEL)->IsVisible());
    });
}

TEST_F(SearchTest, criteria_show_as_entered_and_another_layer_drops_their_use) {
    CSearchDlg dialog(nullptr, false);
    dialog.map = &map_;
    Run(dialog, [&] {
        AttributeValue* c = dialog.criteria;
        // The tiny excess is there to tell the stored number from the shown one: the list shows
        // 2.5 while the criterion keeps the full value.
        c[3].number = 2.50000001;
        c[4].logical = 0;
        // The time is stored with seconds first, then minutes and hours, so 9, 5, 7 shows as
        // 07:05:09.
        c[7].time[2] = 7, c[7].time[1] = 5, c[7].time[0] = 9;
        SetAttributeText(c[0], L"ab");
        // Setting the flags directly does not redraw the rows; the edit of row 0 below does that
        // for all four.
        for (int k : {0, 3, 4, 7})
            dialog.used[k] = 1;
        // A text edit refills the list; an empty text leaves its criterion unused.
        {
            // Each hook lives in its own block, so the next click is answered by the next hook and
            // not by this one.
            ui::ScopedModalHook editor([](ui::Dialog& d) {
                ASSERT_NE(dynamic_cast<CEditTextAttributeDlg*>(&d), nullptr);
                d.PressButton(ui::IdOk);
            });
            dialog.List().ClickRowByUser(0);
        }
        EXPECT_EQ(dialog.List().GetItemText(0, 1), L"ab");
        EXPECT_EQ(dialog.List().GetItemText(3, 1), L"2.5"); // six significant digits
        EXPECT_EQ(dialog.List().GetItemText(4, 1), L"No");
        EXPECT_EQ(dialog.List().GetItemText(7, 1), L"07:05:09");
        {
            ui::ScopedModalHook editor([](ui::Dialog& d) {
                d.ItemAs<ui::Edit>(3311)->SetText(L"");
                d.PressButton(ui::IdOk);
            });
            dialog.List().ClickRowByUser(0);
        }
        EXPECT_EQ(dialog.used[0], 0);
        // A yes/no criterion not in use preselects nothing.
        dialog.used[4] = 0;
        {
            ui::ScopedModalHook editor([](ui::Dialog& d) {
                auto* yesNo = dynamic_cast<CEditYesNoAttributeDlg*>(&d);
                ASSERT_NE(yesNo, nullptr);
                // The stored value is still 0, which means No. The editor has to look at the flag
                // as well, or it would offer No as if the user had chosen it.
                EXPECT_EQ(yesNo->choice, -1);
                d.PressButton(ui::IdCancel);
            });
            dialog.List().ClickRowByUser(4);
        }
        EXPECT_EQ(dialog.used[4], 0);
        dialog.LayerBox().PickByUser(0);
        EXPECT_EQ(dialog.GetLayer(), map_.GetVectorLayer(0));
        // Changing the layer clears only the flags. The old values stay in the array, so a
        // criterion may be read only when its flag is set.
        EXPECT_EQ(dialog.used[3], 0);
        EXPECT_EQ(dialog.criteria[3].number, 2.50000001);
    });
}

TEST_F(SearchTest, a_pick_list_follows_the_field_before_and_a_new_parent_clears_its_child) {
    CSearchDlg dialog(nullptr, false);
    dialog.map = &map_;
    std::vector<Texts> offered;
    // Index of the menu item the hook chooses; -1 stands for a menu closed without a choice. The
    // hook captures it by reference, so the test can change it between clicks.
    int pick = 0;
    // Records the texts of each menu in the order they open, then answers with the id of the
    // chosen item, or 0 for none. An index past the end throws instead of choosing silently.
    ui::ScopedMenuHook menus([&](const ui::MenuItem& popup) {
        Texts items;
        for (const ui::MenuItem& item : popup.items)
            items.push_back(item.text);
        offered.push_back(items);
        return pick < 0 ? 0 : popup.items.at(static_cast<size_t>(pick)).id;
    });
    Run(dialog, [&] {
        dialog.List().ClickRowByUser(2); // Variety before Species: nothing to follow
        EXPECT_TRUE(offered.empty());
        dialog.List().ClickRowByUser(1);
        EXPECT_STREQ(dialog.criteria[1].text, L"Oak");
        // Species is now Oak, so the menu is filled from the Oak file and its first entry is
        // taken.
        dialog.List().ClickRowByUser(2);
        EXPECT_EQ(offered.back(), (Texts{L"Sessile", L"Pedunculate"}));
        EXPECT_STREQ(dialog.criteria[2].text, L"Sessile");
        EXPECT_EQ(dialog.List().GetItemText(2, 1), L"Sessile");
        // Birch has no list of varieties: the variety stays.
        pick = 1;
        dialog.List().ClickRowByUser(1);
        EXPECT_STREQ(dialog.criteria[1].text, L"Birch");
        EXPECT_STREQ(dialog.criteria[2].text, L"Sessile");
        // Back to Oak, which has one: the variety is cleared.
        pick = 0;
        // The parent's new value has a list of its own, so a variety chosen earlier may not belong
        // to it and is dropped.
        dialog.List().ClickRowByUser(1);
        EXPECT_STREQ(dialog.criteria[2].text, L"");
        // Nothing chosen: the criterion is out of use.
        pick = -1;
        dialog.List().ClickRowByUser(1);
        EXPECT_EQ(dialog.used[1], 0);
    });
    // The first click on Variety opened no menu, so the first recorded one belongs to Species.
    EXPECT_EQ(offered[0], (Texts{L"Oak", L"Birch"}));
}

TEST_F(SearchTest, results_list_nearest_first_and_a_tap_selects_a_feature) {
    SearchResult result;
    AttributeValues criteria{};
    unsigned char used[kAttributeSlots] = {};
    // With all flags at zero the criteria are not looked at, and the five features match in
    // storage order; sorting by distance is left to the form.
    result.Search(&trees_->storage, criteria, used); // no criterion: every feature
    CSearchResultsDlg dialog(0, 0, false);
    dialog.result = &result;
    dialog.layer = trees_;
    const int answer = Run(dialog, [&] {
        EXPECT_EQ(Column(dialog.List(), 0), (Texts{L"T4", L"T3", L"T2", L"T1", L"T0"}));
        ASSERT_TRUE(TakePicture(dialog, "search_results_dlg.png"));
        // A tap below the last row arrives as row -1 and must neither end the form nor be used as
        // an index.
        dialog.HandleNotify(ui::NotifyInfo{IDC_RESULTS_LIST, ui::Notify::RowClick, -1, -1, {}});
        EXPECT_FALSE(dialog.IsEnded());
        dialog.List().ClickRowByUser(1);
    });
    EXPECT_EQ(answer, ui::IdOk);
    // The answer is the feature's index in the storage, not the row: after sorting, row 1 holds
    // T3, which has index 3.
    EXPECT_EQ(dialog.featureIndex, 3);
    EXPECT_EQ(dialog.action, 2);
}

TEST_F(SearchTest, find_results_delete_renumbers_the_matches_and_select_the_row_above) {
    // Adds T5 to T9, so the storage holds ten features and the criterion "T" below matches all of
    // them.
    for (int i = 5; i < 10; ++i)
        trees_->storage.Add(L"T" + std::to_wstring(i), {0, 0, 0});
    SearchResult result;
    AttributeValues criteria{};
    unsigned char used[kAttributeSlots] = {};
    SetAttributeText(criteria[0], L"T");
    used[0] = 1;
    result.Search(&trees_->storage, criteria, used);
    TestDocument document;
    // The row to delete, the matches left afterwards and the row then selected.
    struct Case {
        int row;
        std::vector<int> matches;
        int selected;
    };
    CFindResultsDlg dialog(nullptr, true);
    dialog.result = &result;
    dialog.layer = trees_;
    dialog.document = &document;
    // Answers Yes to the question asked before a deletion. It stays in scope to the end of the
    // test, so it also serves the second form.
    ui::MessageBoxRecorder yes(ui::IdYes);
    Run(dialog, [&] {
        ASSERT_TRUE(TakePicture(dialog, "find_results_dlg.png"));
        EXPECT_EQ(dialog.List().GetNextSelected(-1), 0);
        // Deleting row 7 of ten turns matches 8 and 9 into 7 and 8 and selects row 6. Deleting row
        // 0 moves the rest down by one, and as there is no row above, the selection stays at 0.
        const Case steps[] = {{7, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 6}, {0, {0, 1, 2, 3, 4, 5, 6, 7}, 0}};
        for (const Case& c : steps) {
            dialog.List().ClickRowByUser(c.row);
            dialog.OnDelete();
            EXPECT_EQ(result.Matches(), c.matches);
            EXPECT_EQ(dialog.List().GetNextSelected(-1), c.selected);
        }
        EXPECT_EQ(Column(dialog.List(), 0)[0], L"T1");
        EXPECT_EQ(trees_->storage.GetFeatureCount(), 8);
        EXPECT_TRUE(dialog.modified);
    });
    // The document is told once for each deleted feature.
    EXPECT_EQ(document.forgotten, 2);
    // Deleting the only match leaves an empty list with nothing selected.
    SetAttributeText(criteria[0], L"T9");
    // T9 has moved to index 7 after the two deletions. The search replaces the old matches, so
    // exactly one is left.
    result.Search(&trees_->storage, criteria, used);
    ASSERT_EQ(result.GetCount(), 1);
    CFindResultsDlg single(nullptr, true);
    single.result = &result;
    single.layer = trees_;
    Run(single, [&] {
        single.OnDelete();
        EXPECT_EQ(single.List().GetItemCount(), 0);
        EXPECT_EQ(single.List().GetNextSelected(-1), -1);
    });
    EXPECT_EQ(result.GetCount(), 0);
}

TEST_F(SearchTest, find_results_edit_a_point_through_the_point_form) {
    SearchResult result;
    AttributeValues criteria{};
    unsigned char used[kAttributeSlots] = {};
    SetAttributeText(criteria[0], L"T3");
    used[0] = 1;
    result.Search(&trees_->storage, criteria, used);
    CFindResultsDlg dialog(nullptr, false);
    dialog.result = &result;
    dialog.layer = trees_;
    Run(dialog, [&] {
        // Set while the results form is already open, so it answers the point form that OnEdit
        // brings up.
        ui::ScopedModalHook answer([](ui::Dialog& d) {
            auto* info = dynamic_cast<CPointInfoDlg*>(&d);
            ASSERT_NE(info, nullptr);
            EXPECT_FALSE(info->geographic);
            // Longer than a name may be: 250 of the 300 characters reach the storage, as checked
            // at the end.
            d.ItemAs<ui::Edit>(IDC_POINT_NAME)->SetText(std::wstring(300, L'x'));
            d.PressButton(ui::IdOk);
        });
        dialog.OnEdit();
        EXPECT_TRUE(dialog.modified);
        // The row stays selected after the edit, so the user can go on from the same point.
        EXPECT_TRUE(dialog.List().IsSelected(0));
    });
    EXPECT_EQ(trees_->storage.names[3], std::wstring(250, L'x'));
}

} // namespace
