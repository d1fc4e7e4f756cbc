/*
 * Implements the report list and its header on top of QTableView and QHeaderView. The list's
 * methods look up the Qt view and its ListModel, change the model and announce the change through
 * Qt's reset, insert, remove or dataChanged calls. Painting and user input run the other way: the
 * widgets find the owning ListView or Header through WindowImpl and call its drawing, text and
 * cache hooks or send it notifications. In owner-data mode the model holds just a row count and
 * asks the owner for texts. Until the Qt widget exists, most methods do nothing and return a
 * neutral value.
 */
#include "platform/ui/list_view.h"

#include "platform/ui/qt_private.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <cwchar>
#include <numeric>
#include <set>

namespace ui {

// Holds nothing, since rows and columns live in the Qt model; it completes the type that the
// constructor allocates.
struct ListView::Data {};

namespace detail {

namespace {

// The width is the one the program last set. It is applied to the header again after columns are
// inserted or deleted; a width the user drags lives in the header section alone.
struct Column {
    QString title;
    int width = 50;
    ColumnAlign align = ColumnAlign::Left;
};

// There may be fewer cells than columns, and a missing cell reads as empty text. The data value is
// the caller's own and is what SortItems compares.
struct Row {
    std::vector<QString> cells;
    qlonglong data = 0;
    int image = -1;
    bool checked = false;
    int state = 0; // state image, 1-based; 0 none (the check box or check image shows)
};

// Gives a null image for a missing list or an index outside it, so callers can pass -1 for "no
// image" and test the result with isNull.
QImage CellImage(const gdi::ImageList* list, int index) {
    if (!list || index < 0 || index >= list->Count())
        return {};
    return list->Data()->images[static_cast<std::size_t>(index)];
}

} // namespace

// The rows of a report list, or, in owner-data mode, only their count.
class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(QObject* parent) : QAbstractTableModel(parent) {}
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;

    std::vector<Column> columns;
    std::vector<Row> rows;
    // While this is set, rows stays empty and ownerCount gives the length, so code must test it
    // before indexing rows.
    bool ownerData = false;
    int ownerCount = 0;
    bool checkBoxes = false;
    // Both image lists are borrowed: they must stay alive for as long as they are set here,
    // because painting reads them.
    const gdi::ImageList* smallImages = nullptr;
    const gdi::ImageList* stateImages = nullptr;
    // Set for a list's model; the model of a standalone header leaves it null.
    QWidget* view = nullptr;

    ListView* Owner() const { return dynamic_cast<ListView*>(WindowImpl::OwnerOf(view)); }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A table has no child rows, so a valid parent must report none.
        if (parent.isValid())
            return 0;
        return ownerData ? ownerCount : static_cast<int>(rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        // At least one column is reported, so rows added before a column is defined still have a
        // cell to show.
        return parent.isValid() ? 0 : std::max<int>(1, static_cast<int>(columns.size()));
    }

    QVariant data(const QModelIndex& index, int role) const override {
        int r = index.row(), c = index.column();
        if (role == Qt::DisplayRole) {
            if (ownerData) {
                ListView* owner = Owner();
                // The text is not stored: the owner is asked again each time the view wants it.
                return owner ? Q(owner->OnGetItemText(r, c)) : QString();
            }
            const Row& row = rows[static_cast<std::size_t>(r)];
            return c < static_cast<int>(row.cells.size()) ? row.cells[static_cast<std::size_t>(c)] : QString();
        }
        if (role == Qt::TextAlignmentRole && c < static_cast<int>(columns.size())) {
            ColumnAlign a = columns[static_cast<std::size_t>(c)].align;
            Qt::Alignment h = a == ColumnAlign::Center  ? Qt::AlignHCenter
                              : a == ColumnAlign::Right ? Qt::AlignRight
                                                        : Qt::AlignLeft;
            return QVariant::fromValue(h | Qt::AlignVCenter);
        }
        // Qt draws a check box wherever this role yields a value. Rows with a state image and
        // owner-data rows fall through to the empty result at the end, which leaves the box out.
        if (role == Qt::CheckStateRole && checkBoxes && c == 0 && !ownerData && !ShowsStateImage(r))
            return rows[static_cast<std::size_t>(r)].checked ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DecorationRole && c == 0 && !ownerData) {
            const Row& row = rows[static_cast<std::size_t>(r)];
            QImage small = CellImage(smallImages, row.image);
            // State numbers start at 1 and image indexes at 0, so state 3 shows image 2. A row
            // without a state, in a list without check boxes, shows image 1 when checked and image
            // 0 when not.
            QImage state = ShowsStateImage(r) ? CellImage(stateImages, row.state - 1)
                           : checkBoxes       ? QImage()
                                              : CellImage(stateImages, row.checked ? 1 : 0);
            if (state.isNull())
                return small.isNull() ? QVariant() : QVariant(QPixmap::fromImage(small));
            // A cell has one decoration, so the state image and the small image are joined side by
            // side: two images 16 pixels wide make one of 32, as high as the taller one.
            QImage both(state.width() + small.width(), std::max(state.height(), small.height()), QImage::Format_ARGB32);
            both.fill(Qt::transparent);
            QPainter p(&both);
            p.drawImage(0, 0, state);
            if (!small.isNull())
                p.drawImage(state.width(), 0, small);
            return QPixmap::fromImage(both);
        }
        return {};
    }

