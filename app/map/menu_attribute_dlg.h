// The pick-list editor (dialog 227 "Menu Attribute"): the field's name in bold, the items of the
// list, "Add..." (enabled below 50 items) and "Remove" (enabled with at least one). It changes the
// list in memory only; its creator saves the list after OK. A form with its own template derives
// from it through the second constructor.
#pragma once

#include <string>

#include "app/map/menu_attribute.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_box.h"

class CMenuAttributeDlg : public ui::Dialog {
public:
    static constexpr int kTemplateId = 227;
    static constexpr int kNameId = 1000;
    static constexpr int kListId = 1074;
    static constexpr int kAddId = 1015;
    static constexpr int kRemoveId = 1023;

    CMenuAttributeDlg(MenuAttribute& menu, ui::Window* parent = nullptr);
    CMenuAttributeDlg(int templateId, MenuAttribute& menu, ui::Window* parent = nullptr);

    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnInitDialog() override;
    // Refills the list box from the list and sets the two buttons.
    void FillList();
    // "Add...": the text editor with the field name and the item limit; a trimmed text is appended.
    void OnAdd();
    // "Remove": the selected item goes; the row at its place (or the new last) is selected.
    void OnDelete();

    std::wstring fieldName;
    int maxItemLength = 0; // handed to the text editor; set by the creator

private:
    MenuAttribute& menu_;
    ui::ListBox list_;
    gdi::Font bold_;
};
