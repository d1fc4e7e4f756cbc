// Fuzz target of the shared grid window reader: the first 12 bytes of the input give rows,
// columns and data offset (each taken modulo a small range), the whole input is the file. Every
// node the reader answers must be the file's bytes at that node, so a node outside the grid or
// beyond the file's end is never answered.
#include "coordinates/transform/grids/fuzz/grid_fuzz_support.h"
#include "coordinates/transform/grids/grid_file.h"
#include "coordinates/transform/grids/grid_reader.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using grid_fuzz::Require;
    if (size < 12)
        return 0;
    const int rows = 1 + static_cast<int>(static_cast<std::uint32_t>(krav::LittleInt32(data)) % 64);
    const int columns = 1 + static_cast<int>(static_cast<std::uint32_t>(krav::LittleInt32(data + 4)) % 64);
    const int offset = static_cast<int>(static_cast<std::uint32_t>(krav::LittleInt32(data + 8)) % 256);
    const int nodeSize = 1 + data[0] % 16, windowSize = 1 + data[1] % 9;
    grid_fuzz::WriteDeviceFile("\\window\\fuzz.bin", data, size);
    CKRAVGridFile grid(nodeSize, windowSize);
    if (!grid.Open(L"\\window\\fuzz.bin", rows, columns, offset))
        return 0;
    unsigned char node[16];
    for (int r = -1; r <= rows; ++r)
        for (int c = -1; c <= columns; c += 1 + (r & 3)) {
            const bool inside = r >= 0 && r < rows && c >= 0 && c < columns;
            const std::size_t at = static_cast<std::size_t>(offset) +
                                   static_cast<std::size_t>(nodeSize) * (static_cast<std::size_t>(r) * columns + c);
            const bool inFile = inside && at + nodeSize <= size;
            if (grid.GetNode(r, c, node))
                Require(inFile && std::memcmp(node, data + at, nodeSize) == 0);
        }
    return 0;
}
