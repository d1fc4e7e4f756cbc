#include "app/storage/dxf/dxf_map.h"

#include "app/storage/dxf/dxf_block_entity.h"
#include "app/storage/dxf/dxf_entities_section.h"
#include "app/storage/dxf/dxf_header_section.h"
#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_insert_entity.h"
#include "app/storage/dxf/dxf_job_tail.h"
#include "app/storage/dxf/dxf_model.h"
#include "app/storage/dxf/dxf_output.h"
#include "app/storage/dxf/dxf_record.h"
#include "app/storage/dxf/dxf_storage.h"
#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/files/stale_temporaries.h"
#include "platform/text/code_page.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

DxfMap::SaveHook g_saveHook = nullptr;

void Stage(DxfMap::SaveStage stage) {
    DxfMap::RunSaveHook(stage);
}

// Renames one device path over another; true when the target now holds the source's content.
bool RenameOver(const std::wstring& from, const std::wstring& to) {
    std::string hostFrom, hostTo;
    if (!files::ToHostPath(from, hostFrom) || !files::ToHostPath(to, hostTo))
        return false;
    if (std::rename(hostFrom.c_str(), hostTo.c_str()) != 0)
        return false;
    DxfSyncFolderOf(hostTo);
    return true;
}

// Flushes and closes a stream opened in binary mode; true when all of it reached the disk.
bool SyncAndClose(FILE* file, DxfMap::SaveStage flushed) {
    bool ok = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    ok = std::fclose(file) == 0 && ok;
    if (ok)
        Stage(flushed);
    return ok;
}

// The groups of the entities as the writer puts them into a drawing.
bool EntityGroups(DxfEntity* companion, DxfEntity* entity, std::string& groups) {
    char* bytes = nullptr;
    std::size_t size = 0;
    FILE* memory = open_memstream(&bytes, &size);
    if (memory == nullptr)
        return false;
    bool ok;
    {
        DxfOutput output;
        output.Open(memory, true);
        ok = (companion == nullptr || companion->Write(output) == 1) && entity->Write(output) == 1;
    }
    if (ok)
        groups.assign(bytes, size);
    std::free(bytes);
    return ok;
}

// True when the file reads through to its EOF as a drawing.
bool IsCompleteDrawing(const std::wstring& path) {
    DxfInput input;
    if (!input.Open(path))
        return false;
    DxfModel drawing;
    return drawing.Read(input) == 1;
}

} // namespace

void DxfMap::SetSaveHook(SaveHook hook) {
    g_saveHook = hook;
}

void DxfMap::RunSaveHook(SaveStage stage) {
    if (g_saveHook != nullptr)
        g_saveHook(stage);
}

DxfMap::DxfMap(const std::wstring& jobPath) : drawing_(std::make_unique<DxfModel>(false)) {
    EnsureSections(*drawing_);
    SetPaths(jobPath);
}

DxfMap::~DxfMap() {
    Lock lock(lock_);
    // Every change is on disk already; what is left (attribute heights) is written only when it
    // changed, so an unchanged job is left alone. Deferred saves never written are dropped.
    if (saved_ && !deferred_) {
        if (SchemaBytes() != storedSchema_)
            WriteSchema();
        std::string onDisk;
        if (owed_)
            SaveDrawing();
        const std::wstring wkt = Map::GetCoordinateSystem();
        if (!files::ReadBinaryFile(projection_, onDisk) || onDisk != files::ToAnsiTextBytes(text::WideToAnsi(wkt)))
            WriteProjection();
    }
    // The storages point into the drawing: they go first.
    CloseAll();
}

int DxfMap::SetPaths(const std::wstring& path) {
    jobPath_ = path;
    std::string ansi;
    if (!DxfToAnsi(path, ansi))
        return 0;
    // The last '.' of the file name: one in a folder name would put the side files outside the
    // job's folder, over other files. A file name without one is the base itself.
    const size_t slash = path.find_last_of(L"\\/");
    const size_t dot = path.rfind(L'.');
    const bool extension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
    const std::wstring base = extension ? path.substr(0, dot) : path;
    workingCopy_ = base + L".tmp";
    projection_ = base + L".prj";
    schema_ = base + L".dfs";
    temporarySchema_ = base + L".dft";
    tailRecord_ = base + L".end";
    return 1;
}

