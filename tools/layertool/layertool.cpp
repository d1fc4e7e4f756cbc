// layertool: dumps a layer file through the program's own storages, or writes a dump into a new
// layer, so that peer tools (GDAL's ogrinfo and ogr2ogr) can be checked against our files.
#include "platform/files/device_root.h"
#include "tools/layertool/layer_dump.h"
#include "tools/layertool/storage_kinds.h"

#include <filesystem>
#include <iostream>
#include <string>

namespace {

void Usage(std::ostream& out) {
    out << "usage: layertool dump FILE\n"
           "       layertool load KIND FILE < DUMP\n"
           "dump prints the layer FILE: extent, geometry, fields, then one line a feature.\n"
           "load writes a dump read from standard input into a new layer FILE of KIND (replacing it).\n"
           "KIND is one of:";
    for (const StorageKind& kind : StorageKinds())
        out << ' ' << kind.name;
    out << "\n(dump tries the kinds of the file's extension in that order)\n\n" << kDumpFormatHelp;
}

// The storages take device paths: the file's folder becomes the device root.
bool DevicePath(const std::string& file, std::wstring& devicePath) {
    const std::filesystem::path path = std::filesystem::absolute(file);
    if (!files::SetDeviceRoot(path.parent_path().string()))
        return false;
    devicePath = L"\\" + path.filename().wstring();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h") {
        Usage(std::cout);
        return 0;
    }
    std::wstring path;
    std::string error;
    if (command == "dump" && argc == 3) {
        if (!DevicePath(argv[2], path)) {
            std::cerr << "layertool: cannot use the folder of " << argv[2] << "\n";
            return 1;
        }
        std::string kind;
        std::unique_ptr<VectorStorage> storage = OpenStorageForFile(path, kind);
        if (storage == nullptr) {
            std::cerr << "layertool: no storage kind opens " << argv[2] << "\n";
            return 1;
        }
        if (!DumpLayer(*storage, kind, std::cout, error)) {
            std::cerr << "layertool: " << argv[2] << ": " << error << "\n";
            return 1;
        }
        return 0;
    }
    if (command == "load" && argc == 4) {
        const StorageKind* kind = FindStorageKind(argv[2]);
        if (kind == nullptr) {
            std::cerr << "layertool: unknown kind " << argv[2] << "\n";
            return 2;
        }
        if (!DevicePath(argv[3], path)) {
            std::cerr << "layertool: cannot use the folder of " << argv[3] << "\n";
            return 1;
        }
        std::unique_ptr<VectorStorage> storage = kind->make(path);
        if (!LoadLayer(std::cin, *storage, error)) {
            std::cerr << "layertool: " << argv[3] << ": " << error << "\n";
            return 1;
        }
        return 0;
    }
    Usage(std::cerr);
    return 2;
}
