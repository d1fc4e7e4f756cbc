// The storage kinds the layer tool knows, by name, each with the file extension it serves. A
// storage issue that adds a format adds its row in storage_kinds.cpp.
#pragma once

#include "app/map/vector_storage.h"

#include <memory>
#include <string>
#include <vector>

struct StorageKind {
    const char* name;         // the KIND argument of "load"
    const wchar_t* extension; // with its dot, compared without regard to case
    std::unique_ptr<VectorStorage> (*make)(const std::wstring& devicePath);
};

const std::vector<StorageKind>& StorageKinds();
// The kind of a name; null when there is none.
const StorageKind* FindStorageKind(const std::string& name);
// Opens a file with the first kind of its extension that opens it (a survey job before a plain CSV
// layer, since every survey file is also a CSV table); null when none does. `kind` gets its name.
std::unique_ptr<VectorStorage> OpenStorageForFile(const std::wstring& devicePath, std::string& kind);
