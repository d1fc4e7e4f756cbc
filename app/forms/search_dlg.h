// CSearchDlg ("Search"): the criteria of a search over one vector layer, a row per attribute field
// with an icon of its kind and, for a field in use, its criterion. A tap on a row opens the entry
// the field's type takes (as on the attribute page); the pick list of a field follows the list of
// the field before it when its own list is empty. "Find" closes with OK; the caller then reads the
// layer, the criteria and their used flags. The layer box offers the map's vector layers, the last
// one chosen; with hideLayerChoice set the box and its label are hidden.
#pragma once

#include "app/map/attribute_value.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/image_list.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_view.h"

#include <memory>
#include <string>

class Map;
class VectorLayer;

class CSearchDlg : public ui::Dialog {
public:
    // The criteria rows' icons by field kind.
    enum Icon { MenuIcon, TextIcon, NumberIcon, DateIcon, TimeFieldIcon, ImageIcon, YesNoIcon, VoiceIcon };

    CSearchDlg(ui::Window* parent, bool hideLayerChoice);

    bool OnInitDialog() override;

    // Runs the entry of criteria row `row`, then refills the list.
    void EditRow(int row);
    // The icon of field `field` of the current layer.
    int IconOf(int field);
    // The text a used criterion of `field` shows.
    std::wstring CriterionText(int field);

    VectorLayer* GetLayer() const { return layer_; }
    ui::ListView& List() { return list_; }
    ui::ComboBox& LayerBox() { return layerBox_; }
    const gdi::ImageList* Icons() const { return icons_.get(); }

    Map* map = nullptr;
    AttributeValues criteria;
    unsigned char used[kAttributeSlots] = {};

private:
    void ChooseLayer(int index);
    void FillList();
    std::wstring FieldName(int field);
    void EditText(int row);
    bool EditMenu(int row);
    void EditDate(int row, bool withTime);

    VectorLayer* layer_ = nullptr;
    bool hideLayerChoice_;
    gdi::Font buttonFont_;
    ui::ComboBox layerBox_;
    ui::ListView list_;
    std::unique_ptr<gdi::ImageList> icons_;
};
