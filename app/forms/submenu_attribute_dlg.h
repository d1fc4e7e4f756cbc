// CSubmenuAttributeDlg ("Menu Attribute", template 327): the pick-list editor of a field whose
// list depends on the value chosen in the field before it. The parent field's items fill a box;
// the edited list is the field's sub-menu file for the chosen item ("<layer><field><item>.mnu").
// Choosing another item saves the list shown and loads the other one; OK and Cancel save the list
// shown too and give the list back its plain name, so its creator saves the (empty) plain list.
#pragma once

#include <string>

#include "app/map/menu_attribute_dlg.h"
#include "platform/ui/combo_box.h"

class CSubmenuAttributeDlg : public CMenuAttributeDlg {
public:
    CSubmenuAttributeDlg(FileMenuAttribute& menu, MenuAttribute& parentMenu, ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // The parent item box's choice.
    void OnParentItemChange();

    std::wstring parentFieldName;
    int selectedParentItem = 0;

private:
    // Saves the list under the current parent item and empties it.
    void SaveShownList();
    // Points the list at the sub-menu of parent item `item`, loads it and shows it.
    void ShowListOf(int item);

    FileMenuAttribute& menu_;
    MenuAttribute& parentMenu_;
    ui::ComboBox parentItems_;
};