int DxfMap::EnsureSections(DxfModel& drawing) {
    if (drawing.FindSection("HEADER") == nullptr) {
        // Peers such as GDAL refuse a drawing that starts with BLOCKS; a minimal R12 header opens it.
        auto* header = static_cast<DxfHeaderSection*>(DxfModel::CreateSection("HEADER", nullptr));
        if (header == nullptr)
            return 0;
        int code = 1;
        DxfValue value;
        value.string = "AC1009";
        header->SetVariable("$ACADVER", &code, &value, 1, nullptr);
        char seed[16];
        std::snprintf(seed, sizeof seed, "%x", static_cast<unsigned>(drawing.GetLargestHandle()) + 1u);
        code = 5;
        value.string = seed;
        header->SetVariable("$HANDSEED", &code, &value, 1, nullptr);
        drawing.InsertSection(header, 0);
    }
    for (const char* name : {"BLOCKS", "ENTITIES"}) {
        if (drawing.FindSection(name) != nullptr)
            continue;
        DxfSection* section = DxfModel::CreateSection(name, nullptr);
        if (section == nullptr)
            return 0;
        // BLOCKS goes before the entities, as readers expect it.
        int at = -1;
        for (int i = 0; i < drawing.GetSectionCount(); ++i)
            if (drawing.GetSection(i)->TypeId() == kDxfEntitiesSectionType)
                at = i;
        drawing.InsertSection(section, at);
    }
    return 1;
}

void DxfMap::RecoverWorkingCopy() {
    // A working copy left by a killed save replaces the job only when it is a whole drawing: the
    // job file is renamed over, never copied over, so it is whole itself.
    if (IsCompleteDrawing(workingCopy_))
        RenameOver(workingCopy_, jobPath_);
    else
        files::DeleteFile(workingCopy_);
}

int DxfMap::Open(const std::wstring& path) {
    Lock lock(lock_);
    saved_ = false;
    CloseAll();
    tail_.Discard();
    if (!SetPaths(path))
        return 0;
    drawing_ = std::make_unique<DxfModel>(false);
    Map::SetCoordinateSystem(L"");
    if (files::UniqueFile prj{files::OpenFile(projection_, "rt")}) {
        char line[Map::kWktLength] = {};
        if (std::fgets(line, sizeof line, prj.get()) != nullptr)
            Map::SetCoordinateSystem(text::AnsiToWide(line));
    }
    if (files::FileExists(workingCopy_))
        RecoverWorkingCopy();
    // What a killed run left half-written of the drawing and its side files goes.
    files::SweepStaleTemporaries(jobPath_);
    if (!DxfJobTail::Recover(jobPath_, tailRecord_))
        return 0;
    bool binary = false;
    {
        DxfInput input;
        if (!input.Open(jobPath_) || !drawing_->Read(input))
            return 0;
        binary = input.IsBinary();
    }
    Stage(kOpenRead);
    if (!EnsureSections(*drawing_))
        return 0;
    // A file whose end is as this writer makes it takes new entities in place.
    const std::string end = binary ? std::string() : EndBytes();
    std::uint64_t size = 0;
    tail_.Reset(size, DxfJobTail::EndsWith(jobPath_, end, size) ? end : std::string());
    NoteStoredState();
    owed_ = false;
    ReadSchema();
    if (!BuildLayers())
        return 0;
    // A schema taken from a left temporary is written whole at the close; another is on disk.
    storedSchema_ = files::FileExists(temporarySchema_) ? std::string() : SchemaBytes();
    for (int i = 0; i < GetVectorLayerCount(); ++i)
        static_cast<VectorLayer*>(GetVectorLayer(i))->LoadDisplaySettings();
    saved_ = true;
    return 1;
}

int DxfMap::Save(const std::wstring& path) {
    Lock lock(lock_);
    saved_ = false;
    if (!SetPaths(path) || !WriteSchema() || !SaveDrawing())
        return 0;
    WriteProjection();
    saved_ = true;
    return 1;
}

