/*
 * Answers questions about the fields of one feature table from its storage: whether a field must
 * be filled, and which descriptions it offers, handed over as a Menu built afresh on each call.
 */
#include "app/storage/axf/axf_layer.h"

namespace SqlCompact {

Menu::Menu(const std::vector<std::wstring>& items) : hasValues_(!items.empty()) {
    for (const std::wstring& item : items)
        AddItem(item);
}

std::wstring Menu::SetName(const std::wstring& suffix, const std::wstring* secondSuffix) {
    (void)suffix, (void)secondSuffix;
    return {};
}

int Layer::SetCoordinateSystem(const std::wstring& wkt) {
    (void)wkt;
    return 0;
}

int Layer::IsFieldMandatory(int field) {
    if (field < 0 || field >= storage_.GetFieldCount())
        return 0;
    return storage_.IsFieldRequired(field);
}

std::unique_ptr<MenuAttribute> Layer::CreateFieldMenu(int field) {
    if (field < 0 || field >= storage_.GetFieldCount())
        return nullptr;
    std::vector<std::wstring> items;
    // Any answer but 1 gives null, so callers must expect no menu even for a valid field.
    if (storage_.GetDomainValues(field, items) != 1)
        return nullptr;
    return std::make_unique<Menu>(items);
}

} // namespace SqlCompact
