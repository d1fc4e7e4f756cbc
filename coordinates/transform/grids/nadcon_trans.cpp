#include "coordinates/transform/grids/nadcon_trans.h"

CTGeo2DModel* CTNadconTrans::update(int, const char* dataFolder)
{
    SetDataFolder(dataFolder);
    m_open = 0;
    return nullptr;
}

int CTNadconTrans::TransForward(double, double, double&, double&, const char*, const char*)
{
    return 0;
}

int CTNadconTrans::TransBackward(double, double, double&, double&, const char*, const char*)
{
    return 0;
}
