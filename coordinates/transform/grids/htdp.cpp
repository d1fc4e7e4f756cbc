#include "coordinates/transform/grids/htdp.h"

int CKRAVHtdp::Initialize()
{
    return 0;
}

int CKRAVHtdp::TransInto(double, double, double, double&, double&, double&) const
{
    return 0;
}

int CKRAVHtdp::TransFrom(double, double, double, double&, double&, double&) const
{
    return 0;
}
