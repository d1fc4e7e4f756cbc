/*
 * Exercises the report list from its cell rules up to its drawn header. The first tests call the
 * free functions that classify and compare cell texts and shorten titles. The later ones show a
 * real dialog through Open, fill its list from a column specification and sort it through the
 * header. The list keeps a record of texts for each row beside what it displays, and Column checks
 * that the two still agree whenever it reads a column.
 */
#include "app/forms/report_cell_order.h"
#include "app/forms/report_ctrl.h"

#include "platform/gdi/colour.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The characters decide, not a full number syntax. A plus sign passes even after the digits, so
// "+" is the number 0 and "5+" is 5, while an exponent, a leading blank, a second dot or a minus
// after a digit makes the cell a text.
TEST(ReportCellOrder, a_cell_reads_as_a_number_by_its_characters) {
    struct Row {
        const wchar_t* text;
        bool number;
        double value;
    } rows[] = {
        {L"10", true, 10},   {L"2.5", true, 2.5}, {L"-5", true, -5},   {L"-", false, 0},     {L"5-3", false, 0},
        {L"+", true, 0},     {L"5+", true, 5},    {L"+7", true, 7},    {L".5", true, 0.5},   {L"1.2.3", false, 0},
        {L"", false, 0},     {L"abc", false, 0},  {L"1e5", false, 0},  {L" 5", false, 0},    {L"--5", false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(r.text)));
        EXPECT_EQ(ReadsAsNumber(r.text), r.number);
        // The value column is only a filler for texts that do not read as numbers.
        if (r.number) {
            EXPECT_EQ(CellNumber(r.text), r.value);
        }
    }
    // A 1 with 400 zeros is beyond the largest double, about 1.8e308. Such cells become an
    // infinity of their own sign, so they still sort at the proper end.
    EXPECT_EQ(CellNumber(L"1" + std::wstring(400, L'0')), HUGE_VAL);
    EXPECT_EQ(CellNumber(L"-1" + std::wstring(400, L'0')), -HUGE_VAL);
}

// std::sort needs a strict weak order: irreflexive, asymmetric, transitive, with transitive
// equivalence. The cells mix every kind, the pairs that a per-pair choice of rule would break among
// them ("5" < "abc" as texts but "10" > "5" as numbers while "10" < "5" as texts).
TEST(ReportCellOrder, comparison_is_a_strict_weak_order_over_mixed_cells) {
    // "5", "5.0" and "05" are one value in three spellings, which gives the equivalence check
    // something to chain together.
    const std::vector<std::wstring> cells = {L"",    L"5",  L"10",  L"100", L"9",   L"2.5", L"abc", L"Abc", L"-5",
                                             L"-",   L"+",  L"5.0", L"05",  L"1.2.3", L"x10", L".",  L"10a", L"zz"};
    auto less = [](const std::wstring& a, const std::wstring& b) { return CompareReportCells(a, b) < 0; };
    // Equivalence as std::sort derives it from the order: neither cell is less than the other.
    auto same = [&](const std::wstring& a, const std::wstring& b) { return !less(a, b) && !less(b, a); };
    for (const auto& a : cells) {
        EXPECT_FALSE(less(a, a)) << testing::PrintToString(a);
        for (const auto& b : cells) {
            // Stronger than opposite signs: a result of 2 one way and -1 the other would fail
            // here.
            EXPECT_EQ(CompareReportCells(a, b), -CompareReportCells(b, a));
            // Transitivity needs every triple: 18 cells make 5832 of them.
            for (const auto& c : cells) {
                if (less(a, b) && less(b, c)) {
                    EXPECT_TRUE(less(a, c)) << testing::PrintToString(std::vector{a, b, c});
                }
                if (same(a, b) && same(b, c)) {
                    EXPECT_TRUE(same(a, c)) << testing::PrintToString(std::vector{a, b, c});
                }
            }
        }
    }
    // Pairs of the same kind keep the plain rule.
    EXPECT_LT(CompareReportCells(L"9", L"10"), 0);
    EXPECT_LT(CompareReportCells(L"2.5", L"10"), 0);
    EXPECT_LT(CompareReportCells(L"Abc", L"abc"), 0);
    EXPECT_EQ(CompareReportCells(L"5", L"5.0"), 0);
    // An empty cell comes before any number, negative ones included.
    EXPECT_LT(CompareReportCells(L"", L"-5"), 0);
}

