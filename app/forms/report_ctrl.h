// CReportCtrl: a report-mode list view laid out from a one-line column specification, filled row by
// row with one text per column and sorted by a header tap (numbers by value, texts by character
// code; report_cell_order.h), with the sort mark drawn in its own header. Every row keeps a copy of
// its texts (the row's item data points at it), so sorting compares texts without asking the view;
// the records live as long as the control. Dialogs attach it to a LISTVIEW of their
// template (Dialog::Attach or DdxControl); full-row selection is turned on then.
#pragma once

#include "platform/ui/list_view.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class CReportCtrl : public ui::ListView {
public:
    // The header: remembers the sort column and direction and paints the items of every column that
    // has been sorted by (the others keep the header's own look).
    class CReportHeaderCtrl : public ui::Header {
    public:
        explicit CReportHeaderCtrl(CReportCtrl& owner) : owner_(owner) {}
        int SortColumn() const { return sortColumn_; }
        bool Ascending() const { return ascending_ != 0; }
        void SetSort(int column, bool ascending);
        void OnDrawItem(gdi::DeviceContext& dc, int column, const ui::Rect& rect, bool pressed) override;

    private:
        CReportCtrl& owner_;
        int sortColumn_ = -1;
        int ascending_ = 1;
    };

    CReportCtrl();
    ~CReportCtrl() override;

    // Appends the columns of "title,width;title,align,width;..." (align 1 centred, 2 right); false
    // when a column cannot be added, the columns before it staying. Every row's record is refilled.
    bool SetColumns(const std::wstring& specification);
    // A row at `index` with one text per column from the first on (missing texts are empty, extra
    // ones dropped); its index, or a negative value when the view refuses the row.
    int InsertRow(int index, std::initializer_list<std::wstring> texts);
    // Sorts by `column`, marking it in the header; a column outside the header does nothing.
    void SortItems(int column, bool ascending);
    // Selects row `index`; outside the rows, with `clamp` the nearest row, else nothing.
    void SelectItem(int index, bool clamp);
    // The first selected row after `after` (a negative value starts at row 0), -1 when none.
    int GetNextSelectedItem(int after) const;
    void SetSortable(bool on) { sortable_ = on ? 1 : 0; }
    CReportHeaderCtrl& GetReportHeader() { return header_; }
    // The copy of a row's texts that sorting compares; null for a row without one.
    const std::vector<std::wstring>* RowRecord(int row) const;

    void OnAttached() override;

protected:
    bool OnReflectedNotify(const ui::NotifyInfo& info) override;

private:
    using Record = std::vector<std::wstring>;
    void RefillRecords();

    int sortable_ = 1;
    CReportHeaderCtrl header_;
    std::vector<std::unique_ptr<Record>> records_;
};

// `text` as it fits into `width` pixels: whole, else shortened from the end with "..." appended;
// when not even "..." fits, "..", "." and then nothing are tried.
std::wstring FitHeaderText(const std::wstring& text, int width, const std::function<int(const std::wstring&)>& measure);