    // Qt calls this when the user toggles a check box. ItemChanged is sent from here and not from
    // SetCheck, so a change made by the program does not notify.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role == Qt::CheckStateRole && checkBoxes && !ownerData) {
            rows[static_cast<std::size_t>(index.row())].checked = value.toInt() == Qt::Checked;
            emit dataChanged(index, index, {role});
            WindowImpl::Notify(view, ui::Notify::ItemChanged, index.row());
            return true;
        }
        return false;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (checkBoxes && index.column() == 0 && !ShowsStateImage(index.row()))
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    // A row with a state image of its own shows it in place of the check box.
    bool ShowsStateImage(int r) const {
        // The bounds are tested before the row is read; the order of the conditions matters.
        return !ownerData && stateImages != nullptr && r >= 0 && r < static_cast<int>(rows.size()) &&
               rows[static_cast<std::size_t>(r)].state > 0;
    }

    // The section is compared with the real column count because columnCount reports one column
    // even when none is defined.
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < static_cast<int>(columns.size()))
            return columns[static_cast<std::size_t>(section)].title;
        if (o == Qt::Horizontal && role == Qt::TextAlignmentRole && section < static_cast<int>(columns.size())) {
            ColumnAlign a = columns[static_cast<std::size_t>(section)].align;
            return QVariant::fromValue((a == ColumnAlign::Center  ? Qt::AlignHCenter
                                        : a == ColumnAlign::Right ? Qt::AlignRight
                                                                  : Qt::AlignLeft) |
                                       Qt::AlignVCenter);
        }
        return {};
    }

    // Makes the view read everything again, at the price of its selection and current cell.
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    // Only the pictures changed: rows, selection and focus stay.
    void ImagesChanged() {
        // With no rows or columns the corner indexes would be invalid, so nothing is announced.
        if (rowCount({}) > 0 && columnCount({}) > 0)
            emit dataChanged(index(0, 0), index(rowCount({}) - 1, columnCount({}) - 1), {Qt::DecorationRole});
    }
};

// Serves both as the header inside a list and as a standalone header. Sections named in ownerDrawn
// are painted by the bound Header object, the others by Qt. The base class handles the mouse as
// usual; this class just notes which section is down, so the owner can draw it pressed.
class HeaderView : public QHeaderView {
public:
    explicit HeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    std::set<int> ownerDrawn;
    int pressed = -1;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
        auto* owner = dynamic_cast<Header*>(WindowImpl::OwnerOf(this));
        if (!owner || !ownerDrawn.count(logical) || rect.width() <= 0 || rect.height() <= 0) {
            QHeaderView::paintSection(painter, rect, logical);
            return;
        }
        // The owner draws into a bitmap whose origin is the section's top left corner, and the
        // result is then copied into place. The inner block ends the device context before the
        // bitmap is read.
        gdi::Bitmap cell(rect.width(), rect.height(), gdi::GetSysColor(gdi::SysButtonFace));
        {
            gdi::DeviceContext dc(cell);
            dc.SelectFont(gdi::Font{});
            owner->OnDrawItem(dc, logical, Rect{0, 0, rect.width(), rect.height()}, pressed == logical);
        }
        painter->drawImage(rect.topLeft(), gdi::detail::ImageOf(cell));
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Recorded before the base class runs, so a repaint caused by the press already sees it.
        // It is -1 when the press lies beyond the last section.
        pressed = logicalIndexAt(e->position().toPoint());
        QHeaderView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        pressed = -1;
        QHeaderView::mouseReleaseEvent(e);
    }
};

// Rows painted by the owner in owner-draw mode; the first column's cell paints the whole row.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(QTableView* view) : QStyledItemDelegate(view), view_(view) {}
    bool ownerDraw = false;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        auto* owner = dynamic_cast<ListView*>(WindowImpl::OwnerOf(view_));
        if (!ownerDraw || !owner) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The first column's cell paints the entire row, so the other cells must draw nothing or
        // they would cover it.
        if (index.column() != 0)
            return;
        // The row image spans the viewport from x = 0 and not the sum of the columns, so it
        // ignores horizontal scrolling and also fills the space right of the last column.
        int width = view_->viewport()->width();
        QRect rowRect(0, option.rect.top(), width, option.rect.height());
        // The lower limit of 1 keeps the bitmap from having no width or height when the view is
        // collapsed.
        gdi::Bitmap cell(std::max(1, width), std::max(1, rowRect.height()), gdi::GetSysColor(gdi::SysWindow));
        {
            gdi::DeviceContext dc(cell);
            dc.SelectFont(gdi::Font{});
            bool selected = view_->selectionModel()->isRowSelected(index.row(), QModelIndex());
            bool focused = view_->currentIndex().row() == index.row() && view_->hasFocus();
            owner->OnDrawItem(dc, index.row(), Rect{0, 0, width, rowRect.height()}, selected, focused);
        }
        painter->save();
        // The image reaches beyond the first cell, so a clip to that cell would cut it. Save and
        // restore bring the clip back for whatever is painted next.
        painter->setClipping(false);
        painter->drawImage(rowRect.topLeft(), gdi::detail::ImageOf(cell));
        painter->restore();
    }

