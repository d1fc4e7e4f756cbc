#include "coordinates/transform/grids/ntv2_datum_shift.h"

NTv2DatumShift::NTv2DatumShift(const std::wstring& fileName) : m_fileName(fileName) {}

int NTv2DatumShift::Initialize()
{
    return 0;
}

int NTv2DatumShift::LocalToTrf(double, double, double, double&, double&, double&)
{
    return 0;
}

int NTv2DatumShift::TrfToLocal(double, double, double, double&, double&, double&)
{
    return 0;
}
