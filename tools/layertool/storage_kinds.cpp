/*
 * Holds the table of file kinds and finds the right one to open or create a layer file. Opening
 * goes through the kinds whose extension fits, in table order, until one accepts the file; the
 * result carries the layers together with the object that keeps them alive. Loading looks a kind
 * up by name and gets a target that owns the new storage. The single-file storages share templates
 * for both jobs, while the map-based kinds bring their own functions.
 */
#include "tools/layertool/storage_kinds.h"

#include "app/map/vector_layer.h"
#include "app/storage/csv/csv_gis_storage.h"
#include "app/storage/csv/survey_storage.h"
#include "app/storage/mif/mif_storage.h"
#include "app/storage/shape/shape_storage.h"
#include "platform/text/code_page.h"

#include <cwctype>

namespace {

// Why a storage refused its file, where it tells.
template <typename T> std::string Refusal(T&) {
    return {};
}
// The only storage here that gives a reason; for the others the general template returns an empty
// text.
template <> std::string Refusal(MifStorage& storage) {
    return storage.HadTooManyVertices() ? "the layer holds more than " + std::to_string(MifStorage::kMaxVertices) +
                                              " vertices, the most a MIF layer takes"
                                        : std::string();
}

template <typename T>
bool OpenStorage(const std::wstring& path, const std::wstring& layer, const KindOptions&, OpenedFile& opened) {
    if (!layer.empty())
        return false; // a file of one layer
    auto storage = std::make_unique<T>(path);
    if (!storage->Open()) {
        opened.refusal = Refusal(*storage);
        return false;
    }
    // The list holds a plain pointer, and the next line hands the ownership to `opened`. Moving
    // the unique_ptr does not move the storage, so the pointer stays valid as long as
    // opened.storage does.
    opened.layers.emplace_back(std::wstring(), storage.get());
    opened.storage = std::move(storage);
    return true;
}

// Loads into a new storage of one file.
template <typename T> class NewStorageTarget : public StorageTarget {
public:
    // The base class is initialised first and takes its reference while `storage` still holds the
    // object; only then is the ownership moved into `owned_`.
    explicit NewStorageTarget(std::unique_ptr<T> storage) : StorageTarget(*storage), owned_(std::move(storage)) {}

protected:
    bool Prepare(VectorStorage& storage) override;

private:
    // Kept under its own type so that a specialised Prepare can call what VectorStorage does not
    // offer.
    std::unique_ptr<T> owned_;
};

template <typename T> bool NewStorageTarget<T>::Prepare(VectorStorage&) {
    return true;
}

// A MIF layer takes fields once it has a coordinate system; a dump carries none, so the pair is
// written in plain metres, as GDAL writes a layer without one.
template <> bool NewStorageTarget<MifStorage>::Prepare(VectorStorage&) {
    owned_->SetCoordinateSystem(L"LOCAL_CS[\"Nonearth\",LOCAL_DATUM[\"Nonearth\",0],UNIT[\"Meter\",1]]");
    return true;
}

template <typename T>
std::unique_ptr<LoadTarget> LoadStorage(const std::wstring& path, const std::wstring& layer, std::string& error) {
    if (!layer.empty()) {
        error = "this kind holds one layer a file";
        return nullptr;
    }
    // Nothing is created yet at this point: Create runs from MakeLayer, once the dump's geometry
    // is known.
    return std::make_unique<NewStorageTarget<T>>(std::make_unique<T>(path));
}

bool EndsWithNoCase(const std::wstring& text, const wchar_t* suffix) {
    const std::wstring end(suffix);
    if (text.size() < end.size())
        return false;
    for (size_t i = 0; i < end.size(); ++i)
        if (std::towlower(static_cast<wint_t>(text[text.size() - end.size() + i])) !=
            std::towlower(static_cast<wint_t>(end[i])))
            return false;
    return true;
}

} // namespace

// The order is the order of trial: survey and csv share .csv, so a file is tried as a survey first
// and as plain csv only if that is refused. A null load function marks a kind as read only.
const std::vector<StorageKind>& StorageKinds() {
    static const std::vector<StorageKind> kinds = {
        {"survey", L".csv", OpenStorage<SurveyStorage>, LoadStorage<SurveyStorage>},
        {"csv", L".csv", OpenStorage<CsvGisStorage>, LoadStorage<CsvGisStorage>},
        {"shape", L".shp", OpenStorage<ShapeStorage>, LoadStorage<ShapeStorage>},
        {"mif", L".mif", OpenStorage<MifStorage>, LoadStorage<MifStorage>},
        {"dxf", L".dxf", OpenDxfJob, LoadDxfJob},
        {"axf", L".axf", OpenAxfJob, LoadAxfJob},
        {"osm", L".osm", OpenOsmFile, nullptr},
    };
    return kinds;
}

const StorageKind* FindStorageKind(const std::string& name) {
    for (const StorageKind& kind : StorageKinds())
        if (name == kind.name)
            return &kind;
    return nullptr;
}

// On success `kind` names the kind that opened the file; on failure `kind` is left alone and
// `opened` holds nothing but the reason.
bool OpenFileOfAnyKind(const std::wstring& devicePath, const std::wstring& layer, const KindOptions& options,
                       OpenedFile& opened, std::string& kind) {
    std::string refusal;
    for (const StorageKind& candidate : StorageKinds()) {
        if (!EndsWithNoCase(devicePath, candidate.extension))
            continue;
        // Each trial starts from an empty result, so nothing left by a kind that refused gets into
        // the next.
        opened = OpenedFile();
        if (candidate.open(devicePath, layer, options, opened)) {
            kind = candidate.name;
            return true;
        }
        // The first reason given is kept, even if a later kind refuses for another one.
        if (refusal.empty())
            refusal = opened.refusal;
    }
    opened = OpenedFile();
    opened.refusal = refusal;
    return false;
}

// Gives only what a kind puts into opened.storage. An osm file is opened into a map instead, so
// the result is null for it although `kind` is set.
std::unique_ptr<VectorStorage> OpenStorageForFile(const std::wstring& devicePath, std::string& kind) {
    OpenedFile opened;
    if (!OpenFileOfAnyKind(devicePath, L"", KindOptions(), opened, kind))
        return nullptr;
    return std::move(opened.storage);
}

// Splits at the last colon, and only if the part before it ends in a known extension:
// "town.axf:Roads" gives "town.axf" and "Roads", while "notes:1.csv" stays whole because "notes"
// has no such extension.
std::pair<std::string, std::string> SplitLayerArgument(const std::string& argument) {
    const size_t colon = argument.rfind(':');
    if (colon == std::string::npos)
        return {argument, {}};
    const std::wstring file = text::CodePageToWide(text::kCodePageUtf8, argument.substr(0, colon)).value_or(L"");
    for (const StorageKind& kind : StorageKinds())
        if (EndsWithNoCase(file, kind.extension))
            return {argument.substr(0, colon), argument.substr(colon + 1)};
    return {argument, {}};
}

// An empty `layer` takes every vector layer; otherwise the name must match exactly, case included.
// The pointers come from the map's layers, so the caller has to keep the map alive with them.
bool TakeMapLayers(Map& map, const std::wstring& layer, OpenedFile& opened) {
    for (int i = 0; i < map.GetVectorLayerCount(); ++i) {
        auto* vector = dynamic_cast<VectorLayer*>(map.GetVectorLayer(i));
        if (vector == nullptr || (!layer.empty() && vector->GetName() != layer))
            continue;
        opened.layers.emplace_back(vector->GetName(), vector->GetStorage());
    }
    return !opened.layers.empty();
}
