// Writes the library's "gr3df97a.bin" from the GR3DF97A node table (CSV lines
// "lon_deg,lat_deg,tx_m,ty_m,tz_m", any node order, one header line): a 119-byte header with the
// bounds in radians and the node counts, then rows from north to south and columns from west of
// three little-endian 32-bit millimetre values, and one closing byte.
//
//   make_gr3df97a_bin gr3df97a_nodes.csv gr3df97a.bin
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Node {
    std::int32_t t[3];
};

void PutDouble(std::vector<unsigned char>& out, size_t at, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out[at + i] = static_cast<unsigned char>(bits >> (8 * i));
}

void PutUInt16(std::vector<unsigned char>& out, size_t at, unsigned value) {
    out[at] = static_cast<unsigned char>(value);
    out[at + 1] = static_cast<unsigned char>(value >> 8);
}

void PutInt32(std::vector<unsigned char>& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

// Node positions as whole hundredths of a degree, so that equal positions compare equal.
long Key(double degrees) {
    return std::lround(degrees * 100.0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_gr3df97a_bin <nodes.csv> <out.bin>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    std::map<std::pair<long, long>, Node> nodes; // (latitude, longitude) keys
    std::set<long> latitudes, longitudes;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (line.empty() || line == "\r")
            continue;
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        double v[5];
        char comma;
        fields >> v[0] >> comma >> v[1] >> comma >> v[2] >> comma >> v[3] >> comma >> v[4];
        if (!fields) {
            std::cerr << "bad line: " << line << "\n";
            return 1;
        }
        Node node;
        for (int k = 0; k < 3; ++k)
            node.t[k] = static_cast<std::int32_t>(std::lround(v[2 + k] * 1000.0));
        nodes[{Key(v[1]), Key(v[0])}] = node;
        latitudes.insert(Key(v[1]));
        longitudes.insert(Key(v[0]));
    }
    const size_t rows = latitudes.size(), columns = longitudes.size();
    if (rows < 2 || columns < 2 || rows > 65535 || columns > 65535 || nodes.size() != rows * columns) {
        std::cerr << "the nodes do not form a full grid\n";
        return 1;
    }
    const double kDegree = 3.14159265358979323846 / 180.0;
    std::vector<unsigned char> out(119, 0);
    out[0] = 1;
    out[1] = 100;
    PutDouble(out, 79, *latitudes.begin() / 100.0 * kDegree);
    PutDouble(out, 87, *latitudes.rbegin() / 100.0 * kDegree);
    PutUInt16(out, 95, static_cast<unsigned>(rows));
    PutDouble(out, 97, *longitudes.begin() / 100.0 * kDegree);
    PutDouble(out, 105, *longitudes.rbegin() / 100.0 * kDegree);
    PutUInt16(out, 113, static_cast<unsigned>(columns));
    for (auto latitude = latitudes.rbegin(); latitude != latitudes.rend(); ++latitude)
        for (long longitude : longitudes)
            for (std::int32_t t : nodes[{*latitude, longitude}].t)
                PutInt32(out, t);
    out.push_back(0); // the file is one byte longer than its header and nodes
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    std::cout << rows << " rows, " << columns << " columns, " << out.size() << " bytes\n";
    return 0;
}
