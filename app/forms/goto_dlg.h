// CGotoDlg ("Go To"): the features of one layer nearest first from a reference position; a tap on
// a row chooses its feature and closes the form with OK. In single-layer mode the layer is the
// map's vector layer 0, listed with the survey-job columns (the combo box hidden, the label
// "Point:"); otherwise the combo box offers every vector layer, the list shows the layer's own
// fields, and with points-only set only point features are listed (the label "Layer"). A
// geographic job measures spherical distances.
#pragma once

#include "app/forms/feature_list_form.h"
#include "platform/ui/dialog.h"

class CGotoDlg : public ui::Dialog {
public:
    CGotoDlg(Map* map, double x, double y, bool geographic, int layerIndex, bool singleLayer, bool pointsOnly,
             ui::Window* parent = nullptr);

    bool OnInitDialog() override;

    // After OK: the layer listed and the feature tapped (-1 until a row was tapped).
    VectorLayer* GetChosenLayer() const { return chosenLayer_; }
    int GetChosenFeature() const { return chosenFeature_; }

    // As the user: taps the row of `feature` (nothing when it is not listed).
    void TapFeature(int feature) { list_.ClickRowByUser(features_.RowOf(feature)); }
    Attributes::CVirtualListCtrl& List() { return list_; }
    ui::ComboBox& LayerBox() { return layerBox_; }
    bool IsSingleLayer() const { return singleLayer_; }
    bool IsPointsOnly() const { return pointsOnly_; }

private:
    void ShowLayer(int index);
    void OnTap();

    Map* map_;
    double x_, y_;
    bool geographic_;
    VectorLayer* chosenLayer_ = nullptr;
    int layerIndex_;
    int chosenFeature_ = -1;
    Attributes::CVirtualListCtrl list_;
    OrderedFeatures features_{list_};
    ui::ComboBox layerBox_;
    bool singleLayer_, pointsOnly_;
};
