#include "coordinates/transform/grids/ggrs87_grid.h"

double CKRAVGGRS87GridFile::Interpolate(double, double, int& found) const
{
    found = 0;
    return 0.0;
}

int CKRAVGGRS87Grid::Open()
{
    return 0;
}
