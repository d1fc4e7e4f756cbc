/*
 * Edits a working copy of a layer's field definitions and applies it in one go when the page is
 * left. OnInitDialog fills definitions and count from the storage; adding, modifying and removing
 * change these two, set dirty and refill the list, whose row numbers are definition indexes.
 * OnKillActive then uses the flags to choose between writing into the layer and writing a copy.
 * Pick lists take another path: they live in files named after the layer and the field, so they
 * are saved and deleted at once, and old files must be deleted through the name they were made
 * under.
 */
#include "app/forms/layer_attribute_page.h"

#include "app/forms/add_attribute_dlg.h"
#include "app/forms/attribute_form_ids.h"
#include "app/forms/form_ids.h"
#include "app/forms/layer_schema_copy.h"
#include "app/forms/submenu_attribute_dlg.h"
#include "app/map/map.h"
#include "app/map/menu_attribute_dlg.h"
#include "app/map/vector_layer.h"
#include "platform/files/file_find.h"
#include "platform/files/file_ops.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"
#include "platform/ui/wait_form.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr int kNameChars = 50;
// Pick-list items of layers that cannot say how wide their text fields are.
constexpr int kRestrictedItemLength = 30;

// The size test comes first because std::equal reads as many characters of b as a has.
bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

int Pixels(float points, int dpi) {
    return gdi::PointsToPixels(points, dpi);
}

} // namespace

CLayerAttributePage::CLayerAttributePage() : ui::PropertyPage(IDD_LAYER_ATTRIBUTE_PAGE) {
    OnCommand(IDC_ADD_FIELD, [this] { OnAdd(); });
    OnCommand(IDC_MODIFY_FIELD, [this] { OnModify(); });
    OnCommand(IDC_REMOVE_FIELD, [this] { OnRemove(); });
    OnNotify(IDC_FIELD_LIST, ui::Notify::RowClick, [this] { OnRowTap(SelectedRow()); });
}

bool CLayerAttributePage::OnInitDialog() {
    Attach(IDC_FIELD_LIST, list_);
    const bool result = ui::PropertyPage::OnInitDialog();
    VectorStorage* storage = layer != nullptr ? layer->GetStorage() : nullptr;
    count = 0;
    if (storage != nullptr) {
        // The array has a fixed size, so fields past kMaxDefinitions are not taken into the
        // working copy.
        const int fields = std::min(storage->GetFieldCount(), kMaxDefinitions);
        for (int i = 0; i < fields; ++i) {
            wchar_t name[kNameChars + 1] = {};
            storage->GetFieldName(i, name, kNameChars);
            name[kNameChars] = L'\0';
            definitions[i] = AttributeFieldDef{name, storage->GetFieldType(i), storage->GetFieldWidth(i),
                                               storage->GetFieldDecimals(i),
                                               static_cast<unsigned char>(layer->IsFieldMandatory(i) != 0)};
        }
        count = fields;
    }
    // The negative height asks for a character height rather than a cell height: 9.75 points are
    // 13 pixels at 96 dpi and 26 at 192 dpi.
    bold_ = gdi::Font{L"Arial", -Pixels(9.75f, ui::ScreenDpiY()), 700};
    for (int id : {IDC_ADD_FIELD, IDC_REMOVE_FIELD, IDC_MODIFY_FIELD})
        if (ui::Control* button = Item(id))
            button->SetFont(bold_);
    const bool vga = ui::ScreenWidth() >= 480 && ui::ScreenHeight() >= 640;
    const int cell = vga ? 32 : 16;
    kinds_ = gdi::ImageList(cell, cell);
    // Magenta is the mask colour: pixels of that colour in the bitmap strip are left transparent.
    kinds_.AddMasked(ui::LoadBitmapResource(vga ? IDB_ATTRIBUTE_KINDS_32 : IDB_ATTRIBUTE_KINDS_16),
                     gdi::Rgb(255, 0, 255));
    list_.SetSmallImageList(&kinds_);
    list_.InsertColumn(0, ui::LoadString(IDS_ATTRIBUTE_COLUMN), Pixels(82.5f, ui::ScreenDpiX()));
    list_.InsertColumn(1, ui::LoadString(IDS_TYPE_COLUMN), Pixels(81.0f, ui::ScreenDpiX()));
    list_.SetFullRowSelect();
    FillList();
    SelectRow(0);
    const LayerFileRules rules = RulesOfLayerFile(layer != nullptr ? layer->GetFileName() : std::wstring());
    restricted = rules.restricted;
    integerWidth = rules.integerWidth;
    // Decides how OnKillActive applies the edits: false writes the fields into the layer's own
    // storage, true goes through a copy.
    existing = count > 0 && rules.existingWithFields;
    return result;
}