std::string DxfMap::EndBytes() const {
    // The ENTITIES section's end, the sections after it and the end of the file, as written.
    char* bytes = nullptr;
    std::size_t size = 0;
    FILE* memory = open_memstream(&bytes, &size);
    if (memory == nullptr)
        return std::string();
    bool ok = true;
    {
        DxfOutput output;
        output.Open(memory, true);
        bool after = false;
        for (int i = 0; ok && i < drawing_->GetSectionCount(); ++i) {
            DxfSection* section = drawing_->GetSection(i);
            if (after)
                ok = output.WriteStringGroup(0, "SECTION") && section->Write(output);
            else
                after = section->TypeId() == kDxfEntitiesSectionType;
        }
        ok = ok && after && output.WriteStringGroup(0, "EOF");
    }
    std::string end = ok ? "  0\nENDSEC\n" + std::string(bytes, size) : std::string();
    std::free(bytes);
    return end;
}

int DxfMap::BlockCount() const {
    auto* blocks = static_cast<DxfBlocksSection*>(drawing_->FindSection("BLOCKS"));
    return blocks != nullptr ? blocks->GetBlockCount() : 0;
}

void DxfMap::NoteStoredState() {
    storedLayers_ = drawing_->GetLayerCount();
    storedBlocks_ = BlockCount();
}

bool DxfMap::CanStoreAtEnd() const {
    // A new layer or block changes the tables before the entities: that takes a whole save.
    return tail_.CanAppend() && drawing_->GetLayerCount() == storedLayers_ && BlockCount() == storedBlocks_;
}

DxfStorage* DxfMap::GetStorage(int index) {
    auto* layer = dynamic_cast<DxfLayer*>(GetVectorLayer(index));
    return layer != nullptr ? &layer->Storage() : nullptr;
}

DxfStorage* DxfMap::FindStorage(const std::wstring& name) {
    for (int i = 0; i < GetVectorLayerCount(); ++i)
        if (DxfStorage* storage = GetStorage(i); storage != nullptr && storage->GetLayerName() == name)
            return storage;
    return nullptr;
}

MapLayer* DxfMap::OpenLayer(const std::wstring& path, bool create, int geometryKind, int hasZ, bool add) {
    Lock lock(lock_);
    std::string ansi;
    if (drawing_ == nullptr || FindStorage(path) != nullptr || !DxfToAnsi(path, ansi) ||
        (create && !DxfIsStorableName(path)))
        return nullptr;
    auto layer = std::make_unique<DxfLayer>(ansi, *this);
    if (add && AddLayer(layer.get()) == -1)
        return nullptr;
    DxfLayer* made = layer.release();
    if (create)
        made->Storage().Create(geometryKind, hasZ);
    return made;
}

int DxfMap::SetCoordinateSystem(const std::wstring& wkt) {
    Lock lock(lock_);
    Map::SetCoordinateSystem(wkt);
    return WriteProjection();
}

int DxfMap::WriteProjection() {
    if (deferred_)
        return 1;
    const std::wstring wkt = Map::GetCoordinateSystem();
    if (wkt.empty() || projection_.empty())
        return 1;
    return files::WriteAnsiTextFile(projection_, wkt) ? 1 : 0;
}

int DxfMap::SaveAs(const std::wstring&, Map& target, bool) {
    Lock lock(lock_);
    for (int i = 0; i < GetVectorLayerCount(); ++i) {
        auto* source = static_cast<VectorLayer*>(GetVectorLayer(i));
        VectorStorage* storage = source->GetStorage();
        auto* copy = dynamic_cast<VectorLayer*>(
            target.OpenLayer(source->GetName(), true, storage->GetGeometryType(), storage->HasZ(), true));
        if (copy == nullptr || !VectorLayer::CopyLayerData(*source, *copy))
            return 0;
    }
    return 1;
}

