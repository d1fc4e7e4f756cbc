// The document's side of a tap on the map view.
#include "app/frame/kvb_doc.h"

#include "app/map/view_transform.h"
#include "app/receiver/position/geodetic.h"

#include <cmath>

// Looks at the lines being logged, then the job, then the background. A hit on a logged line does
// not end the search, so a slot and a stored feature can both be selected by one tap.
void CKVBDoc::HitTest(const gdi::Point& screen) {
    // A line being logged is hit by its layer's geometry: the view then draws it highlighted.
    selectedLoggingSlot = -1;
    MapPoint tapped;
    ScreenPointToMap(screen, tapped);
    // The loop ends at the first hit, so where lines overlap the lowest slot wins.
    for (int i = 0; i < GPSProcess::kLoggingSlots && selectedLoggingSlot < 0; ++i) {
        LoggingSlot& slot = slots[i];
        if (slot.layer != nullptr && slot.line &&
            HitTestShape(tapped, *slot.line, slot.layer->GetStorage()->GetGeometryType()) != 0)
            selectedLoggingSlot = i;
    }
    selectionNotOfJob = jobKind_ == kSurveyShapeJob ? 1 : 0;
    selectionFromBackground = 0;
    // Cleared before the search, so that a tap on nothing leaves no selection for the feature form
    // to open.
    selectedLayer = nullptr;
    selectedFeature = -1;
    int feature = -1;
    // The job comes first: its feature hides a background feature under the same tap.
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

// Turns an earth-centred difference into east, north and up at the given place, with angles in
// degrees. At latitude 0 and longitude 0, dX comes out as up, dY as east and dZ as north.
void EcefToLocalDelta(double dX, double dY, double dZ, double latitude, double longitude, double& east,
                      double& north, double& up) {
    const double phi = latitude * 0.0174532925199433, lambda = longitude * 0.0174532925199433;
    const double sp = std::sin(phi), cp = std::cos(phi), sl = std::sin(lambda), cl = std::cos(lambda);
    east = -sl * dX + cl * dY;
    north = -sp * (cl * dX + sl * dY) + cp * dZ;
    up = cp * (cl * dX + sl * dY) + sp * dZ;
}

// Deviations run from the current position to the target, so a positive east means the target lies
// to the east.
void CKVBDoc::GetStakeoutDeviation(double x, double y, double z, double& east, double& north, double& up) {
    const double unit = jobSystem_.MetresToLinearUnit(1.0);
    if (jobSystem_.IsGeographic()) {
        double X, Y, Z;
        // In a geographic job x is the longitude and y the latitude, hence the swapped order here
        // and in the call below.
        GeodeticToEcef(y, x, z, X, Y, Z);
        double e, n, u;
        EcefToLocalDelta(targetEcef[0] - X, targetEcef[1] - Y, targetEcef[2] - Z, y, x, e, n, u);
        east = MetresToDistUnits(e);
        north = MetresToDistUnits(n);
        up = MetresToDistUnits(u / unit);
        return;
    }
    // Dividing by unit brings job units to metres first. In a job in feet, unit is about 3.2808,
    // so 32.808 feet become 10 metres before the conversion for display.
    east = MetresToDistUnits((navigationTarget.x - x) / unit);
    north = MetresToDistUnits((navigationTarget.y - y) / unit);
    up = MetresToDistUnits((navigationTarget.z - z) / unit);
}