bool CLayerAttributePage::OnSetActive() {
    VectorStorage* storage = layer != nullptr ? layer->GetStorage() : nullptr;
    // Worked out each time the page shows, since the feature count and existing may have changed
    // since the last time; existing turns true once OnKillActive has created fields.
    const PageButtons shown =
        VisibleButtons(readOnly != 0, count, storage != nullptr ? storage->GetFeatureCount() : 0, existing);
    if (ui::Control* add = Item(IDC_ADD_FIELD))
        add->Show(shown.add);
    if (ui::Control* modify = Item(IDC_MODIFY_FIELD))
        modify->Show(shown.modify);
    if (ui::Control* remove = Item(IDC_REMOVE_FIELD))
        remove->Show(shown.remove);
    return ui::PropertyPage::OnSetActive();
}

// Rebuilds the rows from the definitions. Definition i goes in at row i, which lets the handlers
// use SelectedRow() directly as an index. Deleting the rows loses the selection, so callers follow
// up with SelectRow.
void CLayerAttributePage::FillList() {
    list_.DeleteAllItems();
    for (int i = 0; i < count; ++i) {
        const ShownKind shown = ShownKindOf(definitions[i], HasMenu(i));
        const int row = list_.InsertItem(i, definitions[i].name, shown.icon);
        // The kind names are consecutive string resources, so their order must match the numbering
        // of the kinds.
        list_.SetItemText(row, 1, ui::LoadString(IDS_FIRST_KIND + shown.kind));
    }
    if (ui::Control* add = Item(IDC_ADD_FIELD))
        add->Enable(count < kMaxDefinitions);
    for (int id : {IDC_REMOVE_FIELD, IDC_MODIFY_FIELD})
        if (ui::Control* button = Item(id))
            button->Enable(count > 0);
}

// Ignores a row out of range, so callers may pass 0 for an empty list or the -1 that OnRemove gets
// after the last field has gone.
void CLayerAttributePage::SelectRow(int row) {
    if (row < 0 || row >= list_.GetItemCount())
        return;
    list_.SetSelected(row);
    list_.SetFocusedRow(row);
    list_.EnsureVisible(row);
}

std::unique_ptr<FileMenuAttribute> CLayerAttributePage::MenuOf(int index) const {
    return std::make_unique<FileMenuAttribute>(layer->GetFileName(), definitions[index].name);
}

// Asks the layer's own menu for the field first, then falls back to the pick-list file named after
// the definition.
bool CLayerAttributePage::HasMenu(int index) const {
    if (VectorStorage* storage = layer->GetStorage(); storage != nullptr && index < storage->GetFieldCount()) {
        wchar_t name[kNameChars + 1] = {};
        storage->GetFieldName(index, name, kNameChars);
        // Additions, removals and renames shift or change the definitions while the storage stays
        // as it was. Only when the names agree does the index mean the same field in both.
        if (definitions[index].name == name)
            if (std::unique_ptr<MenuAttribute> own = layer->CreateFieldMenu(index); own && own->Exists() != 0)
                return true;
    }
    return MenuOf(index)->Exists() != 0;
}

bool CLayerAttributePage::IsTextDefinition(int index) const {
    return index >= 0 && index < count && definitions[index].type == 0;
}

bool CLayerAttributePage::HasSubMenuFor(MenuAttribute& parent, int index) const {
    FileMenuAttribute probe(layer->GetFileName(), definitions[index].name);
    for (int i = 0; i < parent.GetCount(); ++i) {
        const std::wstring& value = parent.GetItem(i);
        // Points the probe at the file for this field under this parent item, so that Exists
        // answers for that one combination. A single hit is enough.
        probe.SetName(definitions[index].name, &value);
        if (probe.Exists() != 0)
            return true;
    }
    return false;
}

