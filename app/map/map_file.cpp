/*
 * Reads and writes a map as a text list of layer files, and copies its vector layers into another
 * map. Save shortens each layer path with MakeRelative and Open restores it with MakeAbsolute,
 * both against the folder that FolderOf gives, so a map and the layers in its folder can move
 * together. Open and Save change the kept path only when they succeed. SaveAs fills the target map
 * and leaves this map's own path alone.
 */
#include "app/map/map_file.h"

#include <cwctype>

#include "app/map/vector_layer.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"

namespace {

constexpr size_t kMaxPath = 259;

// Everything up to and including the last backslash, with a backslash in front when the path did
// not start with one.
std::wstring FolderOf(const std::wstring& path) {
    // For example, `\Maps\a.map` gives `\Maps\`, `Maps\a.map` gives the same, and `a.map` gives a
    // single backslash.
    const size_t slash = path.rfind(L'\\');
    std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    if (folder.empty() || folder[0] != L'\\')
        folder.insert(0, L"\\");
    return folder;
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(static_cast<wint_t>(text[i])) != std::towlower(static_cast<wint_t>(prefix[i])))
            return false;
    return true;
}

} // namespace

std::wstring MapFile::MakeRelative(const std::wstring& mapPath, const std::wstring& layerPath) {
    const std::wstring folder = FolderOf(mapPath);
    // The folder ends in a backslash, so only whole folder names match: for `\Maps\a.map`,
    // `\maps\b.shp` is written as `b.shp`, while `\Maps2\b.shp` stays as it is.
    return StartsWithNoCase(layerPath, folder) ? layerPath.substr(folder.size()) : layerPath;
}

std::wstring MapFile::MakeAbsolute(const std::wstring& mapPath, const std::wstring& line) {
    if (!line.empty() && line[0] == L'\\')
        return line;
    const std::wstring absolute = FolderOf(mapPath) + line;
    return absolute.size() > kMaxPath ? line : absolute;
}

int MapFile::Open(const std::wstring& path) {
    // Comes before the read, so a failed Open does not bring the earlier layers back.
    CloseAll();
    std::wstring text;
    if (!files::ReadAnsiTextFile(path, text) || text.empty())
        return 0;
    size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring line = text.substr(start, end - start);
        // Steps over the newline. After a last line without one, start passes the end of the text
        // and the loop stops; a newline that ends the file adds no further line.
        start = end + 1;
        // The first line is the coordinate system even when it is empty; the test for empty lines
        // applies only to the layer lines after it.
        if (first) {
            SetCoordinateSystem(line);
            first = false;
        } else if (!line.empty()) {
            // Resolved against the path argument, because path_ still holds the earlier file until
            // the loop is done.
            OpenLayer(MakeAbsolute(path, line.substr(0, kMaxPath)), false, 0, 0, true);
        }
    }
    path_ = path;
    return 1;
}

int MapFile::Save(const std::wstring& path) {
    // An empty coordinate system still writes its newline, otherwise Open would take the first
    // layer for the system.
    std::wstring text = std::wstring(GetCoordinateSystem()) + L"\n";
    for (int i = 0; i < GetLayerCount(); ++i)
        text += MakeRelative(path, GetLayer(i)->GetFileName()) + L"\n";
    if (!files::WriteAnsiTextFile(path, text))
        return 0;
    path_ = path;
    return 1;
}

int MapFile::SaveAs(const std::wstring& newPath, Map& target, bool ownFolder) {
    std::wstring folder;
    if (ownFolder) {
        // With `\Maps\b.map` the layers go to `\Maps\b\`. A folder that already exists is used as
        // it is.
        const size_t dot = newPath.rfind(L'.');
        if (dot == std::wstring::npos)
            return 0;
        folder = newPath.substr(0, dot);
        if (!files::FolderExists(folder) && !files::CreateFolder(folder))
            return 0;
        folder += L"\\";
    } else {
        const size_t slash = newPath.rfind(L'\\');
        if (slash == std::wstring::npos)
            return 0;
        folder = newPath.substr(0, slash + 1);
    }
    for (int i = 0; i < GetVectorLayerCount(); ++i) {
        auto* source = static_cast<VectorLayer*>(GetVectorLayer(i));
        VectorStorage* storage = source->GetStorage();
        // The new file is named by the layer's display name, with the extension of its present
        // file.
        const std::wstring layerPath = folder + source->GetName() + PathExtension(storage->GetFileName());
        MapLayer* made = target.OpenLayer(layerPath, true, storage->GetGeometryType(), storage->HasZ(), true);
        // The kind is tested here because the static_cast below relies on it.
        if (made == nullptr || made->GetKind() != MapLayer::kVector)
            return 0;
        // A failure returns at once; layers made before it stay in the target.
        if (VectorLayer::CopyLayerData(*source, *static_cast<VectorLayer*>(made)) == 0)
            return 0;
    }
    return 1;
}
