// The rows of a peer file of tests/data (made by make_peer_data.py there): a key, a WGS 84 point
// and PROJ's grid coordinates for it, and the conversion of such a point through a system here.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coordinates/transform/engine/coordinate_system.h"

namespace coordsys::testing {

struct PeerRow {
    std::string key;
    double longitude = 0.0, latitude = 0.0; // degrees
    double x = 0.0, y = 0.0;                // metres
};

// Rows "key;longitude;latitude;x;y"; none when the file does not open.
inline std::vector<PeerRow> ReadPeerRows(const std::string& path) {
    std::vector<PeerRow> rows;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        PeerRow row;
        std::string value[4];
        if (!std::getline(fields, row.key, ';'))
            continue;
        for (std::string& v : value)
            std::getline(fields, v, ';');
        row.longitude = std::stod(value[0]);
        row.latitude = std::stod(value[1]);
        row.x = std::stod(value[2]);
        row.y = std::stod(value[3]);
        rows.push_back(row);
    }
    return rows;
}

// The grid coordinates of a WGS 84 point (height 0) through a started transformation; false when
// the conversion fails.
inline bool ConvertPeerPoint(CKRAVCoordinateSystem& transformation, const PeerRow& row, double& x, double& y) {
    constexpr double kRadian = 0.017453292519943295;
    CKRAVGeoPos wgs(row.latitude * kRadian, row.longitude * kRadian, 0.0);
    CKRAVGeoPosTrans out;
    if (transformation.TransFromLGWGS84(wgs, out) == 0)
        return false;
    x = out.x;
    y = out.y;
    return true;
}

} // namespace coordsys::testing
