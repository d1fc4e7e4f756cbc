// OpenStreetMap files: read with the program's reader into a map whose rules file makes the
// layers, one a rule, in the rules' order. Read only.
#include "app/storage/osm/osm_map.h"
#include "app/storage/osm/osm_reader.h"
#include "platform/files/device_folders.h"
#include "tools/layertool/storage_kinds.h"

bool OpenOsmFile(const std::wstring& path, const std::wstring& layer, const KindOptions& options, OpenedFile& opened) {
    auto map =
        std::make_unique<Osm::Map>(nullptr, options.rulesPath.empty() ? files::OsmRulesFile() : options.rulesPath);
    Osm::Sax::Reader reader(path, *map);
    if (!reader.IsOpen() || !reader.Parse())
        return false;
    opened.map = std::move(map);
    // A rules file without rules gives no layers: the file still opened.
    return TakeMapLayers(*opened.map, layer, opened) || (layer.empty() && opened.map->GetVectorLayerCount() == 0);
}
