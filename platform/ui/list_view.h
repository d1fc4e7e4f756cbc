// Report-style list views and their header. Rows hold one text per column, an item value (the
// platform's lParam), a small image, a check state and the selection state. Owner-data mode holds no
// rows: the list asks OnGetItemText for the cells it is about to paint, after OnCacheHint names the
// visible range, and never asks for rows that are not shown. Owner-draw mode paints rows through
// OnDrawItem. A header tap notifies ColumnClick (with the column); sorting is the owner's, through
// SortItems with a comparison of item values.
#pragma once

#include "platform/gdi/image_list.h"
#include "platform/ui/control.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace ui {

enum class ColumnAlign { Left, Center, Right };

class Header : public Control {
public:
    Header() : Control(ControlKind::Header) {}
    int GetItemCount() const;
    std::wstring GetItemText(int index) const;
    Rect GetItemRect(int index) const;
    // Shows the sort mark of the header's own style on one column (-1: none).
    void SetSortMark(int column, bool ascending);
    // Columns painted by OnDrawItem instead of the header's own look.
    void SetOwnerDrawItem(int column, bool ownerDraw = true);
    bool IsOwnerDrawItem(int column) const;
    virtual void OnDrawItem(gdi::DeviceContext& dc, int column, const Rect& rect, bool pressed);
    // A tap on a column heading, as the user does it.
    void ClickByUser(int column);
};

class ListView : public Control {
public:
    ListView();
    ~ListView() override;

    int InsertColumn(int index, const std::wstring& title, int width, ColumnAlign align = ColumnAlign::Left);
    bool DeleteColumn(int index);
    int GetColumnCount() const;
    int GetColumnWidth(int index) const;
    bool SetColumnWidth(int index, int width);
    std::wstring GetColumnText(int index) const;
    ColumnAlign GetColumnAlign(int index) const;
    // Appends columns from "title,width;title,align,width;..." (align 1 centred, 2 right, else left;
    // widths below 1 become 1); an entry without a comma ends the specification. False when a column
    // cannot be added.
    bool AppendColumns(const std::wstring& specification);

    int InsertItem(int index, const std::wstring& text, int image = -1); // its index, or -1
    bool DeleteItem(int index);
    bool DeleteAllItems();
    int GetItemCount() const;
    bool SetItemText(int row, int column, const std::wstring& text);
    std::wstring GetItemText(int row, int column) const;
    bool SetItemData(int row, std::intptr_t data);
    std::intptr_t GetItemData(int row) const;
    bool SetItemImage(int row, int image);
    int GetItemImage(int row) const;
    bool SetCheck(int row, bool checked);
    bool GetCheck(int row) const;

    bool SetSelected(int row, bool selected = true); // single-selection lists clear the others
    bool IsSelected(int row) const;
    int GetSelectedCount() const;
    // The next selected row after `after` (-1: from the top), -1 when none.
    int GetNextSelected(int after) const;
    void SetFocusedRow(int row);
    int GetFocusedRow() const;
    bool EnsureVisible(int row);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    Rect GetItemRect(int row) const;
    int HitTest(Point p, int* column = nullptr) const;

    void SetFullRowSelect(bool on = true);
    void SetGridLines(bool on = true);
    void SetCheckBoxes(bool on = true);
    void SetRowHeight(int pixels);
    int GetRowHeight() const;
    void SetSmallImageList(const gdi::ImageList* list); // not owned; must outlive the use
    void SetStateImageList(const gdi::ImageList* list); // state image 1 unchecked, 2 checked
    // A row's own state image (1 to the list's count; 0: none, the check state shows). Setting it
    // notifies nothing; the user's tap on it (or ClickStateImageByUser) advances it to the next
    // image, after the last the first, and notifies ItemChanged with the old and new state.
    bool SetItemStateImage(int row, int state);
    int GetItemStateImage(int row) const;
    void ClickStateImageByUser(int row);

    // Reorders the rows by a comparison of their item values (< 0, 0, > 0), stable.
    void SortItems(const std::function<int(std::intptr_t, std::intptr_t)>& compare);
    // The list's own header; AttachHeader binds a header subclass of the owner to it instead.
    Header& GetHeader();
    void AttachHeader(Header& header);

    // Owner data: the row count alone; the cells come from OnGetItemText.
    void SetOwnerData(bool on = true);
    bool IsOwnerData() const;
    void SetItemCount(int count);
    virtual std::wstring OnGetItemText(int row, int column);
    virtual void OnCacheHint(int from, int to);
    // The same through callbacks, for owners that do not subclass.
    std::function<std::wstring(int row, int column)> getItemText;
    std::function<void(int from, int to)> cacheHint;

    // Owner draw: every row is painted by OnDrawItem.
    void SetOwnerDraw(bool on = true);
    virtual void OnDrawItem(gdi::DeviceContext& dc, int row, const Rect& rect, bool selected, bool focused);

    // A user's tap on a row (selects it; RowClick then ItemChanged) and on a header column.
    void ClickRowByUser(int row, int column = 0);
    void ClickHeaderByUser(int column);

    struct Data;
    Data* GetData() const { return data_.get(); }

    void OnAttached() override;

private:
    std::unique_ptr<Data> data_;
    Header header_;
    Header* attachedHeader_ = nullptr;
};

} // namespace ui