// Checks only the first item of the preceding field's list, while HasSubMenuFor tries each item.
// For index 0 there is no preceding field: IsTextDefinition(-1) is false and the answer is no.
bool CLayerAttributePage::OpensSubMenu(FileMenuAttribute& own, int index) const {
    if (own.GetCount() != 0 || !IsTextDefinition(index - 1))
        return false;
    std::unique_ptr<FileMenuAttribute> parent = MenuOf(index - 1);
    if (parent->Load() == 0 || parent->GetCount() == 0)
        return false;
    FileMenuAttribute probe(layer->GetFileName(), definitions[index].name);
    const std::wstring& first = parent->GetItem(0);
    probe.SetName(definitions[index].name, &first);
    return probe.Exists() != 0;
}

// With subMenu set, index must be at least 1, because the parent is the definition just before;
// callers make sure of it by testing IsTextDefinition(index - 1). The parent list is loaded afresh
// and stays alive until the editor has closed. The result of the dialog is not looked at, so the
// menu is saved either way.
void CLayerAttributePage::EditMenu(FileMenuAttribute& menu, int index, int maxItemLength, bool subMenu) {
    if (subMenu) {
        std::unique_ptr<FileMenuAttribute> parent = MenuOf(index - 1);
        parent->Load();
        CSubmenuAttributeDlg editor(menu, *parent, this);
        editor.fieldName = definitions[index].name;
        editor.maxItemLength = maxItemLength;
        editor.parentFieldName = definitions[index - 1].name;
        editor.DoModal();
    } else {
        CMenuAttributeDlg editor(menu, this);
        editor.fieldName = definitions[index].name;
        editor.maxItemLength = maxItemLength;
        editor.DoModal();
    }
    // A sub-menu field keeps an empty plain list, which marks it as a menu field.
    menu.Save();
}

// The row in except is left out of the comparison, so that a field being modified does not clash
// with its own name; -1 compares with every definition.
bool CLayerAttributePage::NameTaken(const std::wstring& name, int except) const {
    for (int i = 0; i < count; ++i)
        if (i != except && SameIgnoringCase(definitions[i].name, name))
            return true;
    return false;
}

int CLayerAttributePage::GeometryKind() const {
    VectorStorage* storage = layer != nullptr ? layer->GetStorage() : nullptr;
    return storage != nullptr ? storage->GetGeometryType() : 0;
}

void CLayerAttributePage::OnAdd() {
    if (layer == nullptr || count >= kMaxDefinitions)
        return;
    CAddAttributeDlg dialog(GeometryKind(), 0, restricted ? 1 : 0, integerWidth ? 1 : 0, this);
    if (dialog.DoModal() != ui::IdOk)
        return;
    if (NameTaken(dialog.name, -1)) {
        ui::MessageBoxById(IDS_ATTRIBUTE_EXISTS);
        return;
    }
    AttributeFieldDef def;
    def.name = dialog.name;
    def.mandatory = dialog.mandatory;
    // Translates the chosen kind into storage type, width and decimals. It works on a local
    // definition, so a refusal leaves the page as it was.
    if (!ApplyKindStorage(dialog.kind, dialog.width, dialog.decimals, def)) {
        ui::MessageBoxById(IDS_CANNOT_ADD_ATTRIBUTE, ui::MbIconError);
        return;
    }
    const int index = count;
    // Stored before count grows, because MenuOf takes the field name from this slot.
    // IsTextDefinition(index - 1) still works, as index - 1 lies below the old count.
    definitions[index] = def;
    if (dialog.kind == kKindMenu) {
        std::unique_ptr<FileMenuAttribute> menu = MenuOf(index);
        bool subMenu = false;
        // A sub-menu needs a parent with items to hang on, so the question is put only when the
        // preceding field is a text field with a filled pick list.
        if (IsTextDefinition(index - 1)) {
            std::unique_ptr<FileMenuAttribute> parent = MenuOf(index - 1);
            if (parent->Load() != 0 && parent->GetCount() > 0)
                subMenu = ui::MessageBoxById(IDS_CREATE_SUBMENU, ui::MbYesNo | ui::MbIconQuestion) == ui::IdYes;
        }
        EditMenu(*menu, index, restricted ? kRestrictedItemLength : def.width, subMenu);
    }
    // From here on the new field counts. The added flag makes OnKillActive write a copy if the
    // layer already has fields.
    count = index + 1;
    dirty = added = true;
    FillList();
    SelectRow(count - 1);
}

