#include "coordinates/transform/grids/rou_grid_file.h"

void RouGridFile::OpenInMemory(const std::wstring& path)
{
    Close();
    m_path = path;
}

int RouGridFile::Open(std::wstring path)
{
    OpenInMemory(path);
    return m_held ? 1 : 0;
}

int RouGridFile::InterpolateValue(double, double)
{
    m_value = 0.0;
    return 0;
}

int RouGridFile::InterpolateShift(double, double)
{
    m_shiftX = 0.0;
    m_shiftY = 0.0;
    return 0;
}
