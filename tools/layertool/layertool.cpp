// layertool: dumps a layer file through the program's own storages, or writes a dump into a new
// layer, so that peer tools (GDAL's ogrinfo and ogr2ogr, ezdxf, sqlite3, osmium) can be checked
// against our files.
#include "platform/files/device_root.h"
#include "platform/text/code_page.h"
#include "tools/layertool/layer_dump.h"
#include "tools/layertool/storage_kinds.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

void Usage(std::ostream& out) {
    out << "usage: layertool [--rules RULES] dump FILE[:LAYER]\n"
           "       layertool [--rules RULES] read FILE[:LAYER]\n"
           "       layertool load KIND FILE[:LAYER] < DUMP\n"
           "dump prints the layers of FILE (only LAYER when given): extent, geometry, fields, then one\n"
           "line a feature. read reads every feature's geometry and attributes as the program does and\n"
           "prints only the number of features and the seconds it took.\n"
           "load writes a dump read from standard input into a new file FILE of KIND (replacing it);\n"
           "LAYER names the layer of a dump without layer lines, and for axf appends a table to an\n"
           "existing job. RULES is the OpenStreetMap rules file (the program's own without it).\n"
           "KIND is one of:";
    // The names come from the kinds table, so a new kind appears in the help without a change
    // here. A kind without a load function is marked as read only.
    for (const StorageKind& kind : StorageKinds())
        out << ' ' << kind.name << (kind.load == nullptr ? " (read only)" : "");
    out << "\n(dump and read try the kinds of the file's extension in that order)\n\n" << kDumpFormatHelp;
}

std::wstring Wide(const std::string& utf8) {
    return text::CodePageToWide(text::kCodePageUtf8, utf8).value_or(std::wstring());
}

// The storages take device paths: the deepest folder holding every file becomes the device root.
bool DevicePaths(const std::vector<std::string>& files, std::vector<std::wstring>& devicePaths) {
    // Paths are made absolute and freed of "." and ".." first, since the folders are compared part
    // by part. For /data/a/x.osm and /data/rules/r.txt the root becomes /data and the device paths
    // \a\x.osm and \rules\r.txt. `files` must not be empty.
    std::vector<std::filesystem::path> paths;
    for (const std::string& file : files)
        paths.push_back(std::filesystem::absolute(file).lexically_normal());
    std::filesystem::path root = paths.front().parent_path();
    // Climbs until every part of `root` is also at the start of the path. Comparing parts and not
    // characters keeps /data/a from passing as a folder of /data/ab/x.
    for (const std::filesystem::path& path : paths)
        while (std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first != root.end())
            root = root.parent_path();
    if (!files::SetDeviceRoot(root.string()))
        return false;
    // Only done after the root has settled, as each device path is relative to it; the results
    // keep the order of `files`.
    for (const std::filesystem::path& path : paths) {
        std::wstring device;
        for (const std::filesystem::path& part : path.lexically_relative(root))
            device += L"\\" + Wide(part.string());
        devicePaths.push_back(device);
    }
    return true;
}

// Exit code 1 stands for work that failed; wrong arguments and an unknown kind give 2.
int Fail(const std::string& what) {
    std::cerr << "layertool: " << what << "\n";
    return 1;
}

int DumpOrRead(bool dump, const std::string& argument, const std::string& rules) {
    const auto [file, layer] = SplitLayerArgument(argument);
    // The order matters below: paths[0] is the layer file and paths[1], when there is one, the
    // rules file.
    std::vector<std::string> hostFiles = {file};
    if (!rules.empty())
        hostFiles.push_back(rules);
    std::vector<std::wstring> paths;
    if (!DevicePaths(hostFiles, paths))
        return Fail("cannot use the folder of " + file);
    KindOptions options;
    if (!rules.empty())
        options.rulesPath = paths[1];
    // The clock starts before the file is opened, so the time includes opening, reading and
    // closing.
    const auto start = std::chrono::steady_clock::now();
    OpenedFile opened;
    std::string kind, error;
    // A reason given by a storage is passed on; without one the message only says that no kind
    // opened the file.
    if (!OpenFileOfAnyKind(paths[0], Wide(layer), options, opened, kind))
        return Fail(!opened.refusal.empty() ? argument + ": " + opened.refusal : "no storage kind opens " + argument);
    long features = 0;
    // With dump, layers go straight to standard output, so those before a failing one have already
    // been printed.
    for (const auto& [name, storage] : opened.layers) {
        if (!dump)
            features += ReadLayer(*storage);
        else if (!DumpLayer(*storage, kind, name, std::cout, error))
            return Fail(argument + ": " + error);
    }
    opened = OpenedFile(); // closing is part of reading
    if (!dump) {
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        std::printf("%ld features %.3f s\n", features, seconds.count());
    }
    return 0;
}

// Runs in the order find the kind, make the target, read standard input into it, then report.
// Nothing is read from the input if the kind or the path is refused.
int Load(const std::string& kindName, const std::string& argument) {
    const StorageKind* kind = FindStorageKind(kindName);
    if (kind == nullptr) {
        std::cerr << "layertool: unknown kind " << kindName << "\n";
        return 2;
    }
    if (kind->load == nullptr)
        return Fail("the " + kindName + " kind is read only");
    const auto [file, layer] = SplitLayerArgument(argument);
    std::vector<std::wstring> paths;
    if (!DevicePaths({file}, paths))
        return Fail("cannot use the folder of " + file);
    std::string error;
    std::unique_ptr<LoadTarget> target = kind->load(paths[0], Wide(layer), error);
    // Both failures leave their reason in `error`; LoadDump is not reached without a target.
    if (target == nullptr || !LoadDump(std::cin, *target, error))
        return Fail(argument + ": " + error);
    // Only a StorageTarget records dropped fields, so other targets are passed over. The load has
    // succeeded by now: these lines are warnings and the exit code stays 0.
    if (auto* single = dynamic_cast<StorageTarget*>(target.get()))
        for (const std::wstring& dropped : single->Dropped())
            std::cerr << "layertool: " << kindName << " keeps no field "
                      << text::WideToCodePage(text::kCodePageUtf8, dropped).value_or("") << ": left out\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string rules;
    // The option is recognised only in front of the command; it is removed so that the command is
    // args[0] either way.
    if (args.size() >= 2 && args[0] == "--rules") {
        rules = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    const std::string command = args.empty() ? "" : args[0];
    if (command == "--help" || command == "-h") {
        Usage(std::cout);
        return 0;
    }
    if ((command == "dump" || command == "read") && args.size() == 2)
        return DumpOrRead(command == "dump", args[1], rules);
    // Rules only matter for reading, so load together with --rules falls through to the usage
    // text, as does a wrong number of arguments.
    if (command == "load" && args.size() == 3 && rules.empty())
        return Load(args[1], args[2]);
    Usage(std::cerr);
    return 2;
}
