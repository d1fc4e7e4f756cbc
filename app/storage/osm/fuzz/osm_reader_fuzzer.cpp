// The OpenStreetMap reader on arbitrary bytes, with a fixed rules file: it must not crash, leak or
// hang, and whatever it stored must hang together (every classified element is in the map, every
// way's references and points stay in step).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/storage/osm/osm_map.h"
#include "app/storage/osm/osm_reader.h"
#include "platform/files/device_folders.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_device_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        fuzz_support::WriteDeviceFile(files::OsmRulesFile(), "Roads:highway=*;2,0,3,2,0,0,-1,10000000\n"
                                                             "Houses:building=*;3,0,1,1,0,1,-1,10000000\n"
                                                             "Bars:amenity=bar;1,0,4,1,0,0,-1,10000000\n");
        return true;
    }();
    (void)ready;
    fuzz_support::WriteDeviceFile(L"\\My Documents\\f.osm",
                                  std::string_view(reinterpret_cast<const char*>(data), size));
    Osm::Map map(nullptr);
    Osm::Sax::Reader reader(L"\\My Documents\\f.osm", map);
    reader.Parse();
    Osm::ElementId id = 0;
    int kind = 0;
    for (std::size_t i = 0; map.GetMatched(i, id, kind); ++i)
        fuzz_support::Check(kind == Osm::kNode ? map.GetNode(id) != nullptr : map.GetWay(id) != nullptr);
    for (const auto& [wayId, way] : map.Ways()) {
        fuzz_support::Check(way->refs.size() == way->points.size());
        for (Osm::ElementId ref : way->refs)
            fuzz_support::Check(map.GetNode(ref) != nullptr);
    }
    int features = 0;
    for (int i = 0; i < map.GetVectorLayerCount(); ++i)
        features += map.GetRuleLayer(i)->GetStorage()->GetFeatureCount();
    std::size_t matched = 0;
    while (map.GetMatched(matched, id, kind))
        ++matched;
    fuzz_support::Check(static_cast<std::size_t>(features) == matched);
    return 0;
}
