// CGotoDestDlg ("Go To"): the destination of the Go To command, either typed coordinates or a
// feature picked from a layer's list nearest first. Both open at the start position: in a
// geographic job as latitude and longitude edits (CGeoEdit), in a grid job as X and Y in the
// display unit, given back in job units. The list is built on the first entry into list mode and
// again on a layer change; a tap on a row picks its feature and closes the form with OK.
#pragma once

#include "app/forms/feature_list_form.h"
#include "app/forms/geo_edit.h"
#include "app/forms/point_values.h"
#include "platform/ui/dialog.h"

class CGotoDestDlg : public ui::Dialog {
public:
    CGotoDestDlg(Map* map, int layerIndex, bool geographic, double x, double y, bool pickFromList,
                 ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

    // A picked feature: its layer index and feature index, true; otherwise -1 in both, false.
    bool GetSelectedFeature(int& layerIndex, int& featureIndex) const;
    // Without a picked feature: the typed target in job units, true; otherwise false.
    bool GetTargetCoordinates(double& x, double& y) const;

    // The display and job units of grid values; metres until the owner gives the document's.
    const JobUnits* units = &JobUnits::Metres();

    // As the user: types a target (job units) into the two edits, or taps the row of `feature`
    // in list mode.
    void TypeTarget(double x, double y);
    void TapFeature(int feature) { list_.ClickRowByUser(features_.RowOf(feature)); }
    Attributes::CVirtualListCtrl& List() { return list_; }
    ui::ComboBox& LayerBox() { return layerBox_; }
    bool InListMode() const { return listMode_; }
    // The modes as the radio buttons set them.
    void EnterCoordinateMode();
    void EnterListMode();

private:
    void ShowLayer(int index);
    void OnTap();

    bool geographic_;
    Map* map_;
    int layerIndex_;
    int chosenFeature_ = -1;
    CGeoEdit latitudeEdit_{CGeoEdit::Latitude}, longitudeEdit_{CGeoEdit::Longitude};
    ui::Edit firstEdit_, secondEdit_;
    double targetX_, targetY_;
    double referenceX_, referenceY_;
    bool pickFromList_;
    ui::ComboBox layerBox_;
    Attributes::CVirtualListCtrl list_;
    OrderedFeatures features_{list_};
    bool listBuilt_ = false;
    bool listMode_ = false;
    bool unitsApplied_ = false;
    static inline bool keyboardOpen_ = false;
};
