// A whole DXF drawing in memory: its sections in file order, its layers, its block names and its largest
// handle. Reads ASCII and binary DXF, writes ASCII DXF; sections it does not interpret are kept as read.
#pragma once

#include "app/storage/dxf/dxf_array.h"
#include "app/storage/dxf/dxf_layer_def.h"

#include <cstdint>
#include <memory>

class DxfBlockEntity;
class DxfInput;
class DxfMemoryPool;
class DxfNameTable;
class DxfOutput;
class DxfRecord;
class DxfSection;

class DxfModel {
public:
    explicit DxfModel(bool useMemoryPool = false);
    ~DxfModel();
    DxfModel(const DxfModel&) = delete;
    DxfModel& operator=(const DxfModel&) = delete;

    // 1 on success, 0 on failure (the sections read so far stay).
    int Read(DxfInput& input);
    int Write(DxfOutput& output);

    DxfSection* FindSection(const char* name) const;
    // A negative index appends.
    void InsertSection(DxfSection* section, int index);
    int GetSectionCount() const { return sections_.Count(); }
    DxfSection* GetSection(int index) const { return sections_.Get(index); }
    // The section object for a name: HEADER, TABLES, BLOCKS, ENTITIES, or an unknown section of that name.
    static DxfSection* CreateSection(const char* name, DxfMemoryPool* pool);

    // The existing layer of that name unchanged, or a new one numbered count + 1.
    DxfLayerDef* AddLayer(const char* name, std::int16_t colour, std::int16_t flags);
    DxfLayerDef* FindLayer(const char* name) const;
    int GetLayerCount() const { return layers_.Count(); }
    DxfLayerDef* GetLayer(int index) const { return layers_.Get(index); }

    // Enters the name with the block (null allowed) and returns the interned name.
    const char* AddBlockName(const char* name, DxfBlockEntity* block);
    DxfBlockEntity* FindBlock(const char* name) const;
    const char* FindBlockName(const char* name) const;

    // Reads a hexadecimal handle; a larger non-negative value becomes the largest handle.
    void RegisterHandle(const char* text);
    // The next handle in lower-case hexadecimal, written into the buffer (at least 9 characters).
    char* NewHandle(char* buffer);
    // The header's "$HANDSEED" is the next free handle, so the largest handle in use is one below it.
    void RegisterHandleSeed(const char* text);
    std::int32_t GetLargestHandle() const { return largestHandle_; }
    DxfMemoryPool* GetMemoryPool() const { return pool_.get(); }

    int GetHeaderCommentCount() const { return comments_.Count(); }
    DxfRecord* GetHeaderComment(int index) const { return comments_.Get(index); }

private:
    void Initialise();
    void ReleaseContents();
    void ResolveReferences();

    std::unique_ptr<DxfNameTable> blockNames_;
    std::unique_ptr<DxfNameTable> layerNames_;
    std::unique_ptr<DxfMemoryPool> pool_;
    DxfArray<DxfSection*> sections_;
    DxfArray<DxfLayerDef*> layers_;
    DxfArray<DxfRecord*> comments_;
    std::int32_t largestHandle_ = 0;
    bool usePool_;
};
