/*
 * Lists the map's layers and lets the user show, hide, add, remove and modify them. Row i stands
 * for layer i of the map, vector layers first and raster layers after them, and a separate flag i
 * in the list holds its tick, so a change to the map's layers must be matched in both rows and
 * flags. FillRows renews names and samples from the map but leaves the flags alone, so ticks not
 * yet applied survive it until OnOK writes them to the layers. Removing or replacing a layer goes
 * through ChangeLayers, which lets the host run the change.
 */
#include "app/forms/layers_page.h"

#include "app/forms/points_dlg.h"
#include "app/forms/layer_file_swap.h"
#include "app/forms/layer_form_ids.h"
#include "app/forms/layer_form_metrics.h"
#include "app/forms/layer_property_sheet.h"
#include "app/map/map.h"
#include "app/map/raster_layer.h"
#include "app/map/symbols.h"
#include "app/map/vector_layer.h"
#include "platform/text/lower_case.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

#include <algorithm>
#include <cstring>

namespace {

// The row geometry of a storage kind: 1 points, 2 lines, 3 areas; anything else points.
int RowGeometry(int kind) {
    return kind == kGeometryLine ? 1 : kind == kGeometryArea ? 2 : 0;
}

// `extension` must be given in lower case with its dot, since only the path's side is lowered.
bool HasExtension(MapLayer& layer, const wchar_t* extension) {
    return text::LowerCase(PathExtension(layer.GetFileName())) == extension;
}

} // namespace

CLayersPage::CLayersPage(int captionId) : ui::PropertyPage(IDD_LAYERS_PAGE, captionId) {
    OnCommand(IDC_LAYER_ADD, [this] { OnAdd(); });
    OnCommand(IDC_LAYER_REMOVE, [this] { OnRemove(); });
    OnCommand(IDC_LAYER_MODIFY, [this] { OnModify(); });
    OnNotify(IDC_LAYER_LIST, ui::Notify::ItemChanged, [this] { UpdateButtons(false); });
}

// The lock concerns the job's own layers: a page of background files, or one without a host, does
// not count as locked.
bool CLayersPage::JobLocked() {
    return background == 0 && host != nullptr && host->UserStatus() == 1;
}

bool CLayersPage::OnInitDialog() {
    Attach(IDC_LAYER_LIST, list_);
    ui::PropertyPage::OnInitDialog();
    buttonFont_ = layer_forms::ButtonFont();
    for (int id : {IDC_LAYER_ADD, IDC_LAYER_REMOVE, IDC_LAYER_MODIFY})
        if (ui::Control* button = Item(id))
            button->SetFont(buttonFont_);

    const ui::Rect area = list_.GetClientRect();
    list_.InsertColumn(0, ui::LoadString(background != 0 ? IDS_BACKGROUND_FILES_COLUMN : IDS_LAYERS_COLUMN),
                       std::max(area.right - area.left, 1));
    const int count = map != nullptr ? map->GetLayerCount() : 0;
    // The rows must exist before FillRows, which goes no further than the list's item count.
    for (int i = 0; i < count; ++i)
        list_.InsertItem(i, L"");
    FillRows();
    for (int i = 0; i < count; ++i)
        list_.SetCheckFlag(i, map->GetLayer(i)->shown);
    SelectRow(0);

    // An AXF database job keeps its own set of layers.
    if (map != nullptr && text::LowerCase(PathExtension(map->GetFileName())) == L".axf")
        allowAddRemove = 0;
    EnableButton(IDC_LAYER_ADD, allowAddRemove != 0);
    EnableButton(IDC_LAYER_REMOVE, allowAddRemove != 0);
    UpdateButtons(false);
    if (JobLocked()) {
        for (int id : {IDC_LAYER_ADD, IDC_LAYER_REMOVE, IDC_LAYER_MODIFY})
            EnableButton(id, false);
        // UpdateButtons runs again at each change of selection and would enable Remove if this
        // stayed set. For Modify it asks JobLocked itself.
        allowAddRemove = 0;
    }
    return true;
}

void CLayersPage::EnableButton(int id, bool enable) {
    if (ui::Control* button = Item(id))
        button->Enable(enable);
}

void CLayersPage::SelectRow(int row) {
    // This also covers a list that has just become empty, for which OnRemove asks for row -1.
    if (row < 0 || row >= list_.GetItemCount())
        return;
    list_.SetSelected(row);
    list_.SetFocusedRow(row);
    list_.EnsureVisible(row);
}

void CLayersPage::FillRows() {
    // The smaller count keeps the loop inside both the map and the list while one of them is a
    // layer ahead.
    const int count = map != nullptr ? std::min(map->GetLayerCount(), list_.GetItemCount()) : 0;
    for (int i = 0; i < count; ++i)
        FillRow(i, *map->GetLayer(i));
    list_.Invalidate();
}

