#include "coordinates/transform/grids/rd_transformation.h"

int RDTransformation::Open(const std::wstring& xGrid, const std::wstring& yGrid)
{
    m_xGrid = xGrid;
    m_yGrid = yGrid;
    m_open = 0;
    return 0;
}