int DxfMap::BuildLayers() {
    for (int i = 0; i < drawing_->GetLayerCount(); ++i) {
        std::wstring name;
        if (!DxfToWide(drawing_->GetLayer(i)->name, name))
            return 0;
        if (FindStorage(name) == nullptr && OpenLayer(name, false, 1, 1, true) == nullptr)
            return 0;
    }
    const int layers = GetVectorLayerCount();
    auto offer = [this, layers](DxfEntity* entity) {
        for (int i = 0; i < layers; ++i)
            if (DxfStorage* storage = GetStorage(i); storage != nullptr && storage->TakeEntity(entity))
                return;
    };
    if (auto* blocks = static_cast<DxfBlocksSection*>(drawing_->FindSection("BLOCKS")))
        for (int b = 0; b < blocks->GetBlockCount(); ++b)
            for (int e = 0; e < blocks->GetBlock(b)->GetEntityCount(); ++e)
                offer(blocks->GetBlock(b)->GetEntity(e));
    if (auto* entities = static_cast<DxfEntitiesSection*>(drawing_->FindSection("ENTITIES")))
        for (int e = 0; e < entities->GetEntityCount(); ++e)
            offer(entities->GetEntity(e));
    return 1;
}

void DxfMap::DeferSaves() {
    Lock lock(lock_);
    deferred_ = true;
}

int DxfMap::WriteDeferred() {
    Lock lock(lock_);
    deferred_ = false;
    RescaleAttributes();
    return WriteDrawing() && WriteSchema() && WriteProjection() ? 1 : 0;
}

int DxfMap::SaveDrawing() {
    Lock lock(lock_);
    if (drawing_ == nullptr)
        return 0;
    if (deferred_) {
        owed_ = true;
        return 1;
    }
    return WriteDrawing();
}

int DxfMap::WriteDrawing() {
    // The record of the appends goes before anything replaces the file they went to.
    tail_.Discard();
    FILE* file = files::OpenFile(workingCopy_, "wb");
    if (file == nullptr)
        return 0;
    bool ok;
    {
        DxfOutput output;
        output.Open(file, false);
        ok = drawing_->Write(output) == 1;
    }
    const off_t size = ok ? ftello(file) : -1;
    if (ok)
        Stage(kDrawingWritten);
    // Only a drawing that is whole on disk may replace the job file: a copy over it that a crash
    // cut short would leave a truncated job.
    ok = SyncAndClose(file, kDrawingFlushed) && ok;
    if (!ok || !RenameOver(workingCopy_, jobPath_)) {
        files::DeleteFile(workingCopy_);
        return 0;
    }
    Stage(kDrawingRenamed);
    tail_.Reset(static_cast<std::uint64_t>(size), size > 0 ? EndBytes() : std::string());
    NoteStoredState();
    owed_ = false;
    return 1;
}

DxfEntity* DxfMap::CreateEntity(const char* typeName, const char* layerName) {
    Lock lock(lock_);
    DxfEntity* entity = DxfEntity::Create(typeName, nullptr);
    if (entity == nullptr)
        return nullptr;
    DxfLayerDef* layer = drawing_->FindLayer(layerName);
    if (layer == nullptr)
        layer = drawing_->AddLayer(layerName, 7, 0);
    if (layer == nullptr) {
        FreeEntity(entity);
        return nullptr;
    }
    entity->SetLayer(layer);
    if (std::strcmp(typeName, "POINT") == 0) {
        DxfValue marker;
        marker.string = "AcDbPoint";
        entity->AppendRecord(DxfRecord::Create(100, marker, nullptr), nullptr);
        entity->SetMarks(entity->GetMarks() | kDxfMarkSubclass);
    }
    char handle[100];
    DxfValue value;
    value.string = drawing_->NewHandle(handle);
    entity->SetRecord(5, value, nullptr);
    entity->SetMarks(entity->GetMarks() | kDxfMarkHandle);
    return entity;
}

DxfInsertEntity* DxfMap::CreateInsert(const char* layerName, const char* blockName) {
    Lock lock(lock_);
    auto* insert = static_cast<DxfInsertEntity*>(CreateEntity("INSERT", layerName));
    if (insert == nullptr)
        return nullptr;
    auto* blocks = static_cast<DxfBlocksSection*>(drawing_->FindSection("BLOCKS"));
    DxfBlockEntity* block = nullptr;
    for (int i = 0; blocks != nullptr && i < blocks->GetBlockCount(); ++i) {
        const char* name = blocks->GetBlock(i)->GetName();
        if (name != nullptr && strcasecmp(name, blockName) == 0) {
            block = blocks->GetBlock(i);
            break;
        }
    }
    if (block == nullptr) {
        if (blocks == nullptr || (block = new DxfBlockEntity(nullptr)) == nullptr) {
            FreeEntity(insert);
            return nullptr;
        }
        block->SetName(*drawing_, blockName);
        block->SetLayer(drawing_->FindLayer(layerName));
        blocks->InsertBlock(block, -1);
    }
    insert->SetBlock(block);
    DxfValue follows;
    follows.i16 = 1;
    insert->SetRecord(66, follows, nullptr);
    return insert;
}

