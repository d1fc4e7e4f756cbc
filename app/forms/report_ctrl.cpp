/*
 * Keeps a second copy of each inserted row's texts beside the list view and sorts by that copy.
 * InsertRow creates a record and stores its address as the row's item data; SortItems receives
 * those addresses back and compares the chosen column's texts. A header tap arrives through
 * OnReflectedNotify, which picks the direction from the header's sort state and calls SortItems.
 * The header then draws the mark from the same state. Columns should be set before rows are
 * inserted, since InsertRow drops texts beyond the present column count.
 */
#include "app/forms/report_ctrl.h"

#include "app/forms/report_cell_order.h"
#include "platform/gdi/colour.h"

#include <algorithm>

std::wstring FitHeaderText(const std::wstring& text, int width, const std::function<int(const std::wstring&)>& measure) {
    if (measure(text) <= width)
        return text;
    // The first try already drops one character and the last keeps none: "Name" is tried as
    // "Nam...", "Na...", "N..." and "...".
    for (size_t keep = text.size(); keep-- > 0;) {
        std::wstring shortened = text.substr(0, keep) + L"...";
        if (measure(shortened) <= width)
            return shortened;
    }
    for (const wchar_t* dots : {L"..", L"."})
        if (measure(dots) <= width)
            return dots;
    return {};
}

// The column sorted by before stays owner-drawn; the repaint of the whole header removes its mark,
// because OnDrawItem compares each column with the new sort column.
void CReportCtrl::CReportHeaderCtrl::SetSort(int column, bool ascending) {
    sortColumn_ = column;
    ascending_ = ascending ? 1 : 0;
    SetOwnerDrawItem(column);
    Invalidate();
}

void CReportCtrl::CReportHeaderCtrl::OnDrawItem(gdi::DeviceContext& dc, int column, const ui::Rect& rect,
                                                bool pressed) {
    dc.FillSolidRect(rect, gdi::GetSysColor(gdi::SysButtonFace));
    ui::Rect r = rect;
    if (pressed) {
        r.left += 1, r.right += 1;
        r.top += 2, r.bottom += 2;
    }
    const ui::ColumnAlign align = owner_.GetColumnAlign(column);
    const int format = (align == ui::ColumnAlign::Center  ? gdi::DtCenter
                        : align == ui::ColumnAlign::Right ? gdi::DtRight
                                                          : gdi::DtLeft) |
                       gdi::DtSingleLine | gdi::DtVCenter | gdi::DtNoPrefix;
    // The margin and the mark both scale with the item height. At height 16 the unit is 4: in an
    // item from 0 to 100 the text of a sorted column ends at 84, and the ascending triangle spans
    // 86 to 96.
    const int o = r.Height() / 4;
    const bool sorted = column == sortColumn_;
    ui::Rect textArea{r.left + o, r.top, r.right - o - (sorted ? 3 * o : 0), r.bottom};
    // The cap at 255 characters also bounds how many shortenings FitHeaderText can try.
    std::wstring text = GetItemText(column).substr(0, 255);
    text = FitHeaderText(text, textArea.Width(), [&dc](const std::wstring& s) { return dc.GetTextExtent(s).cx; });
    dc.SetBkMode(gdi::BkMode::Transparent);
    dc.SetTextColor(gdi::GetSysColor(gdi::SysButtonText));
    dc.DrawText(text, textArea, format);
    if (!sorted)
        return;
    const gdi::Pen light{gdi::PenStyle::Solid, 1, gdi::GetSysColor(gdi::SysButtonHighlight)};
    const gdi::Pen shadow{gdi::PenStyle::Solid, 1, gdi::GetSysColor(gdi::SysButtonShadow)};
    // The previous pen is kept so that it can be selected again before the two local pens are
    // destroyed.
    const gdi::Pen old = dc.SelectPen(light);
    if (ascending_) {
        // Apex at the top: the right edge and the base in the light colour, the left edge in shadow.
        dc.MoveTo(r.right - 2 * o, r.top + o);
        dc.LineTo(r.right - o, r.bottom - o);
        dc.LineTo(r.right - 3 * o - 2, r.bottom - o);
        dc.SelectPen(shadow);
        dc.LineTo(r.right - 2 * o, r.top + o);
    } else {
        // Apex at the bottom: the right edge in the light colour, the left and top edges in shadow.
        dc.MoveTo(r.right - o - 1, r.top + o);
        dc.LineTo(r.right - 2 * o - 1, r.bottom - o);
        dc.SelectPen(shadow);
        dc.LineTo(r.right - 3 * o - 1, r.top + o);
        dc.LineTo(r.right - o - 1, r.top + o);
    }
    dc.SelectPen(old);
}

