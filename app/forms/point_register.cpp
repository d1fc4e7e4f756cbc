/*
 * Adds, edits and deletes in the same order: ask the user, write, then report a refusal. Add and
 * edit share CPointInfoDlg, which takes and returns positions in job units, and an attribute array
 * whose slots 0 and 1 are name and description. Their true result means that a write was
 * attempted, whereas delete gives true only after success.
 */
#include "app/forms/point_register.h"

#include "app/forms/point_form_ids.h"
#include "app/forms/point_info_dlg.h"
#include "app/forms/points_document.h"
#include "app/map/attribute_value.h"
#include "app/map/vector_layer.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/wait_cursor.h"

#include <memory>

namespace {

constexpr size_t kNameLength = 250;

// Each slot starts as empty text, so a new point carries no attributes but its name and
// description.
std::unique_ptr<AttributeValue[]> EmptyValues() {
    auto values = std::make_unique<AttributeValue[]>(kAttributeSlots);
    for (int k = 0; k < kAttributeSlots; ++k)
        SetAttributeText(values[k], L"");
    return values;
}

void SetNameAndDescription(AttributeValue* values, const std::wstring& name, const std::wstring& description) {
    SetAttributeText(values[0], name.substr(0, kNameLength));
    SetAttributeText(values[1], description.substr(0, kNameLength));
}

void ShowCannotSave(VectorLayer& layer) {
    ui::MessageBox(ui::FormatMessageText(ui::LoadString(IDS_CANNOT_SAVE), {layer.GetName()}),
                   ui::MbOk | ui::MbIconWarning);
}

// Needed before DoModal: the dialog picks its edits and converts the position by these settings as
// it opens.
void Prepare(CPointInfoDlg& dialog, const PointFormSettings& settings) {
    dialog.geographic = settings.geographic;
    dialog.pickList = settings.pickList;
    dialog.units = settings.units;
}

} // namespace

bool AddPointByUser(ui::Window* owner, VectorLayer& layer, const MapPoint& position,
                    const PointFormSettings& settings) {
    CPointInfoDlg dialog(owner);
    Prepare(dialog, settings);
    dialog.x = position.x, dialog.y = position.y, dialog.z = position.z;
    // OK with an empty name ends like Cancel, so no nameless point is added.
    if (dialog.DoModal() != ui::IdOk || dialog.name.empty())
        return false;
    ui::WaitCursor wait;
    auto values = EmptyValues();
    SetNameAndDescription(values.get(), dialog.name, dialog.description);
    if (layer.GetStorage()->AddPoint(MapPoint{dialog.x, dialog.y, dialog.z}, values.get(), nullptr) != 1)
        ShowCannotSave(layer);
    return true;
}

bool EditPointByUser(ui::Window* owner, VectorLayer& layer, int feature, const PointFormSettings& settings) {
    VectorStorage& storage = *layer.GetStorage();
    auto values = EmptyValues();
    storage.ReadAttributes(feature, values.get(), nullptr);
    MapPoint point;
    storage.GetPoint(feature, point);
    CPointInfoDlg dialog(owner);
    Prepare(dialog, settings);
    dialog.name = values[0].text;
    dialog.description = values[1].text;
    dialog.x = point.x, dialog.y = point.y, dialog.z = point.z;
    if (dialog.DoModal() != ui::IdOk || !dialog.modified)
        return false;
    ui::WaitCursor wait;
    // The record is read again because the whole array is written back: slots other than 0 and 1
    // must keep what is stored.
    values = EmptyValues();
    storage.ReadAttributes(feature, values.get(), nullptr);
    SetNameAndDescription(values.get(), dialog.name, dialog.description);
    // Both writes are tried even if the first is refused, with one message for either. The
    // position is written even when only the name changed; in a metre grid job 12.3456 comes back
    // from the dialog as 12.346.
    const bool moved = layer.SetPointPosition(feature, MapPoint{dialog.x, dialog.y, dialog.z}) == 1;
    const bool written = storage.WriteAttributes(feature, values.get()) == 1;
    if (!moved || !written)
        ShowCannotSave(layer);
    return true;
}

bool DeletePointByUser(VectorLayer& layer, int feature, PointsDocument* document) {
    auto values = EmptyValues();
    layer.GetStorage()->ReadAttributes(feature, values.get(), nullptr);
    const std::wstring question = ui::FormatMessageText(ui::LoadString(IDS_DELETE_POINT), {values[0].text});
    if (ui::MessageBox(question, ui::MbYesNo | ui::MbIconQuestion) != ui::IdYes)
        return false;
    ui::WaitCursor wait;
    if (layer.DeleteFeature(feature) != 1) {
        ShowCannotSave(layer);
        return false;
    }
    // Done only after a successful deletion: while the feature stays, the remembered target is
    // still right.
    if (document != nullptr)
        document->ForgetPreviousTarget();
    return true;
}