private:
    QTableView* view_;
};

// The report view: asks the owner for a cache hint of the visible rows before each paint.
class ReportView : public QTableView {
public:
    explicit ReportView(QWidget* parent) : QTableView(parent) {}
    ListModel* model_ = nullptr;
    RowDelegate* delegate_ = nullptr;
    // The range last passed to OnCacheHint. Setting both to -1 makes the next paint of a non-empty
    // list send a hint even when the same rows are visible.
    int hintFrom = -1, hintTo = -1;

    // Gives the first and last row in sight, a partly visible one included. rowAt returns -1 below
    // the last row: with three rows of 20 pixels in a viewport of 100, rowAt(99) is -1 and the
    // last row becomes 2. An empty list gives -1 for both.
    void VisibleRows(int& from, int& to) const {
        int n = model_->rowCount();
        from = n ? std::max(0, rowAt(0)) : -1;
        to = rowAt(viewport()->height() - 1);
        if (to < 0)
            to = n - 1;
    }

protected:
    // A press on a row's state image advances it, as the user's tap on the device's list does.
    void mousePressEvent(QMouseEvent* e) override {
        const QModelIndex index = indexAt(e->position().toPoint());
        if (model_ && index.isValid() && index.column() == 0 && model_->ShowsStateImage(index.row()) &&
            model_->stateImages->Count() > 0) {
            const int x = e->position().toPoint().x() - visualRect(index).left();
            // Measured from the cell's left edge with 4 pixels of tolerance: for images 16 pixels
            // wide, x from 0 to 19 hits the image.
            if (x < model_->stateImages->CellWidth() + 4) {
                if (auto* owner = dynamic_cast<ListView*>(WindowImpl::OwnerOf(this)))
                    owner->ClickStateImageByUser(index.row());
                // The press ends here and does not reach the table, so advancing the state leaves
                // the selection alone.
                e->accept();
                return;
            }
        }
        QTableView::mousePressEvent(e);
    }
    bool viewportEvent(QEvent* e) override {
        // The hint goes out before the table paints, so the owner can load the rows before their
        // texts are asked for in that paint. Repainting the same range sends nothing; scrolling
        // from rows 0-9 to 1-10 does.
        if (e->type() == QEvent::Paint && model_ && model_->ownerData && model_->ownerCount > 0) {
            int from, to;
            VisibleRows(from, to);
            if (from >= 0 && (from != hintFrom || to != hintTo)) {
                // Stored before the call, so a paint that the owner triggers inside OnCacheHint
                // does not repeat the hint.
                hintFrom = from, hintTo = to;
                if (auto* owner = dynamic_cast<ListView*>(WindowImpl::OwnerOf(this)))
                    owner->OnCacheHint(from, to);
            }
        }
        return QTableView::viewportEvent(e);
    }
};

// Builds the view with its model, header and delegate and turns the template's style words into Qt
// settings. The parts are children of the view and are deleted with it. The signal connections at
// the end translate Qt's signals into the notifications the owner receives.
QWidget* CreateListViewWidget(const ControlTemplate& t, QWidget* parent) {
    auto* view = new ReportView(parent);
    auto* model = new ListModel(view);
    model->view = view;
    model->ownerData = t.Has("OWNERDATA");
    view->model_ = model;
    auto* header = new HeaderView(view);
    view->setHorizontalHeader(header);
    view->setModel(model);
    view->delegate_ = new RowDelegate(view);
    view->delegate_->ownerDraw = t.Has("OWNERDRAWFIXED");
    view->setItemDelegate(view->delegate_);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Without this and the same setting on the header, Qt would raise small row heights and column
    // widths to the style's minimum.
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(QFontMetrics(view->font()).height() + 4);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(1);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setSectionsClickable(!t.Has("NOSORTHEADER"));
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (t.Has("NOCOLUMNHEADER"))
        header->hide();
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(t.Has("SINGLESEL") ? QAbstractItemView::SingleSelection
                                              : QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The selection model comes into being with setModel, so this connection must follow it.
    // Changed cells are gathered into a set of rows because Qt reports them one by one: moving the
    // selection from row 2 to row 5 in a list of three columns reports six cells but sends two
    // notifications.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [view](const QItemSelection& on, const QItemSelection& off) {
                         std::set<int> rows;
                         for (const QModelIndex& i : on.indexes())
                             rows.insert(i.row());
                         for (const QModelIndex& i : off.indexes())
                             rows.insert(i.row());
                         for (int r : rows)
                             WindowImpl::Notify(view, ui::Notify::ItemChanged, r);
                     });
    QObject::connect(view, &QTableView::clicked, view, [view](const QModelIndex& i) {
        WindowImpl::Notify(view, ui::Notify::RowClick, i.row(), i.column());
    });
    // One double click sends two notifications, DoubleClicked first and ItemActivate after it.
    QObject::connect(view, &QTableView::doubleClicked, view, [view](const QModelIndex& i) {
        WindowImpl::Notify(view, ui::Notify::DoubleClicked, i.row(), i.column());
        WindowImpl::Notify(view, ui::Notify::ItemActivate, i.row(), i.column());
    });
    // A header click belongs to no row, so the row is -1 and the section goes in the column's
    // place.
    QObject::connect(header, &QHeaderView::sectionClicked, view,
                     [view](int section) { WindowImpl::Notify(view, ui::Notify::ColumnClick, -1, section); });
    return view;
}