void CLayersPage::FillRow(int row, MapLayer& layer) {
    // Starts from the row's present data, so a raster layer replaces just the kind and the name.
    LayerRowInfo info = list_.GetRow(row);
    if (layer.GetKind() == MapLayer::kVector) {
        auto& vector = static_cast<VectorLayer&>(layer);
        VectorStorage* storage = vector.GetStorage();
        int kind = storage != nullptr ? storage->GetGeometryType() : kGeometryNone;
        // A mixed layer shows the kind of its last feature.
        if (kind == kGeometryNone && storage != nullptr && storage->GetFeatureCount() > 0)
            kind = storage->GetFeatureKind(storage->GetFeatureCount() - 1);
        info.kind = 0;
        info.geometry = RowGeometry(kind);
        info.symbolIndex = vector.symbolIndex;
        info.colour = vector.GetColor();
        info.penWidth = vector.penWidth;
        info.penStyle = vector.GetPenStyle();
        std::uint16_t rows[8];
        vector.GetFillPattern(rows);
        for (int i = 0; i < 8; ++i) {
            // Low byte first: 0x12AA is stored as AA, then 12. The row uses the first byte of each
            // pair, so the pattern's eight pixels come from the low byte.
            info.fillPattern[static_cast<size_t>(2 * i)] = static_cast<std::uint8_t>(rows[i] & 0xFF);
            info.fillPattern[static_cast<size_t>(2 * i + 1)] = static_cast<std::uint8_t>(rows[i] >> 8);
        }
        // The list keeps only the pointer, so it is given the current image list again at each
        // fill.
        list_.SetSymbolImageList(TheSymbols.GetImageList());
    } else if (layer.GetKind() == MapLayer::kRaster) {
        info.kind = 1;
    } else {
        return;
    }
    info.name = layer.GetName();
    list_.SetRow(row, info);
}

void CLayersPage::UpdateButtons(bool afterDelete) {
    const int row = list_.GetNextSelected(-1);
    MapLayer* layer = map != nullptr && row >= 0 ? map->GetLayer(row) : nullptr;
    if (layer == nullptr) {
        EnableButton(IDC_LAYER_REMOVE, false);
        EnableButton(IDC_LAYER_MODIFY, false);
        return;
    }
    EnableButton(IDC_LAYER_REMOVE, allowAddRemove != 0);
    bool modify = true;
    if (afterDelete)
        modify = layer->GetKind() != MapLayer::kRaster;
    else
        modify = !HasExtension(*layer, L".osm") && !JobLocked();
    EnableButton(IDC_LAYER_MODIFY, modify);
}

void CLayersPage::OnAdd() {
    MapLayer* layer = host != nullptr && map != nullptr ? host->AddLayer(background != 0) : nullptr;
    // A DXF job's new layer is made by the sheet's first page and stays when the sheet is then
    // cancelled: it gets its row all the same, or every row behind it would take a wrong flag.
    if (layer == nullptr && map != nullptr && map->GetLayerCount() > list_.GetItemCount() &&
        map->GetVectorLayerCount() > 0)
        layer = map->GetVectorLayer(map->GetVectorLayerCount() - 1);
    if (layer != nullptr) {
        // One empty row at the end is enough even when the new layer lands further up, since
        // FillRows writes the rows again from the map.
        list_.InsertItem(list_.GetItemCount(), L"");
        FillRows();
        // A vector layer lands behind the other vector layers, before any raster row.
        const int row =
            layer->GetKind() == MapLayer::kVector ? map->GetVectorLayerCount() - 1 : map->GetLayerCount() - 1;
        // With 3 vector and 2 raster layers, a new vector layer takes row 3: the raster flags at 3
        // and 4 move to 4 and 5 before its own flag is set. Without raster layers the new row is
        // the last one and no flag has to move.
        if (layer->GetKind() == MapLayer::kVector && map->GetRasterLayerCount() > 0)
            list_.InsertCheckFlag(row);
        list_.SetCheckFlag(row, layer->shown);
        list_.Invalidate();
    }
    SelectRow(list_.GetItemCount() - 1);
    UpdateButtons(false);
}

void CLayersPage::OnRemove() {
    const int row = list_.GetNextSelected(-1);
    MapLayer* layer = map != nullptr && row >= 0 ? map->GetLayer(row) : nullptr;
    if (layer == nullptr)
        return;
    if (host != nullptr && host->IsLoggingInto(layer)) {
        ui::MessageBoxById(IDS_CANNOT_REMOVE_LOGGED_LAYER);
        return;
    }
    bool removed = false;
    ChangeLayers([&] {
        // The object is deleted only after the map has let it go. If the map refuses, the layer,
        // its row and its flag all stay.
        removed = map->RemoveLayer(row) == 1;
        if (removed)
            delete layer;
    });
    if (!removed)
        return;
    list_.DeleteItem(row);
    // The flags are kept apart from the rows, so they are moved down here; otherwise the layers
    // behind would take their neighbours' ticks.
    list_.RemoveCheckFlag(row);
    FillRows();
    // With rows 0 to 3, removing row 3 selects row 2, the new last one, while removing row 1
    // selects row 1 again, now the layer that moved up.
    SelectRow(std::min(row, list_.GetItemCount() - 1));
    UpdateButtons(true);
}