void DxfMap::FreeEntity(DxfEntity* entity) {
    DxfRelease(entity, nullptr);
}

int DxfMap::AddEntities(DxfEntity* entity, DxfEntity* companion) {
    Lock lock(lock_);
    auto* entities =
        drawing_ != nullptr ? static_cast<DxfEntitiesSection*>(drawing_->FindSection("ENTITIES")) : nullptr;
    if (entity == nullptr || entities == nullptr)
        return 0;
    const int before = entities->GetEntityCount();
    if (companion != nullptr)
        entities->InsertEntity(companion, -1);
    entities->InsertEntity(entity, -1);
    // New entities at the end of the drawing go to the end of the file; the rest of it stays.
    if (CanStoreAtEnd()) {
        std::string groups;
        if (EntityGroups(companion, entity, groups) && tail_.Append(jobPath_, tailRecord_, groups))
            return 1;
    } else if (SaveDrawing()) {
        return 1;
    }
    while (entities->GetEntityCount() > before)
        entities->DetachEntity(entities->GetEntityCount() - 1);
    return 0;
}

int DxfMap::RemoveEntities(DxfEntity** entity, DxfEntity** companion) {
    Lock lock(lock_);
    auto gone = [&] { return *entity == nullptr && *companion == nullptr; };
    auto matches = [&](DxfEntity* candidate) -> DxfEntity** {
        if (*entity != nullptr && candidate == *entity)
            return entity;
        if (*companion != nullptr && candidate == *companion)
            return companion;
        return nullptr;
    };
    if (auto* blocks = static_cast<DxfBlocksSection*>(drawing_->FindSection("BLOCKS"))) {
        for (int b = 0; b < blocks->GetBlockCount() && !gone(); ++b) {
            DxfBlockEntity* block = blocks->GetBlock(b);
            for (int e = 0; e < block->GetEntityCount() && !gone();) {
                if (DxfEntity** found = matches(block->GetEntity(e))) {
                    block->RemoveEntity(e, true);
                    *found = nullptr;
                } else {
                    ++e;
                }
            }
        }
    }
    if (auto* entities = static_cast<DxfEntitiesSection*>(drawing_->FindSection("ENTITIES"))) {
        for (int e = 0; e < entities->GetEntityCount() && !gone();) {
            if (DxfEntity** found = matches(entities->GetEntity(e))) {
                entities->RemoveEntity(e);
                *found = nullptr;
            } else {
                ++e;
            }
        }
    }
    return gone() ? SaveDrawing() : 0;
}

void DxfMap::RescaleAttributes() {
    Lock lock(lock_);
    // Once per feature it made a deferred copy quadratic: the heights are set when it is written.
    if (deferred_)
        return;
    double minX = 1e10, minY = 1e10, maxX = -1e10, maxY = -1e10;
    for (int i = 0; i < GetVectorLayerCount(); ++i) {
        auto* layer = static_cast<VectorLayer*>(GetVectorLayer(i));
        double e[4];
        layer->GetStorage()->GetExtent(e);
        minX = std::min(minX, e[0]);
        minY = std::min(minY, e[1]);
        maxX = std::max(maxX, e[2]);
        maxY = std::max(maxY, e[3]);
    }
    const double width = maxX - minX, height = maxY - minY;
    const double size = width > height ? width : height;
    const double textHeight = size > 0 ? size * 0.01 : 0.004;
    for (int i = 0; i < GetVectorLayerCount(); ++i)
        if (DxfStorage* storage = GetStorage(i); storage != nullptr && storage->SetAttributeHeight(textHeight))
            owed_ = true;
}
