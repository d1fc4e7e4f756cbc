/*
 * Serves single nodes of a grid file from a square block of nodes held in memory. GetNode checks
 * the position against the grid and calls LoadWindow when the node lies outside the block. The
 * block is trusted only while m_windowValid is set, so Close and the start of each load clear it.
 */
#include "coordinates/transform/grids/grid_file.h"

#include <algorithm>
#include <cstring>

int CKRAVGridFile::Open(const std::wstring& path, int rows, int columns, int dataOffset) {
    Close();
    if (path.empty() || !m_reader.Open(path))
        return 0;
    m_rows = rows;
    m_columns = columns;
    m_dataOffset = dataOffset;
    return 1;
}

void CKRAVGridFile::Close() {
    m_reader.Close();
    m_windowValid = 0;
}

bool CKRAVGridFile::LoadWindow(int row, int column) {
    m_windowValid = 0;
    const int n = m_windowSize;
    if (m_rows < 1 || m_columns < 1 || !m_reader.IsOpen())
        return false;
    // A grid smaller than the window is held whole.
    m_windowRows = std::min(n, m_rows);
    m_windowColumns = std::min(n, m_columns);
    // The window is centred on the node and pushed back inside the grid. With 100 rows and a
    // window of 5, row 50 starts it at 48, row 1 at 0 and row 99 at 95.
    m_windowRow = std::clamp(row - n / 2, 0, m_rows - m_windowRows);
    m_windowColumn = std::clamp(column - n / 2, 0, m_columns - m_windowColumns);
    m_window.resize(static_cast<size_t>(n) * n * m_nodeSize);
    for (int r = 0; r < m_windowRows; ++r)
        for (int c = 0; c < m_windowColumns; ++c) {
            // The arithmetic is 64-bit for large files. Node (2, 3) of a 10-column grid with
            // 12-byte nodes after 119 bytes lies at 119 + 12 * 23 = 395.
            const std::int64_t offset =
                m_dataOffset + static_cast<std::int64_t>(m_nodeSize) *
                                   ((m_windowColumn + c) + static_cast<std::int64_t>(m_windowRow + r) * m_columns);
            if (!m_reader.ReadAt(offset, &m_window[(static_cast<size_t>(r) * n + c) * m_nodeSize], m_nodeSize))
                return false;
        }
    m_windowValid = 1;
    return true;
}

int CKRAVGridFile::GetNode(int row, int column, void* destination) {
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return 0;
    const int n = m_windowSize;
    const bool inside = m_windowValid && row >= m_windowRow && row < m_windowRow + m_windowRows &&
                        column >= m_windowColumn && column < m_windowColumn + m_windowColumns;
    if (!inside && !LoadWindow(row, column))
        return 0;
    // The stride is the full window size even when the grid is narrower, matching how LoadWindow
    // stores the rows.
    const size_t index = static_cast<size_t>(row - m_windowRow) * n + (column - m_windowColumn);
    std::memcpy(destination, &m_window[index * m_nodeSize], m_nodeSize);
    return 1;
}