void CLayersPage::OnModify() {
    const int row = list_.GetNextSelected(-1);
    MapLayer* layer = map != nullptr && row >= 0 ? map->GetLayer(row) : nullptr;
    if (layer == nullptr)
        return;
    // For a raster layer Modify means calibrating its image, which the host does; the property
    // sheet is for vector layers.
    if (layer->GetKind() == MapLayer::kRaster) {
        if (host != nullptr)
            host->CalibrateImage(static_cast<RasterLayer*>(layer));
        return;
    }
    if (layer->GetKind() != MapLayer::kVector)
        return;
    auto* vector = static_cast<VectorLayer*>(layer);
    CLayerPropertySheet sheet(map, vector, ui::LoadString(IDS_LAYER_PROPERTIES), this, 0, background != 0);
    if (host != nullptr)
        sheet.onSymbolsChanged = [this] { host->RefreshLayerSymbols(); };
    if (sheet.DoModal() != ui::IdOk)
        return;
    // The settings are saved before any files are replaced, because ReplaceLayerFiles may delete
    // the object behind `vector`. Nothing after that call may use the pointer.
    vector->SaveDisplaySettings();
    FillRows();
    if (!sheet.newLayerName.empty())
        ReplaceLayerFiles(row, vector, sheet.newLayerName);
    list_.Invalidate();
}

void CLayersPage::ReplaceLayerFiles(int row, VectorLayer* layer, const std::wstring& copyName) {
    // The path and name are copied out now because both are still needed after the layer object
    // has been deleted.
    const std::wstring path = layer->GetFileName();
    const std::wstring name = layer->GetName();
    const std::wstring cannotSave = ui::FormatMessageText(ui::LoadString(IDS_CANNOT_SAVE_FILE), {path});
    // A layer being logged into cannot close its files: its copy waits for another try.
    if (host != nullptr && host->IsLoggingInto(layer)) {
        ui::MessageBox(cannotSave, ui::MbOk | ui::MbIconError);
        return;
    }
    bool closed = false, swapped = false;
    MapLayer* reopened = nullptr;
    ChangeLayers([&] {
        closed = map->RemoveLayer(row) == 1;
        if (!closed)
            return;
        delete layer; // its files close
        swapped = SwapInLayerCopy(path, name, copyName);
        // The layer opens again from its own path, whichever files it has now, and goes back to its
        // row: it joins the end of the vector layers, and those behind its row move behind it again.
        reopened = map->OpenLayer(path, false, 0, 0, true);
        if (reopened == nullptr)
            return;
        // Example with vector layers A, B, C, D and row 1: B reopens at the end, giving A, C, D,
        // B, and `moved` starts at 4 - 1 - 1 = 2. Taking out row 1 and adding it again gives A, D,
        // B, C, then A, B, C, D. The flags need no change, as each layer is back at its old row.
        for (int moved = map->GetVectorLayerCount() - 1 - row; moved > 0; --moved) {
            MapLayer* behind = map->GetVectorLayer(row);
            if (map->RemoveLayer(row) != 1)
                break;
            map->AddLayer(behind);
        }
    });
    // A failed swap is reported here even when the layer has opened again from its own path.
    if (!closed || !swapped)
        ui::MessageBox(cannotSave, ui::MbOk | ui::MbIconError);
    // The layer has left the map and did not come back, so its row and flag go too, or those
    // behind it would no longer match their layers.
    if (closed && reopened == nullptr) {
        list_.DeleteItem(row);
        list_.RemoveCheckFlag(row);
    }
    // The reopened layer is a new object, so its symbol is looked up before FillRows reads the
    // symbol index.
    if (reopened != nullptr)
        static_cast<VectorLayer*>(reopened)->ResolveSymbol();
    FillRows();
}

// Callers pass lambdas that refer to their locals and read the results straight after, so the host
// has to run `change` before it returns.
void CLayersPage::ChangeLayers(const std::function<void()>& change) {
    if (host != nullptr)
        host->ChangeLayers(change);
    else
        change();
}

void CLayersPage::OnOK() {
    // The only place where the ticks reach the layers; it relies on flag i still belonging to
    // layer i. Leaving the page without OK keeps each layer's `shown` as it was.
    if (map != nullptr)
        for (int i = 0; i < map->GetLayerCount(); ++i)
            map->GetLayer(i)->shown = list_.GetCheckFlag(i);
    ui::PropertyPage::OnOK();
}

CLayersSheet::CLayersSheet(Map* m, LayersHost* host, ui::Window* parent)
    : ui::PropertySheet(ui::LoadString(IDS_LAYERS_COLUMN), parent), map(m) {
    // The page gets its map and host before it is added, as its OnInitDialog fills the list from
    // them. With `background` at 0 the job lock applies.
    page_.map = m;
    page_.background = 0;
    page_.host = host;
    AddPage(page_);
}