void CLayerAttributePage::OnModify() {
    const int row = SelectedRow();
    if (layer == nullptr || row < 0 || row >= count)
        return;
    AttributeFieldDef& def = definitions[row];
    std::unique_ptr<FileMenuAttribute> menu = MenuOf(row);
    // Plain text and menu fields share storage type 0; a pick list that loads is what tells them
    // apart.
    const bool hasMenu = def.type == 0 && menu->Load() != 0;
    const EditedKind edited = EditedKindOf(def, hasMenu, integerWidth);
    // A negative kind means the definition matches nothing the dialog can show, so the field stays
    // as it is.
    if (edited.kind < 0)
        return;
    // Fields that hold data only grow, and only Text and Numeric fields.
    if (existing && def.type != 0 && def.type != 1)
        return;
    CAddAttributeDlg dialog(GeometryKind(), 1, restricted ? 1 : 0, integerWidth ? 1 : 0, this);
    dialog.editMode = existing ? 1 : 0;
    dialog.name = def.name;
    dialog.mandatory = def.mandatory;
    dialog.kind = edited.kind;
    dialog.width = edited.width;
    dialog.decimals = def.decimals;
    if (dialog.DoModal() != ui::IdOk)
        return;
    if (NameTaken(dialog.name, row)) {
        ui::MessageBoxById(IDS_ATTRIBUTE_EXISTS);
        return;
    }
    def.name = dialog.name;
    if (dialog.mandatory != def.mandatory)
        schemaChanged = true;
    def.mandatory = dialog.mandatory;
    // The menu object was made under the old name, so this removes the old file. It has to come
    // before SetName below, which turns the object to the new name.
    menu->DeleteStore();
    const int oldWidth = def.width, oldDecimals = def.decimals;
    if (!ApplyKindStorage(dialog.kind, dialog.width, dialog.decimals, def)) {
        ui::MessageBoxById(IDS_CANNOT_ADD_ATTRIBUTE, ui::MbIconError);
        return;
    }
    // Only for these kinds does a new width or number of decimals count as a schema change.
    const bool sized = dialog.kind == kKindText || dialog.kind == kKindMenu || dialog.kind == kKindNumeric;
    if (sized && (def.width != oldWidth || def.decimals != oldDecimals))
        schemaChanged = true;
    if (dialog.kind == kKindMenu) {
        menu->SetName(def.name, nullptr);
        // The items loaded earlier may be longer than the new width allows, so they are cut before
        // the editor shows them.
        menu->TruncateItems(def.width);
        EditMenu(*menu, row, def.width, OpensSubMenu(*menu, row));
    }
    dirty = true;
    FillList();
    SelectRow(row);
}

void CLayerAttributePage::DeleteSubMenuFiles(int index) const {
    // Every "<layer without extension><field><value>.mnu" in the layer's folder.
    const std::wstring file = layer->GetFileName();
    const size_t dot = file.rfind(L'.');
    // For "\Data\roads.shp" and the field "Type" the stem is "\Data\roadsType", and the search
    // pattern becomes "\Data\roadsType*.mnu". The names found come without a folder, so it is put
    // back in front for the deletion.
    const std::wstring stem = (dot == std::wstring::npos ? file : file.substr(0, dot)) + definitions[index].name;
    const size_t slash = file.rfind(L'\\');
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : file.substr(0, slash + 1);
    for (const files::FindData& found : files::ListFiles(stem + L"*.mnu"))
        if ((found.attributes & files::kAttributeDirectory) == 0)
            files::DeleteFile(folder + found.name);
}

