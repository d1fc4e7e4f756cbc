// The storage kinds the layer tool knows, by name, each with the file extension it serves, how the
// program opens such a file and how a dump is loaded into a new one. A storage issue that adds a
// format adds its row in storage_kinds.cpp.
#pragma once

#include "app/map/map.h"
#include "app/map/vector_storage.h"
#include "tools/layertool/layer_dump.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// What a kind opened: the storage or map that owns the layers, and the layers in file order, each
// with its name (empty for a file of one layer).
struct OpenedFile {
    std::shared_ptr<void> keep; // anything the storage or map needs until it is gone
    std::unique_ptr<VectorStorage> storage;
    std::unique_ptr<Map> map;
    std::vector<std::pair<std::wstring, VectorStorage*>> layers;
    std::string refusal; // why a kind that knows the file refused it, or empty
};

struct KindOptions {
    std::wstring rulesPath; // the OpenStreetMap rules file (device path); empty for the program's own
};

struct StorageKind {
    const char* name;         // the KIND argument of "load"
    const wchar_t* extension; // with its dot, compared without regard to case
    // Opens the file as the program does; `layer` (not empty) keeps only the layer of that name.
    // False when it does not open as this kind or has no such layer.
    bool (*open)(const std::wstring& devicePath, const std::wstring& layer, const KindOptions& options,
                 OpenedFile& opened);
    // A target writing a dump into a new file (or, where the kind allows, a new layer of the
    // existing file when `layer` is given); null for a read-only kind, or with the reason.
    std::unique_ptr<LoadTarget> (*load)(const std::wstring& devicePath, const std::wstring& layer, std::string& error);
};

const std::vector<StorageKind>& StorageKinds();
// The kind of a name; null when there is none.
const StorageKind* FindStorageKind(const std::string& name);
// Opens a file with the first kind of its extension that opens it (a survey job before a plain CSV
// layer, since every survey file is also a CSV table); false when none does, with the reason in
// opened.refusal when a kind gave one. `kind` gets its name.
bool OpenFileOfAnyKind(const std::wstring& devicePath, const std::wstring& layer, const KindOptions& options,
                       OpenedFile& opened, std::string& kind);
// The same for a file of one layer: the storage that opened it (the layers of several-layer kinds
// are owned by their map: use OpenFileOfAnyKind for those); null when none does.
std::unique_ptr<VectorStorage> OpenStorageForFile(const std::wstring& devicePath, std::string& kind);
// Splits "FILE:LAYER" at its last ":" when what stands before it ends with the extension of a
// kind; otherwise the whole argument is the file.
std::pair<std::string, std::string> SplitLayerArgument(const std::string& argument);

// The kinds of several layers, in their own files.
bool OpenDxfJob(const std::wstring& path, const std::wstring& layer, const KindOptions& options, OpenedFile& opened);
std::unique_ptr<LoadTarget> LoadDxfJob(const std::wstring& path, const std::wstring& layer, std::string& error);
bool OpenAxfJob(const std::wstring& path, const std::wstring& layer, const KindOptions& options, OpenedFile& opened);
std::unique_ptr<LoadTarget> LoadAxfJob(const std::wstring& path, const std::wstring& layer, std::string& error);
bool OpenOsmFile(const std::wstring& path, const std::wstring& layer, const KindOptions& options, OpenedFile& opened);

// Keeps the map's vector layers whose name is `layer` (all when it is empty); false when none is left.
bool TakeMapLayers(Map& map, const std::wstring& layer, OpenedFile& opened);
