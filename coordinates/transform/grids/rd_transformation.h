// The Dutch RD transformation with its X2c and Y2c correction grids. Not in the library yet: the
// objects keep their grid paths and stay unopened.
#pragma once

#include "krav_export.h"

#include <string>

class KRAV_API RDTransformation {
public:
    virtual ~RDTransformation() {}
    // Keeps the two grid paths; 0 while the grid reader is missing.
    int Open(const std::wstring& xGrid, const std::wstring& yGrid);
    int IsOpen() const { return m_open; }

    std::wstring m_xGrid;
    std::wstring m_yGrid;
    int m_open = 0;
};