TEST(FitHeaderText, shortens_from_the_end_with_dots) {
    // Ten units a character make the widths easy to follow. "Distance" needs 80; at 79 there is
    // room for seven characters, four letters and three dots. Below 30 even the dots are cut, one
    // at a time, down to an empty text at 9.
    auto measure = [](const std::wstring& s) { return static_cast<int>(s.size()) * 10; };
    struct Row {
        const wchar_t* text;
        int width;
        const wchar_t* shown;
    } rows[] = {
        {L"Distance", 80, L"Distance"}, {L"Distance", 79, L"Dist..."}, {L"Distance", 30, L"..."},
        {L"Distance", 29, L".."},       {L"Distance", 10, L"."},       {L"Distance", 9, L""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FitHeaderText(r.text, r.width, measure), r.shown) << r.width;
}

// The module is static so that the returned reference stays valid for each dialog built on it, and
// the text is parsed only once.
const ui::DialogTemplate& ReportTemplate() {
    static std::unique_ptr<ui::ResourceModule> module = ui::ResourceModule::Parse(R"(
DIALOG 1 0 0 160 120
CAPTION "Stations"
BEGIN
    LISTVIEW 1039 0 0 160 120 REPORT
END
)");
    return *module->FindDialog(1);
}

class ReportDialog : public ui::Dialog {
public:
    ReportDialog() : Dialog(ReportTemplate()) {}
    bool OnInitDialog() override {
        // 1039 is the id of the LISTVIEW in ReportTemplate; the two must change together.
        Attach(1039, list);
        return Dialog::OnInitDialog();
    }
    CReportCtrl list;
};

// Creates and shows the dialog on construction, so a test that declares one starts with an empty
// list without columns.
struct Open {
    ReportDialog dialog;
    CReportCtrl& list = dialog.list;
    Open() {
        EXPECT_TRUE(dialog.CreateModeless());
        dialog.Show();
    }
    // Reads the displayed texts of column c from top to bottom and compares each with the row's
    // record, so a sort that moved one without the other fails in any test that calls this.
    std::vector<std::wstring> Column(int c) const {
        std::vector<std::wstring> out;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            out.push_back(list.GetItemText(row, c));
            EXPECT_EQ(list.RowRecord(row)->at(static_cast<size_t>(c)), out.back());
        }
        return out;
    }
};

TEST(CReportCtrl, columns_from_a_specification_and_rows_keep_their_texts) {
    Open open;
    // A blank after ";" belongs to the next title; an entry without a comma ends the specification.
    EXPECT_TRUE(open.list.SetColumns(L"Mount, 80; Distance, 80; Format, 0;Later;Never,40"));
    ASSERT_EQ(open.list.GetColumnCount(), 3);
    EXPECT_EQ(open.list.GetColumnText(1), L" Distance");
    EXPECT_EQ(open.list.GetColumnWidth(0), 80);
    // The specification gives this column a width of 0; the list makes it 1.
    EXPECT_EQ(open.list.GetColumnWidth(2), 1);
    EXPECT_EQ(open.list.GetColumnAlign(2), ui::ColumnAlign::Left);
    // Four texts for three columns: the fourth is dropped. The next row has one text, and its
    // other cells read as empty.
    EXPECT_EQ(open.list.InsertRow(0, {L"VRS1", L"12.5", L"RTCM 3", L"dropped"}), 0);
    EXPECT_EQ(open.list.InsertRow(1, {L"MAC"}), 1);
    EXPECT_EQ(open.Column(2), (std::vector<std::wstring>{L"RTCM 3", L""}));
    // A later column: every record grows to it.
    EXPECT_TRUE(open.list.SetColumns(L"Carrier,2,50"));
    // The second specification adds to the first, so its column gets index 3. The 2 in the middle
    // of the entry makes it right-aligned.
    EXPECT_EQ(open.list.GetColumnAlign(3), ui::ColumnAlign::Right);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(open.list.RowRecord(row)->size(), 4u);
    EXPECT_EQ(open.Column(0), (std::vector<std::wstring>{L"VRS1", L"MAC"}));
}

