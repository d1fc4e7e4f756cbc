// CPointInfoDlg: one point of the job's register: its name (Point ID), description (with the
// feature codes to pick from), two horizontal coordinates and altitude. Lengths show in the display
// unit rounded to millimetres; a geographic job edits latitude and longitude with CGeoEdits. After
// OK the values are back in job units and `modified` tells whether any field changed.
#pragma once

#include "app/forms/geo_edit.h"
#include "app/forms/point_values.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"

#include <string>

class MenuAttribute;

class CPointInfoDlg : public ui::Dialog {
public:
    explicit CPointInfoDlg(ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    void OnOK() override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

    bool geographic = true;
    std::wstring name, description;
    MenuAttribute* pickList = nullptr;
    double x = 0, y = 0, z = 0;
    bool nameEditable = true;
    bool modified = false;
    const JobUnits* units = &JobUnits::Metres();

private:
    CGeoEdit latitudeEdit_{CGeoEdit::Latitude}, longitudeEdit_{CGeoEdit::Longitude};
    ui::Edit nameEdit_, firstEdit_, secondEdit_, altitudeEdit_;
    // The description box stays the template's own control: attaching a member would leave its
    // inner edit, where taps land, with the template's control.
    ui::ComboBox* descriptionBox_ = nullptr;
    bool loading_ = false;
    static inline bool keyboardOpen_ = false;
};
