// Readers of the peers' text outputs (shpdump, ogrinfo) for the peer checks.
#pragma once

#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/parse.h"

namespace peer {

// The vertices of all parts lie in one run. `partStarts` holds the index at which each part
// begins, so a part ends at the next start or, for the last one, at the end of the run.
struct Shape {
    std::vector<std::array<double, 3>> vertices;
    std::vector<int> partStarts;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    // `getline` yields no empty field after a closing separator: "a,b," gives a and b, and the
    // empty third field is added here. An empty text gives no parts at all.
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// shpdump -precision 17: "Shape:i (...)" headers, then one "(x,y, z[, m])" line a vertex, "+" in
// front of each part after the first.
inline std::map<int, Shape> ReadShpdumpText(const std::string& output) {
    std::map<int, Shape> shapes;
    std::istringstream in(output);
    std::string line;
    Shape* current = nullptr;
    while (std::getline(in, line)) {
        if (line.rfind("Shape:", 0) == 0) {
            // `stoi` stops at the first character that is no digit, so the rest of the header is
            // ignored. The pointer stays valid while later shapes are inserted, as `std::map`
            // never moves its elements.
            current = &shapes[std::stoi(line.substr(6))];
            continue;
        }
        const size_t start = line.find_first_not_of(' ');
        if (current == nullptr || start == std::string::npos)
            continue;
        std::string rest = line.substr(start);
        const bool newPart = rest.rfind("+ ", 0) == 0;
        if (newPart)
            rest = rest.substr(rest.find('('));
        if (rest.empty() || rest[0] != '(')
            continue;
        // Taken before the vertex is added: when the first part has 4 vertices, the first "+" line
        // records 4, the index its own vertex is about to get.
        if (current->vertices.empty() || newPart)
            current->partStarts.push_back(static_cast<int>(current->vertices.size()));
        std::array<double, 3> v{};
        const char* at = rest.c_str() + 1;
        // Each pass steps over the one character behind the number. A fourth number on the line is
        // left unread.
        for (double& value : v) {
            const char* end = nullptr;
            value = text::StrToD(at, &end);
            at = end + 1;
        }
        current->vertices.push_back(v);
    }
    return shapes;
}

// ogrinfo -al: "OGRFeature(layer):FID" then "  name (Type) = value" lines.
inline std::map<int, std::vector<std::pair<std::string, std::string>>> ReadOgrinfoText(const std::string& output) {
    std::map<int, std::vector<std::pair<std::string, std::string>>> features;
    std::istringstream in(output);
    std::string line;
    std::vector<std::pair<std::string, std::string>>* current = nullptr;
    while (std::getline(in, line)) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            current = &features[std::stoi(line.substr(line.find("):") + 2))];
            continue;
        }
        const size_t open = line.find(" (");
        const size_t equals = line.find(") = ");
        // The pair holds the type and the value, not the field name: "  NAME (String) = ab"
        // becomes {"String", "ab"}.
        if (current != nullptr && line.rfind("  ", 0) == 0 && open != std::string::npos && equals != std::string::npos)
            current->emplace_back(line.substr(open + 2, equals - open - 2), line.substr(equals + 4));
    }
    return features;
}

} // namespace peer