CReportCtrl::CReportCtrl() : header_(*this) {}
CReportCtrl::~CReportCtrl() = default;

void CReportCtrl::OnAttached() {
    ui::ListView::OnAttached();
    AttachHeader(header_);
    SetFullRowSelect(true);
}

bool CReportCtrl::SetColumns(const std::wstring& specification) {
    const bool added = AppendColumns(specification);
    // The refill runs even when a column was refused, because the columns added before it remain
    // and the records must match them.
    RefillRecords();
    return added;
}

void CReportCtrl::RefillRecords() {
    const int columns = GetColumnCount();
    for (int row = 0; row < GetItemCount(); ++row) {
        auto* record = reinterpret_cast<Record*>(GetItemData(row));
        if (!record)
            continue;
        // The record is resized in place, so the address held in the row's item data stays valid.
        record->resize(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c)
            (*record)[static_cast<size_t>(c)] = GetItemText(row, c);
    }
}

int CReportCtrl::InsertRow(int index, std::initializer_list<std::wstring> texts) {
    // At least one text is allocated, so the first element used for InsertItem exists even before
    // there are columns.
    const int columns = std::max(GetColumnCount(), 1);
    auto record = std::make_unique<Record>(static_cast<size_t>(columns));
    std::copy_n(texts.begin(), std::min(texts.size(), record->size()), record->begin());
    const int row = InsertItem(index, (*record)[0]);
    // A refused row leaves nothing behind: the record is still owned locally and is freed on
    // return.
    if (row < 0)
        return row;
    for (int c = 1; c < GetColumnCount(); ++c)
        SetItemText(row, c, (*record)[static_cast<size_t>(c)]);
    // The view gets a bare pointer while records_ owns the object. Growth of that vector moves
    // only the owning pointers, not the records, so item data stays valid.
    SetItemData(row, reinterpret_cast<std::intptr_t>(record.get()));
    records_.push_back(std::move(record));
    return row;
}

const std::vector<std::wstring>* CReportCtrl::RowRecord(int row) const {
    return reinterpret_cast<const Record*>(GetItemData(row));
}

void CReportCtrl::SortItems(int column, bool ascending) {
    if (column < 0 || column >= GetColumnCount())
        return;
    header_.SetSort(column, ascending);
    // The comparison sees item data only. A row without a record, or with one too short for the
    // column, compares as an empty cell; the empty string is static because a reference to it is
    // returned.
    const auto cell = [column](std::intptr_t data) -> const std::wstring& {
        static const std::wstring empty;
        const auto* record = reinterpret_cast<const Record*>(data);
        return record && static_cast<size_t>(column) < record->size() ? (*record)[static_cast<size_t>(column)]
                                                                      : empty;
    };
    ui::ListView::SortItems([&](std::intptr_t a, std::intptr_t b) {
        // Descending order swaps the arguments, so equal cells still compare as 0.
        return ascending ? CompareReportCells(cell(a), cell(b)) : CompareReportCells(cell(b), cell(a));
    });
}

bool CReportCtrl::OnReflectedNotify(const ui::NotifyInfo& info) {
    if (info.code == ui::Notify::ColumnClick && sortable_) {
        const int c = info.column;
        // Only a tap on the column already sorted ascending gives descending order; another
        // column, or a descending one, sorts ascending. The first tap ascends because the sort
        // column starts at -1.
        SortItems(c, !(c == header_.SortColumn() && header_.Ascending()));
    }
    return ui::ListView::OnReflectedNotify(info);
}

void CReportCtrl::SelectItem(int index, bool clamp) {
    const int count = GetItemCount();
    if (index < 0 || index >= count) {
        if (!clamp || count == 0)
            return;
        // With five rows, -3 becomes 0 and 9 becomes 4.
        index = index < 0 ? 0 : count - 1;
    }
    SetSelected(index, true);
}

int CReportCtrl::GetNextSelectedItem(int after) const {
    return GetNextSelected(after < 0 ? -1 : after);
}