// The header gets a model of its own, as a QHeaderView takes its sections from one. With no
// columns defined, that model reports a single section without a title.
QWidget* CreateHeaderWidget(const ControlTemplate&, QWidget* parent) {
    auto* header = new HeaderView(parent);
    header->setModel(new ListModel(header));
    return header;
}

} // namespace detail

using detail::ListModel;
using detail::Q;
using detail::W;

namespace {
// Null when the list has no widget yet or the widget is of another type; callers must test for it.
detail::ReportView* ViewOf(const ListView* l) {
    return dynamic_cast<detail::ReportView*>(detail::WidgetOf(l));
}
ListModel* ModelOf(const ListView* l) {
    auto* v = ViewOf(l);
    return v ? v->model_ : nullptr;
}
// The model of a list that keeps its own rows, when row is one of them; null for no list, an
// owner-data list or a row out of range.
ListModel* ModelWithRow(const ListView* l, int row) {
    ListModel* m = ModelOf(l);
    return m && !m->ownerData && row >= 0 && row < static_cast<int>(m->rows.size()) ? m : nullptr;
}
// Works for a standalone header and for a list's header alike, since the latter is bound to the
// table's horizontal header.
detail::HeaderView* HeaderOf(const Header* h) {
    return dynamic_cast<detail::HeaderView*>(detail::WidgetOf(h));
}
} // namespace

// Header.

int Header::GetItemCount() const {
    auto* h = HeaderOf(this);
    return h ? h->count() : 0;
}

std::wstring Header::GetItemText(int index) const {
    auto* h = HeaderOf(this);
    if (!h || !h->model())
        return {};
    return W(h->model()->headerData(index, Qt::Horizontal, Qt::DisplayRole).toString());
}

// The position is relative to the header's visible part, so x becomes negative for a section
// scrolled out to the left. An index out of range gives an empty rectangle.
Rect Header::GetItemRect(int index) const {
    auto* h = HeaderOf(this);
    if (!h || index < 0 || index >= h->count())
        return {};
    int x = h->sectionViewportPosition(index);
    return Rect{x, 0, x + h->sectionSize(index), h->height()};
}

