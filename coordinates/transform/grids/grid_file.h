// A regular grid stored row by row as fixed-size node records after a header, read through a
// small square window of nodes kept in memory: neighbouring lookups come without file access and
// the window is reloaded around a node that lies outside it.
#pragma once

#include "coordinates/transform/grids/grid_reader.h"
#include "krav_export.h"

#include <string>
#include <vector>

class KRAV_API CKRAVGridFile {
public:
    CKRAVGridFile(int nodeSize, int windowSize) : m_nodeSize(nodeSize), m_windowSize(windowSize) {}
    CKRAVGridFile(const CKRAVGridFile&) = delete;
    CKRAVGridFile& operator=(const CKRAVGridFile&) = delete;
    virtual ~CKRAVGridFile() {}

    // Opens an existing file read-only and keeps the grid's shape; 1 or 0.
    virtual int Open(const std::wstring& path, int rows, int columns, int dataOffset);
    // Copies node (row, column) into the destination (node size bytes); 0 outside the grid or
    // when its window cannot be read.
    virtual int GetNode(int row, int column, void* destination);
    virtual int GetDataOffset() const { return m_dataOffset; }
    virtual int GetNodeSize() const { return m_nodeSize; }
    virtual int GetRowCount() const { return m_rows; }
    virtual int GetColumnCount() const { return m_columns; }
    virtual int GetNodeCount() const { return m_rows * m_columns; }

    void Close();
    bool IsOpen() const { return m_reader.IsOpen(); }
    int WindowFirstRow() const { return m_windowRow; }
    int WindowFirstColumn() const { return m_windowColumn; }

protected:
    bool LoadWindow(int row, int column);

    krav::GridReader m_reader;
    int m_nodeSize;
    std::vector<unsigned char> m_window;
    int m_windowSize;
    int m_windowColumn = 0;
    int m_windowRow = 0;
    int m_windowRows = 0;
    int m_windowColumns = 0;
    int m_dataOffset = 0;
    int m_windowValid = 0;
    int m_rows = 0;
    int m_columns = 0;
};
