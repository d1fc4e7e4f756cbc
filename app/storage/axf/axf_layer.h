// The layer of one AXF feature table, and the pick list of a coded field. The layer's mandatory
// fields are the columns declared NOT NULL (its ".mnd" list is not asked); its pick lists are the
// descriptions of the field's domain, kept in the database rather than in ".mnu" files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/map/menu_attribute.h"
#include "app/map/vector_layer.h"
#include "app/storage/axf/axf_storage.h"

namespace SqlCompact {

class Menu : public MenuAttribute {
public:
    // The first 50 texts of the list.
    explicit Menu(const std::vector<std::wstring>& items);

    // 1 when the domain held at least one description.
    int Exists() override { return hasValues_ ? 1 : 0; }
    int Save() override { return 0; }
    int Load() override { return 1; }
    int DeleteStore() override { return 0; }
    std::wstring SetName(const std::wstring& suffix, const std::wstring* secondSuffix) override;

private:
    bool hasValues_;
};

class Layer : public VectorLayer {
public:
    Layer(RowBinder& catalogRow, Model& model) : storage_(catalogRow, model) {}
    Layer(const std::wstring& table, Model& model) : storage_(table, model) {}

    std::wstring GetName() override { return storage_.GetFeatureTableName(); }
    std::wstring GetFileName() override { return storage_.GetFileName(); }
    std::wstring GetCoordinateSystem() override { return storage_.GetCoordinateSystem(); }
    int SetCoordinateSystem(const std::wstring& wkt) override;
    VectorStorage* GetStorage() override { return &storage_; }
    int IsFieldMandatory(int field) override;
    // The domain's descriptions of a coded field; null for a field without a domain.
    std::unique_ptr<MenuAttribute> CreateFieldMenu(int field) override;
    int IsBusy() override { return 0; }

    Storage& GetAxfStorage() { return storage_; }

private:
    Storage storage_;
};

} // namespace SqlCompact
