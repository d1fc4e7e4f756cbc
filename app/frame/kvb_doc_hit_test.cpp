// The document's side of a tap on the map view.
#include "app/frame/kvb_doc.h"

void CKVBDoc::HitTest(const gdi::Point& screen) {
    // A line being logged is not selected by a tap: its slot has no geometry kind to test it by.
    selectedLoggingSlot = -1;
    selectionNotOfJob = jobKind_ == kSurveyShapeJob ? 1 : 0;
    selectionFromBackground = 0;
    selectedLayer = nullptr;
    selectedFeature = -1;
    int feature = -1;
    if (VectorLayer* layer = jobMap_->HitTest(screen, feature)) {
        selectedLayer = layer;
        selectedFeature = feature;
        return;
    }
    if (VectorLayer* layer = backgroundMap_.HitTest(screen, feature)) {
        selectedLayer = layer;
        selectedFeature = feature;
        selectionFromBackground = 1;
        selectionNotOfJob = 1;
    }
}
