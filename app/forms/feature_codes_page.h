// CFeatureCodesPage ("Feature Codes", template 258): the job-wide list of feature codes, the
// document's pick list, with "Add..." (the text editor: "Feature code:", at most 50 characters,
// no comma) and "Remove". The list is saved after each change. The options sheet sets the list
// before the page is created.
#pragma once

#include "app/map/menu_attribute.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/list_box.h"
#include "platform/ui/property_sheet.h"

class CFeatureCodesPage : public ui::PropertyPage {
public:
    CFeatureCodesPage();

    bool OnInitDialog() override;
    void OnAdd();
    void OnRemove();

    MenuAttribute* codes = nullptr; // not owned

private:
    void FillList();

    gdi::Font bold_;
    ui::ListBox list_;
};
