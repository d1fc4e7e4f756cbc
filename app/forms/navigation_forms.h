// The forms of Find, Go To, Stakeout and the known-point initialisation: the point list, the
// destination form, the search form with its result list, and the receiver's initial position.
// Each is a stand-in until its own layout comes: it shows its caption with OK and Cancel and hands
// back what its caller set as its choice.
#pragma once

#include "app/forms/search_result.h"
#include "app/map/attribute_value.h"
#include "platform/ui/dialog.h"

#include <vector>

class Map;
class VectorStorage;

// The point list: a layer and a feature chosen among the map's features.
class CGotoDlg : public ui::Dialog {
public:
    CGotoDlg(Map* map, double x, double y, bool geographic, int flags, ui::Window* parent = nullptr);
    Map* const map;
    const double x, y;
    const bool geographic;
    const int flags; // 1: the point features of vector layer 0 only
    int layerIndex = -1, featureIndex = -1;
};

// The destination: a feature of a layer, or typed coordinates.
class CGotoDestDlg : public ui::Dialog {
public:
    CGotoDestDlg(Map* map, int layerIndex, bool geographic, double x, double y, double targetX, double targetY,
                 bool lastWasFeature, ui::Window* parent = nullptr);
    // The picked feature: true with its layer and index; false when coordinates were typed.
    bool GetSelectedFeature(int& layer, int& feature) const;
    // The typed coordinates; false when there are none.
    bool GetTargetCoordinates(double& x, double& y) const;

    Map* const map;
    int layerIndex;
    const bool geographic;
    const double x, y;
    double targetX, targetY;
    bool pickedFeature;
    int featureIndex = -1;
    bool typed = false;
};

// The search: the layer searched and up to 50 criteria with their used flags.
class CSearchDlg : public ui::Dialog {
public:
    CSearchDlg(bool surveyJob, Map* map, ui::Window* parent = nullptr);
    const bool surveyJob;
    Map* const map;
    int layerIndex = 0;
    AttributeValues criteria{};
    unsigned char used[kAttributeSlots] = {};
};

// The result list: ends with an action (1 navigate, 2 show on the map, 3 search again) and, for 1
// and 2, the chosen feature.
class CSearchResultsDlg : public ui::Dialog {
public:
    CSearchResultsDlg(double x, double y, bool geographic, ui::Window* parent = nullptr);
    const double x, y;
    const bool geographic;
    SearchResult* result = nullptr;
    int layerIndex = 0;
    int action = 0;
    int featureIndex = -1;
};
