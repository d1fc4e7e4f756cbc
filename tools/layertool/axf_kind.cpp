// AXF jobs: every table of the geometry_columns catalog is a layer, as the program opens it. The
// program never changes a job's schema, so a load makes the feature table and its catalog row
// itself, then adds the features through the storage of the reopened job.
#include "app/storage/axf/axf_layer.h"
#include "app/storage/axf/axf_map.h"
#include "app/storage/axf/statement.h"
#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"
#include "tools/layertool/storage_kinds.h"

#include <sqlite3.h>

namespace {

using SqlCompact::Statement;

std::wstring Title(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.rfind(L'.'));
}

// The catalog tables of a job, made when missing.
const char* const kCatalog[] = {
    "CREATE TABLE geometry_columns(f_table_name nvarchar(128), g_table_name nvarchar(128), "
    "f_geometry_column nvarchar(128), coord_dimension int, geometry_type int, srid int)",
    "CREATE TABLE spatial_ref_sys(srid int PRIMARY KEY, srtext nvarchar(2048))",
    "CREATE TABLE axf_deleted_rows(table_name nvarchar(128), objectid int, status int, timestamp datetime)",
    "CREATE TABLE axf_table_constraints(table_name nvarchar(128), column_name nvarchar(128), "
    "constraint_type nvarchar(20), constraint_name nvarchar(128))",
    "CREATE TABLE axf_range_constraints(constraint_name nvarchar(128), minimum_value nvarchar(40), "
    "maximum_value nvarchar(40))",
};

// The column type of a dump field: AXF has no logical type, so a logical field is an integer.
std::wstring ColumnType(const DumpField& field) {
    switch (field.type) {
    case kFieldNumeric:
        return field.decimals == 0 ? L"int" : L"float";
    case kFieldLogical:
        return L"int";
    case kFieldDate:
        return L"date";
    case kFieldDateTime:
        return L"datetime";
    case kFieldTime:
        return L"time";
    default:
        return L"nvarchar(" + std::to_wstring(field.width > 0 && field.width <= 4000 ? field.width : 250) + L")";
    }
}

class AxfJobTarget : public LoadTarget {
public:
    AxfJobTarget(const std::wstring& path, const std::wstring& layer) : map_(path), path_(path), layer_(layer) {}

    // A new job replaces the file; with a layer named, an existing job gets a new table. The
    // provider opens only existing databases, so a new one is made here with its catalog.
    bool Start(std::string& error) {
        if (layer_.empty() || !files::FileExists(path_)) {
            std::string host;
            sqlite3* db = nullptr;
            files::DeleteFile(path_);
            bool made =
                files::ToHostPath(path_, host) &&
                sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
            for (const char* sql : kCatalog)
                made = made && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_close(db);
            if (!made) {
                error = "the job cannot be made";
                return false;
            }
        }
        return Reopen(error);
    }

    VectorStorage* MakeLayer(const std::wstring& name, int geometry, int hasZ, const std::vector<DumpField>& fields,
                             std::string& error) override {
        const std::wstring table = !name.empty() ? name : !layer_.empty() ? layer_ : Title(path_);
        if (geometry < kGeometryPoint || geometry > kGeometryArea) {
            error = "an AXF table holds points, lines or areas";
            return nullptr;
        }
        Statement create(L"CREATE TABLE ?(axf_objectid INTEGER PRIMARY KEY, objectid int, axf_status int, "
                         L"axf_timestamp datetime, ");
        create.BindIdentifier(table);
        create.Append(
            Statement(geometry == kGeometryPoint
                          ? (hasZ ? L"shape_x float, shape_y float, shape_z float" : L"shape_x float, shape_y float")
                          : L"shape image, shape_xmin float, shape_xmax float, shape_ymin float, "
                            L"shape_ymax float"));
        for (const DumpField& field : fields) {
            Statement column(L", ? ");
            column.BindIdentifier(field.name);
            create.Append(column);
            create.Append(Statement(ColumnType(field)));
        }
        create.Append(Statement(L")"));
        Statement catalog(L"INSERT INTO geometry_columns VALUES(?, ?, 'shape', ?, ?, 0)");
        catalog.BindText(table);
        catalog.BindText(table);
        catalog.BindInt(geometry == kGeometryPoint && hasZ ? 3 : 2);
        catalog.BindInt(geometry == kGeometryPoint ? 1 : geometry == kGeometryLine ? 3 : 5);
        if (map_.Execute(create.GetSql()) != 1 || map_.Execute(catalog.GetSql()) != 1) {
            error = "the table cannot be made (is its name taken?)";
            return nullptr;
        }
        if (!Reopen(error))
            return nullptr;
        for (int i = 0; i < map_.GetVectorLayerCount(); ++i)
            if (auto* layer = dynamic_cast<SqlCompact::Layer*>(map_.GetVectorLayer(i));
                layer != nullptr && layer->GetAxfStorage().GetFeatureTableName() == table)
                return layer->GetStorage();
        error = "the new table does not open";
        return nullptr;
    }

    bool Finish(std::string&) override { return true; } // every change is written when it is made

private:
    bool Reopen(std::string& error) {
        if (map_.Open(path_) == 1)
            return true;
        error = "the job does not open as a database";
        return false;
    }

    SqlCompact::Map map_;
    std::wstring path_;
    std::wstring layer_;
};

} // namespace

bool OpenAxfJob(const std::wstring& path, const std::wstring& layer, const KindOptions&, OpenedFile& opened) {
    auto map = std::make_unique<SqlCompact::Map>(path);
    if (map->Open(path) != 1)
        return false;
    opened.map = std::move(map);
    return TakeMapLayers(*opened.map, layer, opened);
}

std::unique_ptr<LoadTarget> LoadAxfJob(const std::wstring& path, const std::wstring& layer, std::string& error) {
    auto target = std::make_unique<AxfJobTarget>(path, layer);
    if (!target->Start(error))
        return nullptr;
    return target;
}
