// Geoid models of the runtime: a ".geo" grid of integer node heights in millimetres, read in
// 10 x 10 node blocks and interpolated bilinearly, quadratically or with cubic splines; and the
// coarse 10-degree world table (whole metres) for the "ICD_200" and "EGM84" vertical datums and as
// the fallback where the grid gives nothing.
//
// ".geo" layout (little-endian, angles in radians): byte 0 = 1, byte 1 = 103, 77 bytes unread,
// latMin, latMax (double), rows (u16), lonMin, lonMax (double), columns (u16), interpolation order
// (byte: 1 bilinear, 2 cubic spline, other quadratic), one byte unread, height reference (u16: 1 =
// the local ellipsoid, other = WGS 84), then rows x columns int32 heights in mm from the northern
// row southwards, each row west to east; -1 marks a missing node. The file is 4 (rows columns +
// 30) bytes long. The first query reads all the nodes into memory (a world grid at 15' is 4 MB),
// so that a block is a place in them, not a file read; a grid too large to hold is read a block of
// 100 nodes at a time. A moving receiver reuses the block and the window while it stays near them.
#pragma once

#include "krav_export.h"

#include <string>
#include <vector>

class KRAV_API CKRAVGeoidGrid {
public:
    enum { BLOCK = 10, MISSING = 9999999 };

    struct Header {
        double latMin = 0.0, latMax = 0.0;
        unsigned rows = 0;
        double lonMin = 0.0, lonMax = 0.0;
        unsigned columns = 0;
        unsigned order = 0;
        unsigned heightReference = 0;
    };

    struct Node {
        double latitude;
        double longitude;
        int height;
    };

    CKRAVGeoidGrid() { Clear(); }

    // 1 when the file (an 8-bit device path) is a valid ".geo" grid; 0 with nothing kept.
    int Open(const char* path);
    // All flags 0 and the path empty.
    void Clear();
    // 1 with the interpolated height in millimetres at WGS 84 (latitude, longitude) in radians;
    // 0 when the grid has no value there.
    int Height(double latitude, double longitude, int& height);

    const Header& GetHeader() const { return m_header; }

    unsigned char m_loaded;
    unsigned char m_blockLoaded;
    unsigned char m_windowBuilt;
    unsigned char m_windowComplete;
    int m_order; // copied from the header by the runtime after Open
    // Largest grid, in nodes, held in memory (64 million, a world grid at 2'); larger ones are read
    // a block at a time.
    size_t m_maxHeldNodes = size_t{1} << 26;

private:
    int WindowSize() const { return m_order == 1 ? 2 : (m_order == 2 ? 4 : 3); }
    bool InsideArea(double latitude, double longitude) const;
    bool LoadBlock(double latitude, double longitude);
    // Reads every node into m_nodes once; false (and blocks read from the file) when it cannot.
    bool HoldNodes();
    // Node (row i, column j) of the block; MISSING outside the grid.
    int BlockNode(int i, int j) const;
    bool BuildWindow(double latitude, double longitude);
    bool FitsBlock(double latitude, double longitude) const;
    bool FitsWindow(double latitude, double longitude) const;
    // False when the nodes give a height beyond what the result can hold.
    bool Interpolate(double latitude, double longitude, int& height) const;

    Header m_header;
    std::string m_path;
    int m_block[BLOCK][BLOCK]; // [column][row], when the nodes are not held
    std::vector<int> m_nodes;  // every node, north row first; MISSING for a missing one
    bool m_nodesTried = false;
    int m_blockRow = 0, m_blockColumn = 0; // the block's first node in the grid
    double m_south = 0.0, m_north = 0.0, m_west = 0.0, m_east = 0.0;
    Node m_window[16];
    int m_windowCount = 0;
};

namespace krav {
// Geoid height of the coarse world model in metres at (latitude, longitude) in radians.
KRAV_API double CoarseGeoidHeight(double latitude, double longitude);
// A natural cubic spline through y[0..n-1] at positions 1..n, evaluated at x.
KRAV_API double NaturalSpline(const double* y, int n, double x);
} // namespace krav
