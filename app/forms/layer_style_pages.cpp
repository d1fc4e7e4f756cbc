/*
 * Shows one setting of a layer as a list of named pictures and writes back the row picked.
 * CLayerRowsPage does the work for the three pages: it builds the list on opening, asks RowOfLayer
 * which row to select, and on leaving hands the selected row to ApplyRow. A row's number is at
 * once its place in the list, its picture's cell and its offset from the first name's string id,
 * so strips, strings and settings must keep the same order.
 */
#include "app/forms/layer_style_pages.h"

#include "app/forms/layer_form_ids.h"
#include "app/forms/layer_form_metrics.h"
#include "app/map/vector_layer.h"
#include "platform/ui/resources.h"

#include <algorithm>

CLayerRowsPage::CLayerRowsPage(int templateId, const Rows& rows) : ui::PropertyPage(templateId), rows_(rows) {}

bool CLayerRowsPage::OnInitDialog() {
    Attach(IDC_LAYER_ROWS, list_);
    ui::PropertyPage::OnInitDialog();
    const bool vga = layer_forms::IsVga();
    const int cell = vga ? 32 : 16;
    images_ = std::make_unique<gdi::ImageList>(cell, cell);
    images_->AddMasked(ui::LoadBitmapResource(vga ? rows_.vgaBitmap : rows_.smallBitmap), gdi::Rgb(255, 255, 255));
    // The list is given a bare pointer. `images_` is declared before `list_`, so the pictures are
    // destroyed after the list.
    list_.SetSmallImageList(images_.get());
    list_.SetRowHeight(cell + 2);
    const ui::Rect area = list_.GetClientRect();
    list_.InsertColumn(0, L"", std::max(area.right - area.left, 1));
    for (int i = 0; i < rows_.count; ++i)
        list_.InsertItem(i, ui::LoadString(rows_.firstName + i), i);
    if (layer != nullptr) {
        const int row = RowOfLayer(*layer);
        // A setting outside the rows selects nothing, and leaving the page then keeps it unless
        // the user marks a row.
        if (row >= 0 && row < rows_.count) {
            list_.SetSelected(row);
            list_.SetFocusedRow(row);
            list_.EnsureVisible(row);
        }
    }
    return true;
}

bool CLayerRowsPage::OnKillActive() {
    if (!ui::PropertyPage::OnKillActive())
        return false;
    const int row = list_.GetNextSelected(-1);
    if (layer != nullptr && row >= 0)
        ApplyRow(*layer, row);
    return true;
}

CColorPage::CColorPage()
    : CLayerRowsPage(kTemplateId, {IDB_COLORS16, IDB_COLORS32, IDS_COLOR_NAMES, VectorLayer::kColorCount}) {}

int CColorPage::RowOfLayer(const VectorLayer& layer) const {
    return layer.colorIndex;
}

void CColorPage::ApplyRow(VectorLayer& layer, int row) const {
    layer.colorIndex = row;
}

namespace {
constexpr int kDashRow = 3;
}

CStylePage::CStylePage() : CLayerRowsPage(kTemplateId, {IDB_STYLES16, IDB_STYLES32, IDS_STYLE_NAMES, 4}) {}

// Dash is tested first, whatever the width. Otherwise width 2 gives row 1, and a width outside 1
// to 3 falls back to row 0.
int CStylePage::RowOfLayer(const VectorLayer& layer) const {
    if (layer.penStyle == 1)
        return kDashRow;
    return layer.penWidth >= 1 && layer.penWidth <= 3 ? layer.penWidth - 1 : 0;
}

// The reverse of RowOfLayer: row 2 gives a solid pen of width 3, row 3 a dashed one of width 1.
void CStylePage::ApplyRow(VectorLayer& layer, int row) const {
    layer.penStyle = row == kDashRow ? 1 : 0;
    layer.penWidth = row == kDashRow ? 1 : row + 1;
}

CFillPage::CFillPage()
    : CLayerRowsPage(kTemplateId, {IDB_FILLS16, IDB_FILLS32, IDS_FILL_NAMES, VectorLayer::kFillPatternCount}) {}

// The pattern number is the row itself; OnInitDialog checks its range.
int CFillPage::RowOfLayer(const VectorLayer& layer) const {
    return layer.fillPattern;
}

void CFillPage::ApplyRow(VectorLayer& layer, int row) const {
    layer.fillPattern = row;
}
