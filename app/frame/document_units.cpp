/*
 * Forwards conversions, the current position and the search result to the job document, keeping no
 * values here. The search result is handed out by reference, so a form's changes reach the
 * document itself.
 */
#include "app/frame/document_units.h"

#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"

double DocumentUnits::DistUnitsToMetres(double value) const {
    return document_.DistUnitsToMetres(value);
}

double DocumentUnits::MetresToDistUnits(double metres) const {
    return document_.MetresToDistUnits(metres);
}

double DocumentUnits::MetresToLinearUnit(double metres) const {
    return document_.CoordSystem().MetresToLinearUnit(metres);
}

std::wstring DocumentUnits::ShortDistUnitName() const {
    const CKVBApp* app = GetKVBApp();
    // An empty unit name counts as missing, so the label is never blank.
    return app != nullptr && !app->ShortUnitName.empty() ? app->ShortUnitName : L"m";
}

bool DocumentPoints::GetCurrentPosition(double& x, double& y, double& z) {
    return document_.GetCurrentPosition(x, y, z);
}

SearchResult& DocumentPoints::GetSearchResult() {
    return document_.GetSearchResult();
}

// Feature numbers after a deleted one have shifted: the selection no longer names its feature.
void DocumentPoints::ForgetPreviousTarget() {
    document_.selectedFeature = -1;
}
