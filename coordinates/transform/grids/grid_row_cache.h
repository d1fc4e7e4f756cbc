// The node rows of one grid, read from its file and kept decoded in memory, so that a lookup costs
// no file access. A grid up to a size limit is read whole when it is opened, which also proves that
// every one of its rows can be read; a larger one is read in blocks of rows on demand, the least
// recently used block making room for a new one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace krav {

// Reads `size` bytes at `offset` of the grid's file; false when they cannot be read.
using GridBytesReader = std::function<bool(std::int64_t offset, void* destination, std::size_t size)>;

struct GridCacheLimits {
    std::size_t wholeBytes = std::size_t{64} << 20; // decoded size up to which a grid is held whole
    std::size_t blockBytes = std::size_t{1} << 20;  // decoded size of one block of rows otherwise
    int blocks = 8;                                 // blocks kept; at least two
};

template <typename T> class GridRowCache {
public:
    // Decodes one row as stored in the file into its values.
    using Decoder = std::function<void(const unsigned char* raw, T* values)>;

    // Takes `rows` rows of `rowBytes` bytes from `firstRowOffset` on, each decoding into
    // `valuesPerRow` values. False when a grid held whole cannot be read.
    bool Open(GridBytesReader read, Decoder decode, std::int64_t firstRowOffset, std::int64_t rowBytes, int rows,
              int valuesPerRow, GridCacheLimits limits = {}) {
        Clear();
        if (rows < 1 || valuesPerRow < 1 || rowBytes < 1)
            return false;
        m_read = std::move(read);
        m_decode = std::move(decode);
        m_offset = firstRowOffset;
        m_rowBytes = rowBytes;
        m_rows = rows;
        m_perRow = static_cast<std::size_t>(valuesPerRow);
        const std::size_t rowSize = m_perRow * sizeof(T);
        m_whole = static_cast<std::size_t>(rows) <= limits.wholeBytes / rowSize;
        if (m_whole) {
            m_blockRows = rows;
            m_values.resize(static_cast<std::size_t>(rows) * m_perRow);
            if (!ReadRows(0, rows, m_values.data())) {
                Clear();
                return false;
            }
            return true;
        }
        m_blockRows = static_cast<int>(std::max<std::size_t>(1, limits.blockBytes / rowSize));
        m_blocks.assign(static_cast<std::size_t>(std::max(2, limits.blocks)), Block{});
        return true;
    }

    void Clear() {
        m_values.clear();
        m_values.shrink_to_fit();
        m_blocks.clear();
        m_rows = 0;
        m_whole = false;
    }

    bool IsOpen() const { return m_rows > 0; }
    bool IsWhole() const { return m_whole; }
    int Rows() const { return m_rows; }

    // The values of a row; null for a row outside the grid or one that cannot be read. The pointer
    // stays valid until a second call for a row of another block.
    const T* Row(int row) {
        if (row < 0 || row >= m_rows)
            return nullptr;
        if (m_whole)
            return m_values.data() + static_cast<std::size_t>(row) * m_perRow;
        return BlockRow(row);
    }

private:
    struct Block {
        int first = -1;
        std::uint64_t used = 0;
        std::vector<T> values;
    };

    bool ReadRows(int first, int count, T* values) {
        std::vector<unsigned char> raw(static_cast<std::size_t>(count) * static_cast<std::size_t>(m_rowBytes));
        if (!m_read(m_offset + first * m_rowBytes, raw.data(), raw.size()))
            return false;
        for (int r = 0; r < count; ++r)
            m_decode(raw.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(m_rowBytes),
                     values + static_cast<std::size_t>(r) * m_perRow);
        return true;
    }

    const T* BlockRow(int row) {
        const int first = row - row % m_blockRows;
        Block* victim = &m_blocks[0];
        for (Block& block : m_blocks) {
            if (block.first == first) {
                block.used = ++m_clock;
                return block.values.data() + static_cast<std::size_t>(row - first) * m_perRow;
            }
            if (block.used < victim->used)
                victim = &block;
        }
        const int count = std::min(m_blockRows, m_rows - first);
        victim->first = -1;
        victim->values.resize(static_cast<std::size_t>(count) * m_perRow);
        if (!ReadRows(first, count, victim->values.data()))
            return nullptr;
        victim->first = first;
        victim->used = ++m_clock;
        return victim->values.data() + static_cast<std::size_t>(row - first) * m_perRow;
    }

    GridBytesReader m_read;
    Decoder m_decode;
    std::int64_t m_offset = 0;
    std::int64_t m_rowBytes = 0;
    int m_rows = 0;
    std::size_t m_perRow = 0;
    bool m_whole = false;
    std::vector<T> m_values;
    int m_blockRows = 0;
    std::vector<Block> m_blocks;
    std::uint64_t m_clock = 0;
};

} // namespace krav
