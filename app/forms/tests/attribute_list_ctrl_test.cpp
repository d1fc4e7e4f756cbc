/*
 * Checks the virtual attribute list, which holds no rows itself but asks a storage for them. A
 * FeatureDistanceList maps each row to a feature, the storage's fields give the columns, and a
 * cache hint reads a run of rows ahead so that the cell texts can be served without further reads.
 * TableStorage counts those reads and can fail on one feature, which is how the tests tell a
 * cached cell from a fresh one. The list must be attached to a source again after the fields
 * change.
 */
#include "app/forms/attribute_list_ctrl.h"
#include "app/map/spatial_grid.h"
#include "app/map/tests/fake_layer.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Features whose slots the test gives, counting the reads; feature `failing` cannot be read.
class TableStorage : public FakeStorage {
public:
    TableStorage() : FakeStorage(L"\\My Documents\\t.shp") {}
    // Counts the call before it can fail, so failed reads are counted too. A failure leaves the
    // slots untouched, and so does an empty `fill`, which reports success.
    int ReadAttributes(int feature, AttributeValue* values, GpsData*) override {
        ++reads;
        if (feature == failing)
            return 0;
        if (fill)
            fill(feature, values);
        return 1;
    }
    std::function<void(int, AttributeValue*)> fill;
    int reads = 0;
    int failing = -1;
};

// Builds a dialog with a single owner-data list, id 1000, of the given width in dialog units. The
// template is returned by value because the module holding it is destroyed on return.
ui::DialogTemplate ListForm(int widthUnits) {
    std::unique_ptr<ui::ResourceModule> m = ui::ResourceModule::Parse(
        "DIALOG 1 0 0 " + std::to_string(widthUnits + 4) + " 120\nBEGIN\n    LISTVIEW 1000 0 0 " +
        std::to_string(widthUnits) + " 110 \"\" REPORT OWNERDATA NOCOLUMNHEADER\nEND\n");
    return *m->FindDialog(1);
}

class ListHost : public ui::Dialog {
public:
    explicit ListHost(int widthUnits = 80) : ui::Dialog(ListForm(widthUnits)) {}
    bool OnInitDialog() override {
        // Ties the member to control 1000 of ListForm; the two ids must agree.
        Dialog::Attach(1000, list);
        return Dialog::OnInitDialog();
    }
    Attributes::CVirtualListCtrl list;
};

class VirtualListTest : public testing::Test {
protected:
    void SetUp() override {
        ui::ResourceModule* m = ui::ResourceModule::Embedded("rudizodiv");
        ASSERT_NE(m, nullptr);
        ui::SetProgramResources(m);
        ASSERT_TRUE(host_.CreateModeless());
        // Twenty features and twelve text fields, F0 to F11; the tests replace the fields as they
        // need.
        storage_.points.resize(20);
        for (int i = 0; i < 12; ++i)
            storage_.fields.push_back({L"F" + std::to_wstring(i), 0, 10, 0});
    }
    std::vector<std::wstring> Columns() {
        std::vector<std::wstring> titles;
        for (int i = 0; i < host_.list.GetColumnCount(); ++i)
            titles.push_back(host_.list.GetColumnText(i));
        return titles;
    }
    ListHost host_;
    TableStorage storage_;
};

TEST_F(VirtualListTest, columns_share_the_width_but_keep_80_pixels_and_survey_jobs_show_id_and_description) {
    FeatureDistanceList all;
    all.BuildUnordered(storage_);
    host_.list.AttachSortSource(&storage_, &all);
    EXPECT_EQ(host_.list.GetColumnCount(), 12);
    // Twelve equal shares would fall below the minimum, so each column gets 80 pixels.
    EXPECT_EQ(host_.list.GetColumnWidth(0), 80);
    EXPECT_EQ(host_.list.GetItemCount(), 20);
    // Few fields: the width is shared out.
    storage_.fields.resize(2);
    host_.list.AttachSortSource(&storage_, &all);
    EXPECT_EQ(host_.list.GetColumnWidth(0), host_.list.GetClientRect().Width() / 2);
    EXPECT_GT(host_.list.GetColumnWidth(0), 80);
    storage_.fields.push_back({L"F2", 0, 10, 0});
    host_.list.AttachSurveyJobSource(&storage_, &all);
    // A survey job puts its own titles over the first two fields, F0 and F1, and shows five
    // columns at most: of nine fields F5 to F8 are left out.
    EXPECT_EQ(Columns(), (std::vector<std::wstring>{L"ID", L"Description", L"F2"}));
    storage_.fields.clear();
    for (int i = 0; i < 9; ++i)
        storage_.fields.push_back({L"F" + std::to_wstring(i), 0, 10, 0});
    host_.list.AttachSurveyJobSource(&storage_, &all);
    EXPECT_EQ(Columns(), (std::vector<std::wstring>{L"ID", L"Description", L"F2", L"F3", L"F4"}));
    // An empty feature list shows no rows over a storage with features; detaching empties the list.
    FeatureDistanceList none;
    // The row count comes from the feature list, not from the storage, which still has its 20
    // points.
    host_.list.AttachSortSource(&storage_, &none);
    EXPECT_EQ(host_.list.GetItemCount(), 0);
    host_.list.DetachSource();
    EXPECT_EQ(host_.list.GetColumnCount(), 0);
    EXPECT_EQ(host_.list.OnGetItemText(0, 0), L"");
}

