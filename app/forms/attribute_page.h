// CAttributePage: the "Attributes" page of the logging sheet (template 325), one row per field of
// the layer's storage with the field's name and value. A tap on a row opens the entry that suits
// the field: by type the text, numeric, yes/no or time editor, the date picker (then the time
// editor for a date and time); a text field named as a picture offers "Camera", "View", "Select",
// "Remove", one named as a sound "Record", "Play", "Remove", one named "Time" the time editor, and
// one with a pick list that loads the list's items. The values live in the page's 50 slots: the
// sheet fills them and the layer before the page shows and reads them after OK; the page never
// writes to the storage.
#pragma once

#include "app/map/attribute_value.h"
#include "platform/ui/list_view.h"
#include "platform/ui/property_sheet.h"

#include <string>

class VectorLayer;

class CAttributePage : public ui::PropertyPage {
public:
    CAttributePage();

    bool OnInitDialog() override;

    // Runs the entry of `row` (the list's selection when the row is tapped), then refills the list.
    void EditRow(int row);
    ui::ListView& List() { return list_; }

    VectorLayer* layer = nullptr;
    AttributeValues values;

private:
    void FillList();
    void EditText(int row, const std::wstring& name);
    bool EditMenu(int row, AttributeValue& value);
    // The chosen item of a pop-up at the left-bottom corner of the row's label; -1 for none.
    int ChooseAtRow(int row, const std::vector<std::wstring>& items);

    ui::ListView list_;
};
