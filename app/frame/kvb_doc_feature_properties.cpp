// The feature form of a tapped feature and of the line being logged, and the stamping of photos.
#include "app/forms/feature_property_dlg.h"
#include "app/frame/document_position.h"
#include "app/frame/feature_photos.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/resource_ids.h"
#include "app/map/raster_layer.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Field names hold at most 50 characters.
constexpr int kFieldNameChars = 50;

} // namespace

// Returns 0 when nothing is selected and 1 in every other case, even if the form could not be made
// or was cancelled. The result tells whether there was a selection, not whether anything was
// saved.
int CKVBDoc::ShowSelectedFeatureProperties() {
    if (selectedLayer == nullptr || selectedFeature < 0) {
        return 0;
    }
    // ready stays 0 while the form is open, so each way out below this point has to set it back to
    // 1.
    ready = 0;
    VectorLayer* layer = selectedLayer;
    VectorStorage* storage = layer->GetStorage();
    // The nothrow form gives null when memory is short, which the check below handles together
    // with a layer that has no storage.
    std::unique_ptr<CFeaturePropertyDlg> dialog(new (std::nothrow) CFeaturePropertyDlg());
    if (dialog == nullptr || storage == nullptr) {
        ready = 1;
        return 1;
    }
    // The form gets bare pointers to units, position and gpsData. All three are locals of this
    // method and have to outlive DoModal.
    DocumentPosition units(*this);
    dialog->layer = layer;
    dialog->featureIndex = selectedFeature;
    // Editable: changed values are written back and edited photos stamped.
    dialog->viewOnly = 0;
    dialog->positionText = &units;
    GpsData gpsData{};
    storage->ReadAttributes(selectedFeature, dialog->values, &gpsData);
    dialog->notOfJob = selectionNotOfJob;
    MapPoint position;
    // Only a feature of kind 1 whose point can be read gives the form a position; for others the
    // pointer is left as the form set it up.
    if (storage->GetFeatureKind(selectedFeature) == 1 && storage->GetPoint(selectedFeature, position)) {
        dialog->position = &position;
    }
    // gpsData starts zeroed, so a feature stored without GPS data shows no satellites and the form
    // is given none.
    if (gpsData.satellites > 0) {
        dialog->gpsData = &gpsData;
    }
    Map& background = GetBackgroundMap();
    for (int i = 0; i < background.GetRasterLayerCount(); ++i) {
        if (auto* raster = dynamic_cast<RasterLayer*>(background.GetRasterLayer(i))) {
            raster->NotifyPlugin(i);
        }
    }
    if (dialog->DoModal() == ui::IdOk) {
        // After a deletion the index no longer stands for this feature, so the selection is
        // dropped and nothing is written back.
        if (dialog->IsFeatureDeleted()) {
            ClearSelection();
        } else if (dialog->modified) {
            if (!storage->WriteAttributes(selectedFeature, dialog->values)) {
                ui::MessageBox(ui::FormatMessageText(ui::LoadString(IDS_CANNOT_SAVE), {layer->GetName()}));
            }
            MapPoint stampAt;
            // Photos are stamped only if one was added in this form and the feature yields a point
            // to stamp them with.
            if (dialog->photoAdded && GetFeatureGeotagPoint(*storage, selectedFeature, stampAt)) {
                GeotagFeaturePhotos(layer, dialog->values, stampAt);
            }
        }
    }
    ready = 1;
    return 1;
}

// While the current slot logs a line, the form edits currentValues_, as the line is not yet a
// stored feature. Otherwise the selected feature is shown.
void CKVBDoc::ShowFeatureProperties() {
    LoggingSlot& slot = slots[currentSlot];
    if (slot.layer == nullptr || slot.line == nullptr) {
        ShowSelectedFeatureProperties();
        return;
    }
    // The form is kept between calls as long as the slot holds the same line object; another line
    // gets a fresh form.
    if (loggingForm_ == nullptr || loggingFormLine_ != slot.line.get()) {
        loggingForm_ = std::make_unique<CFeaturePropertyDlg>();
        loggingFormLine_ = slot.line.get();
    }
    DocumentPosition units(*this);
    CFeaturePropertyDlg& form = *loggingForm_;
    form.layer = slot.layer;
    form.featureIndex = CFeaturePropertyDlg::kNewFeature;
    form.viewOnly = 0;
    form.namedFields = jobKind_ == kSurveyJob ? 0 : 1;
    form.positionText = &units;
    std::copy(currentValues_, currentValues_ + kAttributeSlots, form.values);
    ready = 0;
    form.DoModal();
    ready = 1;
    // The form outlives this call but units does not, so the pointer is cleared before it can
    // dangle.
    form.positionText = nullptr;
    // The values become those the line is stored with when logging stops.
    std::copy(form.values, form.values + kAttributeSlots, currentValues_);
    SaveSlotValues(currentSlot);
}

// The point is converted once and all photos of the feature get the same coordinates. If it cannot
// be converted, no photo is touched.
void CKVBDoc::GeotagFeaturePhotos(VectorLayer* layer, const AttributeValue* values, const MapPoint& point) {
    double latitude = 0, longitude = 0, height = 0;
    if (!jobSystem_.ToWgs84(point.x, point.y, point.z, latitude, longitude, height)) {
        return;
    }
    double x = 0, y = 0, z = 0;
    // Of the receiver's current fix only the course is used; the place comes from the feature.
    GpsPositionRecord record;
    process_.Handler().GetPosition(x, y, z, record);
    VectorStorage* storage = layer->GetStorage();
    // The loop is bounded by kAttributeSlots as well, because a layer may have more fields than
    // values has entries.
    for (int field = 0; storage != nullptr && field < storage->GetFieldCount() && field < kAttributeSlots; ++field) {
        wchar_t name[kFieldNameChars + 1] = {};
        const wchar_t* fieldName = storage->GetFieldName(field, name, kFieldNameChars);
        if (storage->GetFieldType(field) != 0 || fieldName == nullptr || !IsPictureField(fieldName)) {
            continue;
        }
        const std::wstring path = values[field].text;
        // A lone space counts as no photo, just like an empty text.
        if (path.empty() || path == L" ") {
            continue;
        }
        if (!GeotagPhoto(path, latitude, longitude, height, record.course)) {
            ui::MessageBox(ui::LoadString(IDS_CANNOT_SAVE_PHOTO_GPS));
        }
    }
}