TEST_F(VirtualListTest, a_cache_hint_reads_its_rows_once_and_cells_follow_the_feature_list) {
    storage_.fields = {{L"Name", 0, 10, 0}, {L"Height", 1, 10, 2}, {L"Ok", 2, 1, 0}, {L"At", 5, 8, 0}};
    storage_.fill = [](int feature, AttributeValue* v) {
        SetAttributeText(v[0], feature == 3 ? L"   " : L"P" + std::to_wstring(feature));
        // Feature 9 holds 9.125, which two decimals turn into "9.13". The time slots run seconds,
        // minutes, hours, so 9, 5, 7 reads " 7: 5: 9", padded with blanks.
        v[1].number = feature + 0.125;
        v[2].logical = feature % 2;
        v[3].time[0] = 9, v[3].time[1] = 5, v[3].time[2] = 7;
    };
    FeatureDistanceList ordered;
    // The rows follow this order and not the feature numbers: row 0 is feature 5, and row 1 is
    // feature 3, the one with the blank name.
    ordered.BuildFromIds({5, 3, 9});
    host_.list.AttachSortSource(&storage_, &ordered);
    // Cleared after attaching, so that only reads caused by the hint and the cells are counted.
    // The hint's end is inclusive: 0 to 2 makes three.
    storage_.reads = 0;
    host_.list.OnCacheHint(0, 2);
    EXPECT_EQ(storage_.reads, 3);
    host_.list.OnCacheHint(0, 2); // the same run: nothing read
    EXPECT_EQ(storage_.reads, 3);
    EXPECT_EQ(host_.list.OnGetItemText(0, 0), L"P5");
    EXPECT_EQ(host_.list.OnGetItemText(1, 0), L"- - -"); // blanks only
    EXPECT_EQ(host_.list.OnGetItemText(2, 1), L"9.13");
    EXPECT_EQ(host_.list.OnGetItemText(2, 2), L"Yes");
    EXPECT_EQ(host_.list.OnGetItemText(0, 3), L" 7: 5: 9");
    EXPECT_EQ(host_.list.OnGetItemText(0, 4), L""); // no such field
    EXPECT_EQ(storage_.reads, 3);
    // A row outside the cache is read on the spot and not kept.
    FeatureDistanceList more;
    more.BuildFromIds({5, 3, 9, 12});
    host_.list.AttachSortSource(&storage_, &more);
    // Keeps rows 0 and 1 only, so row 3 costs a read each time it is asked for.
    host_.list.OnCacheHint(0, 1);
    storage_.reads = 0;
    EXPECT_EQ(host_.list.OnGetItemText(3, 0), L"P12");
    EXPECT_EQ(host_.list.OnGetItemText(3, 0), L"P12");
    EXPECT_EQ(storage_.reads, 2);
}

TEST_F(VirtualListTest, a_failed_read_shows_blank_cells_not_what_the_slots_held) {
    storage_.fields = {{L"Name", 0, 10, 0}, {L"Height", 1, 10, 2}};
    storage_.fill = [](int feature, AttributeValue* v) {
        SetAttributeText(v[0], L"P" + std::to_wstring(feature));
        v[1].number = 1.5;
    };
    // The unreadable feature sits between two good ones, so values left over from a neighbour
    // would show up in its cells.
    storage_.failing = 1;
    FeatureDistanceList all;
    all.BuildUnordered(storage_);
    host_.list.AttachSortSource(&storage_, &all);
    host_.list.OnCacheHint(0, 2);
    EXPECT_EQ(host_.list.OnGetItemText(0, 0), L"P0");
    EXPECT_EQ(host_.list.OnGetItemText(1, 0), L"- - -");
    EXPECT_EQ(host_.list.OnGetItemText(1, 1), L"- - -");
    EXPECT_EQ(host_.list.OnGetItemText(2, 0), L"P2");
    // A slot the storage leaves untouched starts cleared: an empty text, a number 0.
    storage_.fill = [](int, AttributeValue*) {};
    // A run not yet cached, so its rows are read with the new `fill`.
    host_.list.OnCacheHint(3, 4);
    EXPECT_EQ(host_.list.OnGetItemText(3, 0), L"- - -");
    EXPECT_EQ(host_.list.OnGetItemText(3, 1), L"0");
}

} // namespace