// Removes the selected field and its pick-list files. Two cases reach further: a field that is
// itself a sub-menu loses its files for the parent's items, and a field whose items carry the next
// field's sub-menus takes that next field along.
void CLayerAttributePage::OnRemove() {
    const int row = SelectedRow();
    if (layer == nullptr || row < 0 || row >= count)
        return;
    std::unique_ptr<FileMenuAttribute> own = MenuOf(row);
    own->Load();
    int subMenuField = -1;
    int removeAlso = -1;
    if (own->GetCount() == 0 && IsTextDefinition(row - 1)) {
        std::unique_ptr<FileMenuAttribute> parent = MenuOf(row - 1);
        parent->Load();
        if (HasSubMenuFor(*parent, row))
            subMenuField = row;
    } else if (own->GetCount() > 0 && row + 1 < count) {
        std::unique_ptr<FileMenuAttribute> next = MenuOf(row + 1);
        if (next->Load() != 0 && next->GetCount() == 0 && HasSubMenuFor(*own, row + 1)) {
            // The following field's lists hang on this one's items: it goes with it.
            subMenuField = removeAlso = row + 1;
        }
    }
    // Must run before the definitions move, since the file names are built from the name at that
    // index.
    if (subMenuField >= 0)
        DeleteSubMenuFiles(subMenuField);
    // The later field goes first so that row stays valid. With 5 fields, row 2 and removeAlso 3,
    // old field 4 moves to slot 3, then to slot 2, leaving 3 fields.
    if (removeAlso >= 0) {
        MenuOf(removeAlso)->DeleteStore();
        std::move(definitions + removeAlso + 1, definitions + count, definitions + removeAlso);
        --count;
    }
    own->DeleteStore();
    std::move(definitions + row + 1, definitions + count, definitions + row);
    --count;
    dirty = true;
    FillList();
    // Selects the field that moved up into the gap, or the new last one if the end of the list was
    // removed.
    SelectRow(std::min(row, count - 1));
}

// Leaves dirty alone: the editor saves the pick list itself and no definition changes. The refill
// is there for the icon and kind, which depend on whether a menu exists.
void CLayerAttributePage::OnRowTap(int row) {
    if (layer == nullptr || row < 0 || row >= count || !IsTextDefinition(row))
        return;
    std::unique_ptr<FileMenuAttribute> menu = MenuOf(row);
    if (menu->Load() == 0)
        return;
    EditMenu(*menu, row, definitions[row].width, OpensSubMenu(*menu, row));
    FillList();
    SelectRow(row);
}

// A field that cannot be added is reported and skipped, and the rest are still tried, so the
// result may be less than count. The mandatory list is emptied first and rebuilt from the fields
// that were created.
int CLayerAttributePage::AddDefinitionsTo(VectorLayer& target) {
    VectorStorage* storage = target.GetStorage();
    target.ClearMandatoryFields();
    int created = 0;
    for (int i = 0; i < count; ++i) {
        const AttributeFieldDef& def = definitions[i];
        if (storage == nullptr || storage->AddField(def.type, def.name.c_str(), def.width, def.decimals) != 1) {
            ui::MessageBoxById(IDS_CANNOT_ADD_ATTRIBUTE, ui::MbIconError);
            continue;
        }
        ++created;
        if (def.mandatory != 0)
            target.AddMandatoryField(i);
    }
    return created;
}

// Applies the edits before the base class is asked. A clean page or one without a layer goes
// straight through.
bool CLayerAttributePage::OnKillActive() {
    if (!dirty || layer == nullptr)
        return ui::PropertyPage::OnKillActive();
    int created = 0;
    if (!existing) {
        created = AddDefinitionsTo(*layer);
    } else if (added || schemaChanged) {
        SchemaCopyResult copy;
        if (jobMap != nullptr) {
            // The features of a large layer take seconds to copy: that copy alone runs on a worker,
            // behind the wait form once it outlasts half a second.
            const auto behindWaitForm = [](const std::function<void()>& copyFeatures) {
                ui::RunWithWaitFormAfter(ui::kWaitFormDelayMs, ui::LoadString(IDS_WAIT_SCHEMA_COPY),
                                         [&](ui::WaitProgress&) { copyFeatures(); });
            };
            copy = WriteSchemaCopy(
                *jobMap, *layer, definitions, count, integerWidth,
                [](int) { ui::MessageBoxById(IDS_CANNOT_ADD_ATTRIBUTE, ui::MbIconError); }, behindWaitForm);
        }
        // An empty name stands for a failed copy and also for a missing jobMap, where no copy was
        // tried. The flags stay set, so leaving the page again makes another attempt.
        if (copy.layerName.empty()) {
            // Dropping the edits here would lose them without a word: the user stays on the page.
            ui::MessageBox(ui::FormatMessageText(ui::LoadString(IDS_CANNOT_CREATE_FILE_TEXT),
                                                 {SchemaCopyPath(layer->GetFileName(), layer->GetName())}));
            return false;
        }
        newLayerName = copy.layerName;
        created = copy.fieldsCreated;
    }
    // Once fields exist, later edits in the same sheet must go through a copy as well.
    if (created > 0)
        existing = true;
    dirty = schemaChanged = added = false;
    return ui::PropertyPage::OnKillActive();
}