TEST(CReportCtrl, header_taps_sort_numbers_by_value_and_texts_by_code) {
    Open open;
    open.list.SetColumns(L"Name,110;Distance,130");
    const wchar_t* rows[][2] = {{L"B", L"10"}, {L"a", L"9"}, {L"C", L"100"}, {L"d", L"2.5"},
                                {L"e", L""},   {L"f", L"abc"}, {L"g", L"-5"}};
    for (int i = 0; i < 7; ++i)
        open.list.InsertRow(i, {rows[i][0], rows[i][1]});
    open.list.SelectItem(0, false); // the selection follows its row
    auto& header = open.list.GetReportHeader();
    header.ClickByUser(1);
    // Ascending order puts the empty cell first, then the numbers by value, then the text. By
    // character code "100" would have come before "9".
    EXPECT_EQ(open.Column(1), (std::vector<std::wstring>{L"", L"-5", L"2.5", L"9", L"10", L"100", L"abc"}));
    EXPECT_EQ(header.SortColumn(), 1);
    EXPECT_TRUE(header.Ascending());
    // The sorted column is drawn by the header itself, which is how it gets its sort mark.
    EXPECT_TRUE(header.IsOwnerDrawItem(1));
    // The row selected before the sort holds "10", the fifth cell in ascending order, hence index
    // 4.
    EXPECT_EQ(open.list.GetNextSelectedItem(-1), 4);
    // A second tap on the same column turns the whole order round, the empty cell and the text
    // included.
    header.ClickByUser(1);
    EXPECT_EQ(open.Column(1), (std::vector<std::wstring>{L"abc", L"100", L"10", L"9", L"2.5", L"-5", L""}));
    EXPECT_FALSE(header.Ascending());
    // Another column starts ascending again, whatever the direction of the last one. Capitals have
    // lower codes, so "B" and "C" come before "a".
    header.ClickByUser(0);
    EXPECT_TRUE(header.Ascending());
    EXPECT_EQ(open.Column(0), (std::vector<std::wstring>{L"B", L"C", L"a", L"d", L"e", L"f", L"g"}));
    EXPECT_FALSE(header.IsOwnerDrawItem(2));
    open.list.SortItems(5, true); // outside the header: nothing
    EXPECT_EQ(header.SortColumn(), 0);
    // With sorting switched off a tap leaves the sort column as it was.
    open.list.SetSortable(false);
    header.ClickByUser(1);
    EXPECT_EQ(header.SortColumn(), 0);
    // The picture is written only when the environment variable names a folder for it.
    if (const char* keep = std::getenv("VELTRA_SCREENSHOTS")) {
        open.list.SortItems(1, false);
        open.dialog.GrabToPng(std::string(keep) + "/report_ctrl_sorted.png");
    }
}

// With three rows the valid indexes are 0 to 2. Clamping takes 7 and 3 to 2 and -3 to 0; without
// it an index outside the range selects nothing.
TEST(CReportCtrl, select_item_clamps_only_when_asked) {
    struct Row {
        int index;
        bool clamp;
        int selected;
    } rows[] = {{7, true, 2}, {7, false, -1}, {-3, true, 0}, {-3, false, -1}, {1, false, 1}, {3, true, 2}};
    for (const Row& r : rows) {
        // A new list for each case, as a selection left from the one before could hide a call that
        // selected nothing.
        Open open;
        open.list.SetColumns(L"Name,60");
        for (const wchar_t* name : {L"a", L"b", L"c"})
            open.list.InsertRow(open.list.GetItemCount(), {name});
        open.list.SelectItem(r.index, r.clamp);
        // A negative start, not just -1, searches from the first row.
        EXPECT_EQ(open.list.GetNextSelectedItem(-5), r.selected) << r.index << " " << r.clamp;
        // The search begins after the given row, so nothing follows row 2 even when row 2 itself
        // is selected.
        EXPECT_EQ(open.list.GetNextSelectedItem(2), -1);
    }
}

// The sort mark: an embossed triangle, its lit edges in the highlight colour and the others in the
// shadow colour, pointing up for an ascending sort and down for a descending one.
TEST(CReportCtrl, sort_mark_is_an_embossed_triangle_pointing_the_sort_direction) {
    Open open;
    open.list.SetColumns(L"Distance,120");
    auto& header = open.list.GetReportHeader();
    const gdi::ColorRef light = gdi::GetSysColor(gdi::SysButtonHighlight);
    const gdi::ColorRef shadow = gdi::GetSysColor(gdi::SysButtonShadow);
    // In this cell the mark runs from y = 10 to y = 30 around x = 100. Halfway down, at y = 20,
    // its slanted edges lie about 5 to either side, which is where the pixels below are read.
    const ui::Rect cell{0, 0, 120, 40}; // o = 10
    for (bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        header.SetSort(0, ascending);
        // The background is an unlikely colour, so the pixel at (2, 2) matches the button face
        // only if drawing filled the cell.
        gdi::MemoryContext dc(cell.Width(), cell.Height(), gdi::Rgb(1, 2, 3));
        header.OnDrawItem(dc, 0, cell, false);
        EXPECT_EQ(dc.GetPixel(2, 2), gdi::GetSysColor(gdi::SysButtonFace));
        if (ascending) {
            EXPECT_EQ(dc.GetPixel(100, 10), light);  // apex, where the right edge starts
            EXPECT_EQ(dc.GetPixel(100, 30), light);  // base
            EXPECT_EQ(dc.GetPixel(105, 20), light);  // right edge
            EXPECT_EQ(dc.GetPixel(94, 20), shadow);  // left edge
        } else {
            EXPECT_EQ(dc.GetPixel(100, 10), shadow); // top edge
            EXPECT_EQ(dc.GetPixel(104, 20), light);  // right edge
            EXPECT_EQ(dc.GetPixel(94, 20), shadow);  // left edge
            EXPECT_NE(dc.GetPixel(100, 30), light);  // no base at the bottom
        }
    }
}

} // namespace
