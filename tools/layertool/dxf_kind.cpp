// DXF jobs: every DXF layer of the drawing is a layer of the job, as the program opens it.
#include "app/map/vector_layer.h"
#include "app/storage/dxf/dxf_map.h"
#include "app/storage/dxf/dxf_storage.h"
#include "platform/files/file_ops.h"
#include "tools/layertool/scratch_copy.h"
#include "tools/layertool/storage_kinds.h"

namespace {

// Loads a dump into a new drawing or opens an existing one for reading, both through DxfMap. A
// load runs in order: Start clears the old files and saves an empty job, MakeLayer hands out the
// storage that features go into, and Finish saves the filled job. Opening copies the drawing with
// these companion files first, and the same list tells Start what to delete.
const std::vector<std::wstring> kSideFiles = {L".prj", L".dfs", L".tmp"};

// Cuts at the last separator of either kind, then at the last dot: "\Jobs\town.v2.dxf" gives
// "town.v2". A name without a dot is kept whole.
std::wstring Title(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.rfind(L'.'));
}

std::wstring WithExtension(const std::wstring& path, const std::wstring& extension) {
    const size_t dot = path.rfind(L'.');
    return (dot == std::wstring::npos ? path : path.substr(0, dot)) + extension;
}

// A new job: each section becomes a layer of its name (or of the one given, or of the file's).
class DxfJobTarget : public LoadTarget {
public:
    DxfJobTarget(const std::wstring& path, const std::wstring& layer) : map_(path), path_(path), layer_(layer) {}

    // Old companions go too, so that a new job does not pick up those of the file it replaces.
    // Saving at once shows an unwritable path before any features are read.
    bool Start(std::string& error) {
        files::DeleteFile(path_);
        for (const std::wstring& extension : kSideFiles)
            files::DeleteFile(WithExtension(path_, extension));
        if (map_.Save(path_) == 1)
            return true;
        error = "the job cannot be written";
        return false;
    }

    VectorStorage* MakeLayer(const std::wstring& name, int geometry, int hasZ, const std::vector<DumpField>& fields,
                             std::string& error) override {
        const std::wstring layer = !name.empty() ? name : !layer_.empty() ? layer_ : Title(path_);
        // The cast gives null both when no layer came back and when it is of another type, so one
        // test covers both.
        auto* made = dynamic_cast<DxfLayer*>(map_.OpenLayer(layer, true, geometry, hasZ, true));
        if (made == nullptr) {
            error = "the layer cannot be made (a name used twice, empty or beyond 60 layers)";
            return nullptr;
        }
        for (const DumpField& field : fields)
            if (!made->Storage().AddField(kFieldText, field.name.c_str(), kAttributeTextLength, 0)) {
                error = "AddField failed";
                return nullptr;
            }
        // The caller borrows this storage, which is part of the layer, and must not free it.
        return &made->Storage();
    }

    bool Finish(std::string& error) override {
        if (map_.Save(path_) == 1)
            return true;
        error = "the job cannot be written";
        return false;
    }

private:
    DxfMap map_;
    std::wstring path_;
    std::wstring layer_;
};

} // namespace

bool OpenDxfJob(const std::wstring& path, const std::wstring& layer, const KindOptions&, OpenedFile& opened) {
    // The job writes itself back when it closes: it is opened from a copy.
    auto scratch = std::make_shared<ScratchCopy>();
    if (!scratch->Make(path, kSideFiles))
        return false;
    // Sharing ownership with the opened file keeps the copy alive after this function returns.
    opened.keep = scratch;
    auto map = std::make_unique<DxfMap>(path);
    if (map->Open(path) != 1)
        return false;
    opened.map = std::move(map);
    // The local pointer is empty after the move, so the map is reached through its new owner.
    return TakeMapLayers(*opened.map, layer, opened);
}

std::unique_ptr<LoadTarget> LoadDxfJob(const std::wstring& path, const std::wstring& layer, std::string& error) {
    auto target = std::make_unique<DxfJobTarget>(path, layer);
    if (!target->Start(error))
        return nullptr;
    return target;
}
