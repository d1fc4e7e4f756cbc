// What the OpenStreetMap tests share: the committed samples (bzip2 ones unpacked into the device
// root), a rules file in the device root, and the map dumped in the form of the peer answers that
// data/make_peer_answers.py makes from osmium.
#pragma once

#include <bzlib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/storage/osm/osm_map.h"
#include "platform/files/device_folders.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/files/tests/temp_root.h"
#include "platform/text/utf8.h"

namespace osm_test {

inline std::string ReadSample(const std::string& name) {
    std::ifstream in(std::string(VELTRA_TEST_DATA) + "/" + name, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".bz2") != 0)
        return bytes;
    std::string out(bytes.size() * 20, '\0');
    unsigned int length = static_cast<unsigned int>(out.size());
    if (BZ2_bzBuffToBuffDecompress(out.data(), &length, bytes.data(), static_cast<unsigned int>(bytes.size()), 0, 0) !=
        BZ_OK)
        return {};
    out.resize(length);
    return out;
}

inline std::vector<std::string> ReadLines(const std::string& name) {
    std::istringstream in(ReadSample(name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The escape of the peer answers: printable ASCII but % , = and space as it is, the rest as
// %<hex code point>%.
inline std::string Escape(const std::wstring& text) {
    std::string out;
    char hex[16];
    for (wchar_t c : text) {
        if (c >= 0x21 && c <= 0x7E && c != L'%' && c != L',' && c != L'=') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "%%%x%%", static_cast<unsigned>(c));
            out += hex;
        }
    }
    return out;
}

// A coordinate as osmium prints it: 7 decimals, trailing zeros dropped.
inline std::string Coordinate(double degrees) {
    const long long fixed = std::llround(degrees * 1e7);
    const unsigned long long magnitude = fixed < 0 ? static_cast<unsigned long long>(-fixed) : fixed;
    std::string text = (fixed < 0 ? "-" : "") + std::to_string(magnitude / 10000000);
    std::string decimals = std::to_string(10000000 + magnitude % 10000000).substr(1);
    while (!decimals.empty() && decimals.back() == '0')
        decimals.pop_back();
    return decimals.empty() ? text : text + "." + decimals;
}

inline std::string TagsText(const Osm::Element& tags) {
    std::string text;
    for (const Osm::TagView tag : tags)
        text += (text.empty() ? "" : ",") + Escape(std::wstring(tag.key)) + "=" + Escape(std::wstring(tag.value));
    return text;
}

// Nodes then ways, each in id order (the order of the samples), as in S.dump.
inline std::vector<std::string> Dump(Osm::Map& map) {
    std::vector<std::string> lines;
    for (const auto& [id, node] : map.Nodes())
        lines.push_back("n" + std::to_string(id) + " x" + Coordinate(node.x) + " y" + Coordinate(node.y) + " T" +
                        TagsText(map.GetTags(Osm::kNode, id)));
    for (const auto& [id, way] : map.Ways()) {
        std::string refs;
        for (Osm::ElementId ref : way->refs)
            refs += (refs.empty() ? "" : ",") + std::to_string(ref);
        lines.push_back("w" + std::to_string(id) + " N" + refs + " T" + TagsText(map.GetTags(Osm::kWay, id)));
    }
    return lines;
}

// Each rule layer's name and feature ids, as in S.layers.
inline std::vector<std::string> DumpLayers(Osm::Map& map) {
    std::vector<std::string> lines;
    for (int i = 0; i < map.GetVectorLayerCount(); ++i) {
        Osm::Storage& storage = map.GetRuleLayer(i)->OsmStorage();
        std::string ids;
        for (int f = 0; f < storage.GetFeatureCount(); ++f)
            ids += (ids.empty() ? "" : ",") + std::to_string(storage.GetFeatureId(f));
        lines.push_back(Escape(map.GetRuleLayer(i)->GetName()) + " " + ids);
    }
    return lines;
}

// Compares line by line and names the first difference.
inline void ExpectSameLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                            const std::string& label) {
    EXPECT_EQ(actual.size(), expected.size()) << label;
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i)
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << label << " line " << i + 1 << "\n  ours: " << actual[i].substr(0, 300)
                          << "\n  peer: " << expected[i].substr(0, 300);
            return;
        }
}

inline void WriteDeviceFile(const std::wstring& path, const std::string& bytes) {
    ASSERT_TRUE(files::CreateFolders(path.substr(0, path.rfind(L'\\'))));
    ASSERT_TRUE(files::WriteBinaryFile(path, bytes));
}

} // namespace osm_test
