#include "coordinates/transform/grids/gr3df97a_shift.h"

int GR3DF97AShift::Open(const std::wstring& path)
{
    m_path = path;
    m_open = 0;
    return 0;
}

int GR3DF97AShift::LocalToWGS84(double, double, double, double&, double&, double&) const
{
    return 0;
}

int GR3DF97AShift::WGS84ToLocal(double, double, double, double&, double&, double&) const
{
    return 0;
}
