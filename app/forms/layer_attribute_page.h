// CLayerAttributePage ("Attributes", template 203): the field definitions of a vector layer, with
// "Add...", "Remove" and "Modify..." and the pick-list editors of its menu fields. The sheet that
// holds the page sets the layer, the job map and the read-only flag before the page is created.
//
// What may change depends on the layer: a new or empty layer takes any change; a ".shp", ".csv"
// or ".mif" file with fields takes new fields and wider Text and Numeric fields; a database or DXF
// layer with fields, a layer with features but no fields and a read-only layer take none. Leaving
// the page applies the definitions: into the layer's own storage while it had no fields, otherwise
// into a complete copy named "new" + the layer's name (see layer_schema_copy.h), whose layer name
// the page then reports for the layers page to put in place. A copy that cannot be made says
// "Cannot create file %1" and keeps the user on the page with the definitions. Pick-list files
// are written by the editors at once, whatever the sheet's result.
#pragma once

#include <memory>
#include <string>

#include "app/forms/attribute_definitions.h"
#include "app/map/menu_attribute.h"
#include "app/map/vector_storage.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/image_list.h"
#include "platform/ui/list_view.h"
#include "platform/ui/property_sheet.h"

class Map;
class VectorLayer;

class CLayerAttributePage : public ui::PropertyPage {
public:
    static constexpr int kMaxDefinitions = 50;

    CLayerAttributePage();

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    void OnAdd();
    void OnModify();
    void OnRemove();
    // A tap on a row: the pick-list editor of a menu field.
    void OnRowTap(int row);

    ui::ListView& List() { return list_; }
    int SelectedRow() const { return list_.GetNextSelected(-1); }

    // Set by the sheet before the page is created.
    VectorLayer* layer = nullptr; // not owned
    Map* jobMap = nullptr;        // the map a copy of the layer is created through; not owned
    unsigned char readOnly = 0;

    // The copy's layer name once the page wrote one; the layers page reads it.
    std::wstring newLayerName;

    AttributeFieldDef definitions[kMaxDefinitions];
    int count = 0;
    bool dirty = false;
    bool restricted = false;
    bool integerWidth = false;
    bool existing = false;
    bool schemaChanged = false;
    bool added = false;

private:
    void FillList();
    void SelectRow(int row);
    // The plain pick list of definition `index` ("<layer><name>.mnu").
    std::unique_ptr<FileMenuAttribute> MenuOf(int index) const;
    bool HasMenu(int index) const;
    bool IsTextDefinition(int index) const;
    // Whether some item of `parent` has a sub-menu file of definition `index`.
    bool HasSubMenuFor(MenuAttribute& parent, int index) const;
    // Runs the plain or the sub-menu editor on `menu` of definition `index`, then saves the plain list.
    void EditMenu(FileMenuAttribute& menu, int index, int maxItemLength, bool subMenu);
    // The sub-menu condition of "Modify..." and a tap: the own list empty after a text field whose
    // first item has a sub-menu file of this field.
    bool OpensSubMenu(FileMenuAttribute& own, int index) const;
    void DeleteSubMenuFiles(int index) const;
    bool NameTaken(const std::wstring& name, int except) const;
    int GeometryKind() const;
    // Writes the definitions into `target`'s storage; the count created.
    int AddDefinitionsTo(VectorLayer& target);

    gdi::Font bold_;
    gdi::ImageList kinds_{16, 16};
    ui::ListView list_;
};