// A negative column hides the mark.
void Header::SetSortMark(int column, bool ascending) {
    if (auto* h = HeaderOf(this)) {
        h->setSortIndicatorShown(column >= 0);
        h->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

void Header::SetOwnerDrawItem(int column, bool ownerDraw) {
    if (auto* h = HeaderOf(this)) {
        if (ownerDraw)
            h->ownerDrawn.insert(column);
        else
            h->ownerDrawn.erase(column);
        h->viewport()->update();
    }
}

bool Header::IsOwnerDrawItem(int column) const {
    auto* h = HeaderOf(this);
    return h && h->ownerDrawn.count(column);
}

// Draws the title 4 pixels in from the left and ignores the pressed flag. DtNoPrefix keeps an
// ampersand in the title as a plain character.
void Header::OnDrawItem(gdi::DeviceContext& dc, int column, const Rect& rect, bool) {
    Rect r = rect;
    r.left += 4;
    dc.SetBkMode(gdi::BkMode::Transparent);
    dc.DrawText(GetItemText(column), r, gdi::DtLeft | gdi::DtVCenter | gdi::DtSingleLine | gdi::DtNoPrefix);
}

// Emits Qt's own signal, so a simulated click in a list takes the same route to ColumnClick as a
// real one. A disabled header ignores it.
void Header::ClickByUser(int column) {
    auto* h = HeaderOf(this);
    if (h && h->isEnabled() && column >= 0 && column < h->count())
        emit h->sectionClicked(column);
}

// List view.

ListView::ListView() : Control(ControlKind::ListView), data_(std::make_unique<Data>()) {}
ListView::~ListView() = default;

// Runs once the Qt widget exists. It binds the header object in use to the table's horizontal
// header. It then marks the viewport as part of this window too, because a QTableView shows its
// rows and receives the mouse on that child widget.
void ListView::OnAttached() {
    if (auto* v = ViewOf(this)) {
        GetHeader().Impl()->Bind(v->horizontalHeader(), false);
        v->viewport()->setProperty("veltraWindow", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(this)));
        Impl()->BindPart(v->viewport());
    }
}

Header& ListView::GetHeader() {
    return attachedHeader_ ? *attachedHeader_ : header_;
}

// Replaces the built-in header object with the caller's, which is not owned and must outlive its
// use here. When the widget does not exist yet, the binding is made later by OnAttached, which
// goes through GetHeader.
void ListView::AttachHeader(Header& header) {
    attachedHeader_ = &header;
    if (auto* v = ViewOf(this))
        header.Impl()->Bind(v->horizontalHeader(), false);
}

// An index out of range appends: index 9 in a list of two columns inserts at 2 and returns 2. The
// result is -1 when there is no widget.
int ListView::InsertColumn(int index, const std::wstring& title, int width, ColumnAlign align) {
    ListModel* m = ModelOf(this);
    if (!m)
        return -1;
    int n = static_cast<int>(m->columns.size());
    int at = index < 0 || index > n ? n : index;
    m->beginResetModel();
    m->columns.insert(m->columns.begin() + at, detail::Column{Q(title), width, align});
    // Stored cells move along with their columns. A row too short to reach the new column needs no
    // change, since its missing cells already read as empty.
    for (auto& row : m->rows)
        if (static_cast<int>(row.cells.size()) > at)
            row.cells.insert(row.cells.begin() + at, QString());
    m->endResetModel();
    auto* v = ViewOf(this);
    // The sections have shifted against their old sizes, so the stored width of each column is
    // applied again.
    for (int i = 0; i < static_cast<int>(m->columns.size()); ++i)
        v->horizontalHeader()->resizeSection(i, m->columns[static_cast<std::size_t>(i)].width);
    return at;
}

bool ListView::DeleteColumn(int index) {
    ListModel* m = ModelOf(this);
    if (!m || index < 0 || index >= static_cast<int>(m->columns.size()))
        return false;
    m->beginResetModel();
    m->columns.erase(m->columns.begin() + index);
    for (auto& row : m->rows)
        if (static_cast<int>(row.cells.size()) > index)
            row.cells.erase(row.cells.begin() + index);
    m->endResetModel();
    auto* v = ViewOf(this);
    for (int i = 0; i < static_cast<int>(m->columns.size()); ++i)
        v->horizontalHeader()->resizeSection(i, m->columns[static_cast<std::size_t>(i)].width);
    return true;
}

int ListView::GetColumnCount() const {
    ListModel* m = ModelOf(this);
    return m ? static_cast<int>(m->columns.size()) : 0;
}

// Reads the header section, so a width the user has dragged is included.
int ListView::GetColumnWidth(int index) const {
    auto* v = ViewOf(this);
    return v && index >= 0 && index < GetColumnCount() ? v->horizontalHeader()->sectionSize(index) : 0;
}

bool ListView::SetColumnWidth(int index, int width) {
    auto* v = ViewOf(this);
    if (!v || index < 0 || index >= GetColumnCount())
        return false;
    // Kept in the model as well, so the width survives the next insertion or deletion of a column.
    ModelOf(this)->columns[static_cast<std::size_t>(index)].width = width;
    v->horizontalHeader()->resizeSection(index, width);
    return true;
}

std::wstring ListView::GetColumnText(int index) const {
    ListModel* m = ModelOf(this);
    return m && index >= 0 && index < GetColumnCount() ? W(m->columns[static_cast<std::size_t>(index)].title)
                                                       : std::wstring();
}

ColumnAlign ListView::GetColumnAlign(int index) const {
    ListModel* m = ModelOf(this);
    return m && index >= 0 && index < GetColumnCount() ? m->columns[static_cast<std::size_t>(index)].align
                                                       : ColumnAlign::Left;
}

// Reads entries separated by semicolons, each "title,width" or "title,align,width", where align 1
// is centre, 2 is right and anything else left. "Name,120;Size,2,60" appends Name, left aligned
// and 120 wide, then Size, right aligned and 60 wide.
bool ListView::AppendColumns(const std::wstring& spec) {
    std::size_t pos = 0;
    while (pos <= spec.size()) {
        std::size_t end = spec.find(L';', pos);
        std::wstring entry = spec.substr(pos, end == std::wstring::npos ? std::wstring::npos : end - pos);
        std::size_t comma = entry.find(L',');
        // An entry without a comma ends the reading successfully, so an empty specification or a
        // closing semicolon is no error.
        if (comma == std::wstring::npos)
            return true;
        std::wstring title = entry.substr(0, comma);
        std::wstring rest = entry.substr(comma + 1);
        ColumnAlign align = ColumnAlign::Left;
        std::size_t second = rest.find(L',');
        // A second comma means that the first number is the alignment and the width follows it.
        if (second != std::wstring::npos) {
            long a = std::wcstol(rest.substr(0, second).c_str(), nullptr, 10);
            align = a == 1 ? ColumnAlign::Center : a == 2 ? ColumnAlign::Right : ColumnAlign::Left;
            rest = rest.substr(second + 1);
        }
        long width = std::wcstol(rest.c_str(), nullptr, 10);
        // Text that is not a number parses as 0, so it too ends up as a width of 1.
        if (width < 1)
            width = 1;
        if (InsertColumn(GetColumnCount(), title, static_cast<int>(width), align) < 0)
            return false;
        if (end == std::wstring::npos)
            break;
        pos = end + 1;
    }
    return true;
}

// An index out of range appends, as for columns. Owner-data lists refuse with -1, since their rows
// are not stored here.
int ListView::InsertItem(int index, const std::wstring& text, int image) {
    ListModel* m = ModelOf(this);
    if (!m || m->ownerData)
        return -1;
    int n = static_cast<int>(m->rows.size());
    int at = index < 0 || index > n ? n : index;
    // Qt requires this call before the rows change and endInsertRows after it; the view then
    // shifts its selection and current row to match.
    m->beginInsertRows({}, at, at);
    detail::Row row;
    // At least one cell is made, so the text has a place even while no column is defined.
    row.cells.resize(std::max<std::size_t>(1, m->columns.size()));
    row.cells[0] = Q(text);
    row.image = image;
    m->rows.insert(m->rows.begin() + at, row);
    m->endInsertRows();
    return at;
}

bool ListView::DeleteItem(int index) {
    ListModel* m = ModelOf(this);
    if (!m || m->ownerData || index < 0 || index >= static_cast<int>(m->rows.size()))
        return false;
    m->beginRemoveRows({}, index, index);
    m->rows.erase(m->rows.begin() + index);
    m->endRemoveRows();
    return true;
}

// Works in both modes: it clears the stored rows and the owner's count.
bool ListView::DeleteAllItems() {
    ListModel* m = ModelOf(this);
    if (!m)
        return false;
    m->beginResetModel();
    m->rows.clear();
    m->ownerCount = 0;
    m->endResetModel();
    return true;
}

int ListView::GetItemCount() const {
    ListModel* m = ModelOf(this);
    return m ? m->rowCount() : 0;
}

bool ListView::SetItemText(int row, int column, const std::wstring& text) {
    ListModel* m = ModelWithRow(this, row);
    // Column 0 is accepted even with no columns defined, matching the single column the model then
    // reports.
    if (!m || column < 0 || column >= std::max(1, GetColumnCount()))
        return false;
    auto& cells = m->rows[static_cast<std::size_t>(row)].cells;
    // A row inserted before later columns were appended has too few cells. With one cell stored,
    // setting column 2 grows it to three, the middle one empty.
    if (static_cast<int>(cells.size()) <= column)
        cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = Q(text);
    emit m->dataChanged(m->index(row, column), m->index(row, column));
    return true;
}

// Goes through the model's data method, so an owner-data list answers with the text its owner
// supplies.
std::wstring ListView::GetItemText(int row, int column) const {
    ListModel* m = ModelOf(this);
    if (!m || row < 0 || row >= m->rowCount() || column < 0)
        return {};
    return W(m->data(m->index(row, column), Qt::DisplayRole).toString());
}

bool ListView::SetItemData(int row, std::intptr_t data) {
    ListModel* m = ModelWithRow(this, row);
    if (!m)
        return false;
    m->rows[static_cast<std::size_t>(row)].data = data;
    return true;
}

std::intptr_t ListView::GetItemData(int row) const {
    ListModel* m = ModelWithRow(this, row);
    if (!m)
        return 0;
    return static_cast<std::intptr_t>(m->rows[static_cast<std::size_t>(row)].data);
}

// An image of -1, or one outside the list, shows nothing. Just the first column is announced as
// changed, as the picture is drawn there.
bool ListView::SetItemImage(int row, int image) {
    ListModel* m = ModelWithRow(this, row);
    if (!m)
        return false;
    m->rows[static_cast<std::size_t>(row)].image = image;
    emit m->dataChanged(m->index(row, 0), m->index(row, 0));
    return true;
}

int ListView::GetItemImage(int row) const {
    ListModel* m = ModelWithRow(this, row);
    if (!m)
        return -1;
    return m->rows[static_cast<std::size_t>(row)].image;
}

// Redraws the row but sends no ItemChanged; that is kept for the user's own toggling.
bool ListView::SetCheck(int row, bool checked) {
    ListModel* m = ModelWithRow(this, row);
    if (!m)
        return false;
    m->rows[static_cast<std::size_t>(row)].checked = checked;
    emit m->dataChanged(m->index(row, 0), m->index(row, 0));
    return true;
}

bool ListView::GetCheck(int row) const {
    ListModel* m = ModelWithRow(this, row);
    return m && m->rows[static_cast<std::size_t>(row)].checked;
}

// State 0 removes the state image, so the check box or check image shows again. Negative states
// are refused.
bool ListView::SetItemStateImage(int row, int state) {
    ListModel* m = ModelWithRow(this, row);
    if (!m || state < 0)
        return false;
    m->rows[static_cast<std::size_t>(row)].state = state;
    emit m->dataChanged(m->index(row, 0), m->index(row, 0));
    return true;
}

int ListView::GetItemStateImage(int row) const {
    ListModel* m = ModelWithRow(this, row);
    return m ? m->rows[static_cast<std::size_t>(row)].state : 0;
}

void ListView::ClickStateImageByUser(int row) {
    auto* v = ViewOf(this);
    ListModel* m = ModelWithRow(this, row);
    // The count test also guards the remainder below against division by zero.
    if (!v || !v->isEnabled() || !m || !m->ShowsStateImage(row) || m->stateImages->Count() == 0)
        return;
    NotifyInfo info;
    info.id = GetId();
    info.code = Notify::ItemChanged;
    info.row = row;
    info.column = 0;
    info.oldState = m->rows[static_cast<std::size_t>(row)].state;
    // Steps through 1 to the number of images and then starts over: with three images, state 2
    // becomes 3, and 3 becomes 3 % 3 + 1 = 1.
    info.newState = info.oldState % m->stateImages->Count() + 1;
    SetItemStateImage(row, info.newState);
    // The list itself is asked first, with the new state already in place; when it returns true,
    // the parent is not told.
    if (OnReflectedNotify(info))
        return;
    if (Window* parent = GetParent())
        parent->HandleNotify(info);
}

bool ListView::SetSelected(int row, bool selected) {
    auto* v = ViewOf(this);
    if (!v || row < 0 || row >= GetItemCount())
        return false;
    QModelIndex i = v->model()->index(row, 0);
    auto flags = (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows;
    // The selection model does not apply the view's single-selection mode to calls made in code,
    // so the old selection must be cleared here.
    if (selected && v->selectionMode() == QAbstractItemView::SingleSelection)
        flags |= QItemSelectionModel::Clear;
    // This raises selectionChanged just as a tap does, so a selection made by the program also
    // sends ItemChanged.
    v->selectionModel()->select(i, flags);
    return true;
}

bool ListView::IsSelected(int row) const {
    auto* v = ViewOf(this);
    return v && row >= 0 && row < GetItemCount() && v->selectionModel()->isRowSelected(row, QModelIndex());
}

int ListView::GetSelectedCount() const {
    auto* v = ViewOf(this);
    return v ? static_cast<int>(v->selectionModel()->selectedRows().size()) : 0;
}

// Start with -1 and pass each result back in to walk the selection: with rows 1 and 4 selected,
// the calls return 1, 4 and then -1.
int ListView::GetNextSelected(int after) const {
    for (int r = after < 0 ? 0 : after + 1; r < GetItemCount(); ++r)
        if (IsSelected(r))
            return r;
    return -1;
}

void ListView::SetFocusedRow(int row) {
    // NoUpdate moves the focus without touching the selection.
    if (auto* v = ViewOf(this); v && row >= 0 && row < GetItemCount())
        v->selectionModel()->setCurrentIndex(v->model()->index(row, 0), QItemSelectionModel::NoUpdate);
}

int ListView::GetFocusedRow() const {
    auto* v = ViewOf(this);
    return v && v->currentIndex().isValid() ? v->currentIndex().row() : -1;
}

bool ListView::EnsureVisible(int row) {
    auto* v = ViewOf(this);
    if (!v || row < 0 || row >= GetItemCount())
        return false;
    v->scrollTo(v->model()->index(row, 0));
    return true;
}

int ListView::GetTopIndex() const {
    auto* v = ViewOf(this);
    if (!v || GetItemCount() == 0)
        return 0;
    return std::max(0, v->rowAt(0));
}

int ListView::GetCountPerPage() const {
    auto* v = ViewOf(this);
    int h = GetRowHeight();
    // Counts whole rows: a viewport of 205 pixels with rows of 20 gives 10.
    return v && h > 0 ? v->viewport()->height() / h : 0;
}

// The row's rectangle in the list's own coordinates, across the full viewport. visualRect is
// relative to the viewport, which starts below the header, so the offset is added. QRect's bottom
// is the last pixel inside, hence the + 1: a first row 20 high under a header of 24, with no
// frame, gives top 24 and bottom 44.
Rect ListView::GetItemRect(int row) const {
    auto* v = ViewOf(this);
    if (!v || row < 0 || row >= GetItemCount())
        return {};
    QRect r = v->visualRect(v->model()->index(row, 0));
    QPoint o = v->viewport()->mapTo(v, QPoint(0, 0));
    return Rect{o.x(), r.top() + o.y(), o.x() + v->viewport()->width(), r.bottom() + 1 + o.y()};
}

// Takes a point in the same coordinates as GetItemRect and converts it to the viewport's. A miss
// returns -1 and also sets the column to -1; the column pointer may be null.
int ListView::HitTest(Point p, int* column) const {
    auto* v = ViewOf(this);
    if (!v)
        return -1;
    QPoint q = v->viewport()->mapFrom(v, QPoint(p.x, p.y));
    QModelIndex i = v->indexAt(q);
    if (column)
        *column = i.isValid() ? i.column() : -1;
    return i.isValid() ? i.row() : -1;
}

void ListView::SetFullRowSelect(bool on) {
    // Rows are always selected whole here; the flag is kept for the owner to read.
    if (on)
        flags_.insert("FULLROWSELECT");
    else
        flags_.erase("FULLROWSELECT");
}

void ListView::SetGridLines(bool on) {
    if (auto* v = ViewOf(this))
        v->setShowGrid(on);
}

void ListView::SetCheckBoxes(bool on) {
    if (ListModel* m = ModelOf(this)) {
        m->checkBoxes = on;
        // A full reset, so the selection is lost when check boxes are switched.
        m->Reset();
    }
}

void ListView::SetRowHeight(int pixels) {
    if (auto* v = ViewOf(this); v && pixels > 0)
        v->verticalHeader()->setDefaultSectionSize(pixels);
}

int ListView::GetRowHeight() const {
    auto* v = ViewOf(this);
    return v ? v->verticalHeader()->defaultSectionSize() : 0;
}

void ListView::SetSmallImageList(const gdi::ImageList* list) {
    if (ListModel* m = ModelOf(this)) {
        m->smallImages = list;
        // Rows grow to fit the images with 2 pixels to spare but are not made lower again: images
        // 16 high turn a row height of 15 into 18 and leave 20 as it is.
        if (list && list->CellHeight() + 2 > GetRowHeight())
            SetRowHeight(list->CellHeight() + 2);
        if (auto* v = ViewOf(this); v && list)
            v->setIconSize(QSize(list->CellWidth(), list->CellHeight()));
        m->ImagesChanged();
    }
}

void ListView::SetStateImageList(const gdi::ImageList* list) {
    if (ListModel* m = ModelOf(this)) {
        m->stateImages = list;
        m->ImagesChanged();
    }
}

// Sorts by the rows' data values, not their texts; a negative result from compare puts the first
// before the second, and equal rows keep their order. Row indexes are sorted instead of the rows,
// so the selection can follow: data 3, 1, 2 gives the order 1, 2, 0, and a selected first row ends
// up selected as the last.
void ListView::SortItems(const std::function<int(std::intptr_t, std::intptr_t)>& compare) {
    ListModel* m = ModelOf(this);
    auto* v = ViewOf(this);
    if (!m || m->ownerData || !compare)
        return;
    std::vector<std::size_t> order(m->rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<bool> selected(m->rows.size());
    // Must be read before the model is reset, because the reset clears the selection.
    for (std::size_t i = 0; i < selected.size(); ++i)
        selected[i] = IsSelected(static_cast<int>(i));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compare(static_cast<std::intptr_t>(m->rows[a].data), static_cast<std::intptr_t>(m->rows[b].data)) < 0;
    });
    std::vector<detail::Row> sorted;
    for (std::size_t i : order)
        sorted.push_back(m->rows[i]);
    // Without this, selecting the rows again would send ItemChanged although nothing changed for
    // the user. It lasts until the method returns.
    QSignalBlocker block(v->selectionModel());
    m->beginResetModel();
    m->rows = std::move(sorted);
    m->endResetModel();
    // order[i] is the old index of the row now at i, so it looks up the old selection.
    for (std::size_t i = 0; i < order.size(); ++i)
        if (selected[order[i]])
            v->selectionModel()->select(m->index(static_cast<int>(i), 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Switching in either direction empties the list, since stored rows and a bare count cannot be
// carried over into each other.
void ListView::SetOwnerData(bool on) {
    if (ListModel* m = ModelOf(this)) {
        m->beginResetModel();
        m->ownerData = on;
        m->rows.clear();
        m->ownerCount = 0;
        m->endResetModel();
        ViewOf(this)->hintFrom = ViewOf(this)->hintTo = -1;
    }
}

bool ListView::IsOwnerData() const {
    ListModel* m = ModelOf(this);
    return m && m->ownerData;
}

// Applies to owner-data lists alone; a list with stored rows ignores it. A negative count is taken
// as 0, and the reset drops the selection.
void ListView::SetItemCount(int count) {
    ListModel* m = ModelOf(this);
    if (!m || !m->ownerData)
        return;
    m->beginResetModel();
    m->ownerCount = std::max(0, count);
    m->endResetModel();
    // The contents may differ even where the same rows are in sight, so the next paint must hint
    // again.
    ViewOf(this)->hintFrom = ViewOf(this)->hintTo = -1;
}

// With no callback set, the cells are empty.
std::wstring ListView::OnGetItemText(int row, int column) {
    return getItemText ? getItemText(row, column) : L"";
}

void ListView::OnCacheHint(int from, int to) {
    if (cacheHint)
        cacheHint(from, to);
}

void ListView::SetOwnerDraw(bool on) {
    if (auto* v = ViewOf(this)) {
        v->delegate_->ownerDraw = on;
        v->viewport()->update();
    }
}

// Draws the first column's text over the full row in the selected or normal colours. The focus
// flag is not used.
void ListView::OnDrawItem(gdi::DeviceContext& dc, int row, const Rect& rect, bool selected, bool) {
    dc.FillSolidRect(rect, gdi::GetSysColor(selected ? gdi::SysHighlight : gdi::SysWindow));
    dc.SetTextColor(gdi::GetSysColor(selected ? gdi::SysHighlightText : gdi::SysWindowText));
    dc.SetBkMode(gdi::BkMode::Transparent);
    Rect r = rect;
    r.left += 2;
    dc.DrawText(GetItemText(row, 0), r, gdi::DtLeft | gdi::DtVCenter | gdi::DtSingleLine | gdi::DtNoPrefix);
}

void ListView::ClickRowByUser(int row, int column) {
    auto* v = ViewOf(this);
    if (!v || !v->isEnabled() || row < 0 || row >= GetItemCount())
        return;
    // Selects the row alone, even in a list with multiple selection. When that changes the
    // selection, ItemChanged goes out before the RowClick below. A negative column focuses the
    // first cell but is passed on unchanged.
    v->selectionModel()->setCurrentIndex(v->model()->index(row, std::max(0, column)),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    SendNotify(Notify::RowClick, row, column);
}

void ListView::ClickHeaderByUser(int column) {
    GetHeader().ClickByUser(column);
}

} // namespace ui
