// The feature form: the attributes of one feature of a layer, its position and the GNSS quality of
// a logged point. The caller sets the inputs and runs it; afterwards it reports whether values or
// photos changed and whether the feature was deleted. Until its own layout comes, the form shows
// the layer's name with OK and Cancel and hands its inputs back unchanged.
#pragma once

#include "app/map/attribute_value.h"
#include "app/map/map_point.h"
#include "app/storage/gps_data.h"
#include "platform/ui/dialog.h"

class VectorLayer;

class CFeaturePropertyDlg : public ui::Dialog {
public:
    // The feature index of a feature not stored yet.
    static constexpr int kNewFeature = -1;

    explicit CFeaturePropertyDlg(ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    bool IsFeatureDeleted() const { return deleted != 0; }

    VectorLayer* layer = nullptr;
    int featureIndex = kNewFeature;
    AttributeValues values{};
    const MapPoint* position = nullptr;
    const GpsData* gpsData = nullptr;
    int namedFields = 1;
    int viewOnly = 0;
    // Shapefile jobs and background features: the feature is not one of the job's survey points.
    int notOfJob = 0;

    int modified = 0;
    int photoAdded = 0;
    int soundAdded = 0;
    unsigned char deleted = 0;
};
